#pragma once

#include "Quarn/Controls/PushableWidgetState.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/GUI/KeyboardTarget.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/GUI/MouseTarget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// Return, the four arrows, Page Up and Page Down press a button; Space does not.
bool IsButtonKey(const GUI::IKeyEvent& event);

// The user control of a stepping button: a press begins an edit, a release over the widget (or
// of a button key) steps the parameter to its next position, from the last back to the first
// when looping, and ends the edit. A press dragged out of the widget ends its edit without a
// step and presses again when the mouse comes back.
class CButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard, GUI::ILightWidget& widget,
                       Controls::IParamControl& control, CPushableWidgetState& state);
    // A press still held ends its edit: the widget went before the release.
    ~CButtonUserControl() override;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;
    bool WantsKey(const GUI::IKeyEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;

    // apply: a release steps the parameter.
    void SetPushed(bool pushed, bool apply);
    void SetLoop(bool value) { loop = value; }
    bool GetLoop() const { return loop; }

private:
    void Press(const GUI::IMouseEvent& event);
    void Release(const GUI::IMouseEvent& event);

    GUI::ILightWidget& widget;
    bool wasPushed;
    Controls::IParamControl& control;
    CPushableWidgetState& state;
    bool loop;
    bool rightPressed;
};

// The user control of a momentary switch: the parameter sits at its highest position while the
// switch is held and at its lowest once it is let go, all in one edit.
class CToggleSwitchUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CToggleSwitchUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
                             GUI::ILightWidget& widget, Controls::IParamControl& control, CPushableWidgetState& state);
    // A switch still held is let go: the widget went before the release.
    ~CToggleSwitchUserControl() override;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;
    bool WantsKey(const GUI::IKeyEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;

    void SetPushed(bool value);

private:
    bool pushed;
    bool wasPushed;
    Controls::IParamControl& control;
    CPushableWidgetState& state;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
