/*
 * Native push buttons and two-state buttons built on NSButton. Each widget creates an Objective-C
 * action target bound to its click command, and once the view exists ConfigureButton points the
 * button's action at that target. A click then runs the command, which notifies the clicked event.
 * Titles are stored in the widget, so one set before the native view exists is applied at
 * creation. On destruction the target's callback is cleared before release, because Cocoa may
 * still hold the target.
 */
#include "Quarn/GUI/OSX/Button.h"

#include <memory>

#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"

namespace Quarn {
namespace GUI {
namespace Widgets {

namespace {

id NativeButton(void* view)
{
    // Callers treat a null result as no native button.
    return OSXNative::IsKindOfClass(static_cast<id>(view), NSButtonClass());
}

void SendTitle(void* view, const Core::CCharString& title)
{
    id button = NativeButton(view);
    if (button == nullptr)
        return;
    id text = OSXGUIUtils::ToNSString(title.GetCString());
    ObjCSend(button, "setTitle:", text);
    // The string from ToNSString belongs to this caller and is released once the button has it.
    objc_release(text);
}

bool ConfigureButton(bool created, void* view, NSUInteger type, id target, const Core::CCharString& title)
{
    id button = NativeButton(view);
    // The creation result passes through unchanged, so a failed creation or a view that is not a
    // button is reported without any setup.
    if (!created || button == nullptr)
        return created;
    // A title given before the button existed is shown too.
    if (!title.IsEmpty())
        SendTitle(view, title);
    ObjCSend(button, "setAllowsMixedState:", NO);
    ObjCSend(button, "setButtonType:", type);
    ObjCSend(button, "setAction:", sel_registerName("onAction:"));
    ObjCSend(button, "setTarget:", target);
    // Switch buttons keep their own look; every other type gets the rounded bezel.
    if (type != NSSwitchButton)
        ObjCSend(button, "setBezelStyle:", NSUInteger(NSRoundedBezelStyle));
    return created;
}

}  // namespace

CButton::CButton()
    : actionTarget(nullptr), clickCommand(this, &CButton::OnClicked)
{
    actionTarget = OSXNative::CreateActionTarget(&clickCommand);
    CWidget::SetSize(Core::C2DSize(80, 25));
    SetCanTakeFocus(true);
}

CButton::~CButton()
{
    // Cocoa may still hold the target: it must not reach the command any more.
    object_setInstanceVariable(actionTarget, "m_callbackMember", nullptr);
    objc_release(actionTarget);
}

bool CButton::CreateNativeView(IWidget* parent)
{
    const bool created =
        CreateView(parent != nullptr ? parent->GetNativeHandle() : nullptr, NSButtonClass(), "CButton");
    // The momentary-light type makes this a push button that keeps no on/off state.
    return ConfigureButton(created, nativeView, NSMomentaryLightButton, actionTarget, title);
}

void CButton::SetTitle(const char* text)
{
    // A null title is stored as empty.
    title = text != nullptr ? text : "";
    SendTitle(nativeView, title);
}

void CButton::SetDefault(bool isDefault)
{
    id button = NativeButton(nativeView);
    id window = ObjCSend<id>(button, "window");
    id cell = ObjCSend<id>(button, "cell");
    // Without a window there is no default button to change.
    if (window == nullptr)
        return;
    // Clearing happens only when this button's cell is the window's current default, so another
    // button's default is left alone.
    if (isDefault)
        ObjCSend(window, "setDefaultButtonCell:", cell);
    else if (ObjCSend<id>(window, "defaultButtonCell") == cell)
        ObjCSend(window, "setDefaultButtonCell:", static_cast<id>(nullptr));
}

void CButton::Click()
{
    // Uses the native click, so the action target and the clicked event fire as they would for a
    // user click.
    ObjCSend(NativeButton(nativeView), "performClick:", static_cast<id>(nullptr));
}

void CButton::OnClicked()
{
    clicked.Notify();
}

CCheckBoxBase::CCheckBoxBase()
    : actionTarget(nullptr), clickCommand(this, &CCheckBoxBase::OnClicked), pushButtonLook(false)
{
    actionTarget = OSXNative::CreateActionTarget(&clickCommand);
    CWidget::SetSize(Core::C2DSize(18, 18));
    SetCanTakeFocus(true);
}

CCheckBoxBase::~CCheckBoxBase()
{
    object_setInstanceVariable(actionTarget, "m_callbackMember", nullptr);
    objc_release(actionTarget);
}

bool CCheckBoxBase::CreateNativeView(IWidget* parent)
{
    const bool created =
        CreateView(parent != nullptr ? parent->GetNativeHandle() : nullptr, NSButtonClass(), "CCheckBoxBase");
    // The result is not needed here, because created is returned below.
    ConfigureButton(created, nativeView, pushButtonLook ? NSPushOnPushOffButton : NSSwitchButton, actionTarget,
                    title);
    // A derived class shows its checked state in the new button.
    if (created)
        Invalidate();
    return created;
}

void CCheckBoxBase::SetTitle(const char* text)
{
    title = text != nullptr ? text : "";
    SendTitle(nativeView, title);
}

void CCheckBoxBase::SetPushButtonLook(bool value)
{
    pushButtonLook = value;
    id button = NativeButton(nativeView);
    if (button == nullptr)
        return;
    if (value)
    {
        // The flag stored above also applies to a native view created later, through
        // CreateNativeView.
        ObjCSend(button, "setButtonType:", NSUInteger(NSPushOnPushOffButton));
        ObjCSend(button, "setBezelStyle:", NSUInteger(NSRoundedBezelStyle));
    }
    else
    {
        ObjCSend(button, "setButtonType:", NSUInteger(NSSwitchButton));
    }
}

void CCheckBoxBase::SetChecked(bool checked)
{
    ObjCSend(NativeButton(nativeView), "setState:", NSInteger(checked ? NSOnState : NSOffState));
}

bool CCheckBoxBase::IsChecked()
{
    // Only the on state reads as checked.
    return ObjCSend<NSInteger>(NativeButton(nativeView), "state") == NSOnState;
}

void CCheckBoxBase::OnClicked()
{
    // Taken before the handler runs, so the check afterwards can tell whether the box was
    // destroyed.
    std::weak_ptr<int> alive = GetLifeToken();
    if (IButtonEventsHandler* handler = GetEventsHandler())
        handler->OnClick();
    // The handler may have deleted the check box.
    if (!alive.expired())
        clicked.Notify();
}

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
