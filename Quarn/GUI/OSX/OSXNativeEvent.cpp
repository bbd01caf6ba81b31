/*
 * Default processing for each kind of Cocoa message event. Every CallDefault first asks
 * SuperImplementation whether the given superclass answers the selector, and only then sends the
 * message with objc_msgSendSuper, passing the receiver and the argument the event holds. The
 * hit-test and bool-return events store what the superclass returned, so a handler can read it
 * after calling the default.
 */
#include "Quarn/GUI/OSX/OSXNativeEvent.h"

#include "Quarn/GUI/OSX/OSXGUIUtils.h"

namespace Quarn {
namespace GUI {
namespace Private {

IMP COSXNativeEvent::SuperImplementation(Class superclass) const
{
    // A missing part, or a superclass that does not answer the selector, yields null, which every
    // CallDefault takes as "do nothing".
    if (selector == nullptr || superclass == nullptr || object == nullptr ||
        !class_respondsToSelector(superclass, selector))
        return nullptr;
    return class_getMethodImplementation(superclass, selector);
}

void COSXNativeEvent::CallDefault(Class superclass)
{
    if (SuperImplementation(superclass) == nullptr)
        return;
    // objc_super starts the method lookup at superclass rather than at the receiver's own class,
    // so the receiver's override is not reached again.
    objc_super super{object, superclass};
    objc_msgSendSuper(&super, selector);
}

COSXNativeNSEvent::COSXNativeNSEvent(id object, SEL selector, id argument)
    : COSXNativeEvent(object, selector), event(OSXGUIUtils::AsNSEvent(argument))
{
}

void COSXNativeNSEvent::CallDefault(Class superclass)
{
    // A non-NSEvent argument was dropped in the constructor, so with no event the superclass is
    // not called at all.
    if (event == nullptr || SuperImplementation(superclass) == nullptr)
        return;
    objc_super super{object, superclass};
    objc_msgSendSuper<void, id>(&super, selector, event);
}

void COSXNativeDrawEvent::CallDefault(Class superclass)
{
    if (SuperImplementation(superclass) == nullptr)
        return;
    objc_super super{object, superclass};
    objc_msgSendSuper<void, NSRect>(&super, selector, rectangle);
}

void COSXNativeHitTestEvent::CallDefault(Class superclass)
{
    if (SuperImplementation(superclass) == nullptr)
        return;
    objc_super super{object, superclass};
    // When the superclass does not answer, result keeps its earlier value: null from the
    // constructor, or whatever a handler set.
    result = objc_msgSendSuper<id, NSPoint>(&super, selector, point);
}

void COSXNativeBoolEvent::CallDefault(Class superclass)
{
    if (SuperImplementation(superclass) == nullptr)
        return;
    objc_super super{object, superclass};
    objc_msgSendSuper<void, BOOL>(&super, selector, value);
}

void COSXNativeBoolReturnEvent::CallDefault(Class superclass)
{
    if (SuperImplementation(superclass) == nullptr)
        return;
    objc_super super{object, superclass};
    result = objc_msgSendSuper<BOOL>(&super, selector);
}

void COSXNativeNotificationEvent::CallDefault(Class superclass)
{
    if (SuperImplementation(superclass) == nullptr)
        return;
    objc_super super{object, superclass};
    objc_msgSendSuper<void, id>(&super, selector, notification);
}

}  // namespace Private
}  // namespace GUI
}  // namespace Quarn
