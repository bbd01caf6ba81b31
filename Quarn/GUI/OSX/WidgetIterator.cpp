/*
 * Walks the subviews of the parent widget's view by index, fetching the subview list again on
 * every step, so children added or removed between calls shift which one comes next. Each subview
 * is returned as a widget, with foreign views adopted. A null current marks the end, including
 * when the index runs past either end.
 */
#include "Quarn/GUI/OSX/WidgetIterator.h"

#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/WidgetAdapter.h"

namespace Quarn {
namespace GUI {

namespace {

id ParentView(IWidget* parent)
{
    return parent != nullptr ? OSXGUIUtils::AsNSView(static_cast<id>(parent->GetNativeHandle())) : nullptr;
}

}  // namespace

int CWidgetIterator::Count()
{
    id view = ParentView(parent);
    return view != nullptr ? static_cast<int>(ObjCSend<NSUInteger>(ObjCSend<id>(view, "subviews"), "count")) : 0;
}

IWidget* CWidgetIterator::ChildAt(int i)
{
    id view = ParentView(parent);
    if (view == nullptr || i < 0 || i >= Count())
        return nullptr;
    return OSXNative::WidgetFromNativeView(ObjCSend<id>(ObjCSend<id>(view, "subviews"), "objectAtIndex:", NSUInteger(i)));
}

IWidget* CWidgetIterator::First()
{
    index = 0;
    return current = ChildAt(index);
}

IWidget* CWidgetIterator::Next()
{
    ++index;
    return current = ChildAt(index);
}

IWidget* CWidgetIterator::Previous()
{
    --index;
    return current = ChildAt(index);
}

IWidget* CWidgetIterator::Last()
{
    // With no parent view the index becomes -1, so ChildAt returns null.
    index = ParentView(parent) != nullptr ? Count() - 1 : -1;
    return current = ChildAt(index);
}

}  // namespace GUI
}  // namespace Quarn
