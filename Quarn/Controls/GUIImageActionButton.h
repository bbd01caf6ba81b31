#pragma once

#include "Quarn/Controls/PushableWidgetState.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/ConnectablePointer.h"
#include "Quarn/DataModel/Action.h"
#include "Quarn/Graphics/2DEmptyGraphics.h"
#include "Quarn/GUI/KeyboardTarget.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/GUI/MouseTarget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// The user control of an action button: the action runs once the button is released over
// itself (or Return is released), after its look has gone back from pushed.
class CActionButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CActionButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
                             GUI::ILightWidget& widget, Core::TConnectablePointer<Objects::IConstAction>& action,
                             CPushableWidgetState& state);
    // Tells a running action that the widget went, so that the handler touches nothing more.
    ~CActionButtonUserControl() override;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;
    bool WantsKey(const GUI::IKeyEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;

private:
    void Press();
    // Runs the action when asked; false when the widget went while the action ran.
    bool Release(bool run);

    GUI::ILightWidget& widget;
    // Points at a flag on the stack of the handler whose action is running, else null: an
    // action may unload the skin that holds the button.
    bool* gone;
    bool wasPushed;
    Core::TConnectablePointer<Objects::IConstAction>& action;
    CPushableWidgetState& state;
};

// What the action buttons share: the re-bindable action, whose enabled state the widget
// follows, the look and the user control. The concrete buttons add their drawer.
class CActionButtonBase : public GUI::CLightWidget, public virtual Core::TIConnect<Objects::IConstAction>
{
public:
    ~CActionButtonBase() override;

    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &userControl; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &userControl; }

    void Connect(Objects::IConstAction& newAction) override { action.Connect(newAction); }
    Objects::IConstAction& GetAction() const { return action.Get(); }
    CPushableWidgetState& GetLook() { return state; }

protected:
    explicit CActionButtonBase(Objects::IConstAction& action);

    void OnActionConnected();
    void OnActionDisconnecting();
    void OnActionEnabledChanged();

    Core::TConnectablePointer<Objects::IConstAction> action;
    CPushableWidgetState state;
    CActionButtonUserControl userControl;
    Core::TCommand<CActionButtonBase> connectedCommand;
    Core::TCommand<CActionButtonBase> disconnectingCommand;
    Core::TCommand<CActionButtonBase> enabledCommand;
};

// A push button bound to an action, one image per look.
class CGUIImageActionButton : public CActionButtonBase
{
public:
    explicit CGUIImageActionButton(Objects::IConstAction& action);
    ~CGUIImageActionButton() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    CPushableImageWidgetGraphics& GetButtonGraphics() { return graphics; }

private:
    CPushableImageWidgetGraphics graphics;
};

class CGUIInvisibleActionButton : public CActionButtonBase
{
public:
    explicit CGUIInvisibleActionButton(Objects::IConstAction& action);
    ~CGUIInvisibleActionButton() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }

private:
    Graphics::C2DEmptyGraphics graphics;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
