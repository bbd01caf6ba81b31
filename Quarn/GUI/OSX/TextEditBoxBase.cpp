/*
 * Binds a native text field to a capturable text value. The field's class gets run-time methods
 * for the begin, change and end of editing and for key equivalents, and each finds the box through
 * a pointer the view carries and forwards to the box's handler. Beginning an edit opens one
 * capture on the value, changes copy the text in while typing when asked, and the end writes the
 * final text and closes the capture. Invalidate pushes the value's text to the field when the two
 * differ, guarded against re-entry. Teardown clears the view's pointer, closes an open capture and
 * removes the refresh listener.
 */
#include "Quarn/GUI/OSX/TextEditBoxBase.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"
#include "Quarn/GUI/ResourcesManager.h"
#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace GUI {
namespace Widgets {

namespace {

const char* const boxMember = "m_GUISysTextEditBoxBaseMember";
const NSUInteger deviceIndependentMask = 0xFFFF0000;
const NSUInteger commandOnly = 0x100000;

// Null for a field whose box is gone (the destructor clears the variable) or that was never bound;
// every method below then does nothing or answers NO.
CTextEditBoxBase* BoxOf(id self)
{
    void* box = nullptr;
    object_getInstanceVariable(self, boxMember, &box);
    return static_cast<CTextEditBoxBase*>(box);
}

// Keeps the field alive for the length of one of its methods.
class CHold
{
public:
    // Retained here and released on destruction, so a handler that drops the box and its view
    // cannot free the field before the method returns.
    explicit CHold(id object) : object(objc_retain(object)) {}
    ~CHold() { objc_release(object); }

private:
    id object;
};

void BeginEditingMethod(id self, SEL cmd, id notification)
{
    if (CTextEditBoxBase* box = BoxOf(self))
    {
        CHold hold(self);
        Private::COSXNativeNotificationEvent event(self, cmd, notification);
        box->OnBeginEditing(event);
    }
}

void ChangeMethod(id self, SEL cmd, id notification)
{
    if (CTextEditBoxBase* box = BoxOf(self))
    {
        CHold hold(self);
        Private::COSXNativeNotificationEvent event(self, cmd, notification);
        box->OnTextChanged(event);
    }
}

void EndEditingMethod(id self, SEL cmd, id notification)
{
    if (CTextEditBoxBase* box = BoxOf(self))
    {
        CHold hold(self);
        Private::COSXNativeNotificationEvent event(self, cmd, notification);
        box->OnEndEditing(event);
    }
}

// Without a box the field takes no key equivalent.
BOOL KeyEquivalentMethod(id self, SEL cmd, id nsEvent)
{
    CTextEditBoxBase* box = BoxOf(self);
    if (box == nullptr)
        return NO;
    CHold hold(self);
    Private::COSXNativeNSEvent event(self, cmd, nsEvent);
    return box->OnKeyEquivalent(event);
}

}  // namespace

CTextEditBoxBase::CTextEditBoxBase(DataModel::TICaptureValue<const char*>* value)
    : value(value), refreshListener(nullptr), updating(false), updateWhileTyping(true),
      textColor(OSXGUIUtils::GetSystemColor(0)), backgroundColor(OSXGUIUtils::GetSystemColor(1)),
      editBackgroundColor(OSXGUIUtils::GetSystemColor(1)), font(nullptr), bordered(true), capturing(false)
{
    // Heap-made so it can outlive the box's own members: the destructor either hands it to
    // RemoveListener with true or deletes it itself. From here on every change of the value runs
    // Invalidate.
    refreshListener = new Core::TCommand<CTextEditBoxBase>(this, &CTextEditBoxBase::Invalidate);
    if (value != nullptr)
        value->GetValueChangedEvent().AddListener(refreshListener);
    // The cursor is deleted right after SetCursor has been given it.
    if (ICursor* beam = CResourcesManager::Instance().CreateCursor(12))
    {
        SetCursor(beam);
        delete beam;
    }
    CWidget::SetSize(Core::C2DSize(75, 23));
    SetCanTakeFocus(true);
}

CTextEditBoxBase::~CTextEditBoxBase()
{
    // The field may still report while the view goes: nothing may reach this object any more.
    if (nativeView != nullptr)
        object_setInstanceVariable(static_cast<id>(nativeView), boxMember, nullptr);
    // A box destroyed in the middle of an edit closes the capture it opened.
    EndCaptureIfOpen();
    // With a value, RemoveListener is called with true and the listener is not deleted here;
    // without one nothing else holds it, so it is deleted.
    Core::ICommand* listener = refreshListener;
    if (value != nullptr)
        value->GetValueChangedEvent().RemoveListener(listener, true);
    else
        delete refreshListener;
    refreshListener = nullptr;
    delete font;
}

id CTextEditBoxBase::Field()
{
    return OSXNative::IsKindOfClass(static_cast<id>(nativeView), NSTextFieldClass());
}

const char* CTextEditBoxBase::FieldText()
{
    return ObjCSend<const char*>(ObjCSend<id>(Field(), "stringValue"), "UTF8String");
}

// The flag is cleared before EndCapture runs, so a re-entrant call from a listener of the end, a
// later OnEndEditing or the destructor closes the capture at most once.
void CTextEditBoxBase::EndCaptureIfOpen()
{
    if (!capturing)
        return;
    capturing = false;
    // Also the box's teardown: an end that runs out of memory is dropped, and the box goes.
    static std::atomic<bool> said(false);
    if (value != nullptr)
        System::RunWithinMemory([this] { value->EndCapture(); }, said,
                                "Out of memory: the end of an edit was not told to the value edited.");
}

Class CTextEditBoxBase::CreateNativeClass(Class cls, const char* className)
{
    // Adds to the class CWidget built the four field methods and the variable holding the box; in
    // the standard type encodings "v@:@" is a void method taking one object and "c@:@" a BOOL
    // method taking one object. A null class from the base is passed on.
    Class created = CWidget::CreateNativeClass(cls, className);
    if (created == nullptr)
        return nullptr;
    const std::string noResultOneObject = std::string("v") + "@:" + "@";
    const std::string boolResultOneObject = std::string("c") + "@:" + "@";
    class_addMethod(created, sel_registerName("textDidBeginEditing:"), reinterpret_cast<IMP>(&BeginEditingMethod),
                    noResultOneObject.c_str());
    class_addMethod(created, sel_registerName("textDidChange:"), reinterpret_cast<IMP>(&ChangeMethod),
                    noResultOneObject.c_str());
    class_addMethod(created, sel_registerName("textDidEndEditing:"), reinterpret_cast<IMP>(&EndEditingMethod),
                    noResultOneObject.c_str());
    class_addMethod(created, sel_registerName("performKeyEquivalent:"), reinterpret_cast<IMP>(&KeyEquivalentMethod),
                    boolResultOneObject.c_str());
    class_addIvar(created, boxMember, sizeof(void*), 3, "^{CTextEditBoxBase=}");
    return created;
}

bool CTextEditBoxBase::CreateNativeView(IWidget* parent)
{
    if (!CreateView(parent != nullptr ? parent->GetNativeHandle() : nullptr, NSTextFieldClass(), "CTextEditBoxBase"))
        return false;
    id field = Field();
    if (field == nullptr)
        return false;
    // The box pointer is set only after CreateView has finished, so field methods called during
    // creation find no box.
    object_setInstanceVariable(field, boxMember, this);
    CAutoreleasePool pool;
    if (bordered)
        ObjCSend(field, "setBordered:", YES);
    if (font != nullptr)
        ObjCSend(field, "setFont:", static_cast<void*>(font->GetNativeFont()));
    id text = OSXGUIUtils::ToNSColor(textColor);
    ObjCSend(field, "setTextColor:", text);
    objc_release(text);
    id background = OSXGUIUtils::ToNSColor(backgroundColor);
    ObjCSend(field, "setBackgroundColor:", background);
    objc_release(background);
    ObjCSend(field, "setBordered:", bordered ? YES : NO);
    // A scrollable cell lets text longer than the field scroll sideways instead of wrapping.
    ObjCSend(ObjCSend<id>(field, "cell"), "setScrollable:", YES);
    id shown = OSXGUIUtils::ToNSString(value != nullptr ? value->GetValue() : nullptr);
    ObjCSend(field, "setStringValue:", shown);
    objc_release(shown);
    return true;
}

// A nested Invalidate while the field is being set only redraws; updating is cleared again at the
// end.
void CTextEditBoxBase::Invalidate()
{
    CWidgetBase::Invalidate();
    if (updating)
        return;
    updating = true;
    const char* shown = FieldText();
    const char* wanted = value != nullptr ? value->GetValue() : nullptr;
    // Null and non-null differ, two nulls match, else the bytes are compared; e.g. field "abc" and
    // value "abc" leave the field unset, which is the case after OnTextChanged has just copied the
    // field into the value.
    const bool differ = (shown == nullptr) != (wanted == nullptr) ||
                        (shown != nullptr && wanted != nullptr && std::strcmp(shown, wanted) != 0);
    if (differ)
    {
        id text = OSXGUIUtils::ToNSString(wanted);
        ObjCSend(Field(), "setStringValue:", text);
        objc_release(text);
    }
    updating = false;
}

// Return is detected on key-up after the base handling; if that handling destroyed the box the
// life token has expired and the event is not read again.
void CTextEditBoxBase::OnNativeEvent(Private::COSXNativeNSEvent& event)
{
    std::weak_ptr<int> alive = GetLifeToken();
    CWidget::OnNativeEvent(event);
    if (alive.expired())
        return;
    id nsEvent = event.GetNSEvent();
    if (ObjCSend<NSUInteger>(nsEvent, "type") == NSKeyUp &&
        OSXGUIUtils::TranslateKeyCode(nsEvent) == OSXGUIUtils::eKeyReturn)
        returnKey.Notify();
}

void CTextEditBoxBase::OnNativeClose(Private::COSXNativeEvent& event)
{
    // The field goes away: an edit still open ends with it (a listener of the end may take the
    // box with it).
    std::weak_ptr<int> alive = GetLifeToken();
    EndCaptureIfOpen();
    if (!alive.expired())
        CWidget::OnNativeClose(event);
}

// At most one capture per edit: a second begin while one is open, or a box without a value, opens
// none.
void CTextEditBoxBase::OnBeginEditing(Private::COSXNativeNotificationEvent& event)
{
    DefaultProcessing(event);
    if (capturing || value == nullptr)
        return;
    capturing = true;
    value->BeginCapture();
}

void CTextEditBoxBase::OnTextChanged(Private::COSXNativeNotificationEvent& event)
{
    DefaultProcessing(event);
    // With updateWhileTyping off the value only changes in OnEndEditing.
    if (updateWhileTyping && value != nullptr)
        value->SetValue(FieldText());
}

void CTextEditBoxBase::OnEndEditing(Private::COSXNativeNotificationEvent& event)
{
    DefaultProcessing(event);
    if (value == nullptr)
        return;
    // SetValue notifies listeners that may destroy the box; a box destroyed there already closed
    // its capture in the destructor, so it is closed here only while the box lives.
    std::weak_ptr<int> alive = GetLifeToken();
    value->SetValue(FieldText());
    if (!alive.expired())
        EndCaptureIfOpen();
}

BOOL CTextEditBoxBase::OnKeyEquivalent(Private::COSXNativeNSEvent& event)
{
    id nsEvent = event.GetNSEvent();
    // The modifier flags are masked to their upper half and must equal commandOnly exactly;
    // shiftMask lies in that half, so e.g. Command-Shift-C gives no copy and goes to the
    // superclass below.
    if (HasFocus() && (ObjCSend<NSUInteger>(nsEvent, "modifierFlags") & deviceIndependentMask) == commandOnly)
    {
        const std::string key = NSStringToStd(ObjCSend<id>(nsEvent, "charactersIgnoringModifiers"));
        static const char* const keys[][2] = {{"x", "cut:"}, {"c", "copy:"}, {"v", "paste:"}, {"a", "selectAll:"}};
        // The action goes out with a nil target, so the responder chain picks who handles it, and
        // its BOOL answer is the field's answer.
        for (const auto& entry : keys)
            if (key == entry[0])
                return ObjCSend<BOOL>(NSApp_shared(), "sendAction:to:from:", sel_registerName(entry[1]),
                                      static_cast<id>(nullptr), static_cast<id>(nullptr));
    }
    // Other keys go to the superclass's performKeyEquivalent:, sent to the superclass because a
    // plain send would reach this override again.
    if (superclass == nullptr || !class_respondsToSelector(superclass, sel_registerName("performKeyEquivalent:")))
        return NO;
    objc_super super{static_cast<id>(nativeView), superclass};
    return objc_msgSendSuper<BOOL, id>(&super, sel_registerName("performKeyEquivalent:"), nsEvent);
}

// The old font is deleted first; the field gets the native font of the clone the box owns, which
// CreateNativeView applies again to a later view.
void CTextEditBoxBase::SetFont(Graphics::IFont& newFont)
{
    delete font;
    font = newFont.Clone();
    // The text layer's font is the field's font on this platform.
    ObjCSend(Field(), "setFont:", static_cast<void*>(font->GetNativeFont()));
}

// An equal colour sends nothing; a new one is kept even while there is no view, and
// CreateNativeView applies it.
void CTextEditBoxBase::SetTextColor(const Graphics::CColor& colour)
{
    if (colour == textColor)
        return;
    textColor = colour;
    CAutoreleasePool pool;
    id native = OSXGUIUtils::ToNSColor(textColor);
    ObjCSend(Field(), "setTextColor:", native);
    objc_release(native);
}

void CTextEditBoxBase::SetBackgroundColor(const Graphics::CColor& colour)
{
    if (colour == backgroundColor)
        return;
    backgroundColor = colour;
    CAutoreleasePool pool;
    id native = OSXGUIUtils::ToNSColor(backgroundColor);
    ObjCSend(Field(), "setBackgroundColor:", native);
    objc_release(native);
}

// Only stored: nothing in this file passes it to the field.
void CTextEditBoxBase::SetEditBackgroundColor(const Graphics::CColor& colour)
{
    editBackgroundColor = colour;
}

// Stored so that a view made later by CreateNativeView gets the same border.
void CTextEditBoxBase::SetBordered(bool value)
{
    bordered = value;
    ObjCSend(Field(), "setBordered:", value ? YES : NO);
}

void CTextEditBoxBase::SelectAll()
{
    ObjCSend(Field(), "selectText:", static_cast<id>(nullptr));
}

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
