#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/GUI/OSX/Widget.h"
#include "Quarn/GUI/WidgetEventsTarget.h"

namespace Quarn {
namespace GUI {

// The native widget that hosts a tree of light widgets: the root is drawn in its view, kept
// the view's size and enabled state, and the view's mouse and keyboard input is routed to the
// light widget it concerns (hit test, capture, enter and leave, clicks, keyboard focus).
class CLightWidgetAdapter : public CWidget, public CWidgetEventsTarget
{
public:
    // Owns the root when owned, from the call, also when the construction throws.
    CLightWidgetAdapter(ILightWidget* root, bool owned);
    ~CLightWidgetAdapter() override;

    // CWidget
    bool CreateNativeView(IWidget* parent) override { return CreateNSViewInWidget(parent); }
    bool HitTestContent(const Core::C2DPoint& point) override;
    Graphics::C2DGraphicsBase* GetGraphics() override;
    IWidgetEventsTarget* GetWidgetEventsTarget() override { return this; }
    IMouseTarget* GetMouseTarget() override { return &mouseRouter; }
    IKeyboardTarget* GetKeyboardTarget() override { return &keyboardRouter; }
    void SetMouseSensitive(bool value) override;
    void SetCursor(const ICursor* value) override;
    // The cursor of the light widget under the mouse; null over none.
    const ICursor* GetCursor() override;

    virtual ILightWidget* GetRootWidget() { return root.Get(); }
    void OnSizeChanged(const ISizeEvent& event) override;
    void OnEnabledChanged(const IEnableEvent& event) override;

    IInputManager& GetInputManager() { return inputManager; }

    // The topmost shown, enabled and mouse-sensitive light widget of the subtree of widget whose
    // drawer accepts the point (in widget's coordinates); null for none.
    static ILightWidget* FindWidgetAt(ILightWidget* widget, const Core::C2DPoint& point);

private:
    // Marks a light widget an event is being delivered to; cleared when the widget leaves the
    // tree (or the adapter goes) during the delivery, so the router stops instead of using it.
    struct CRouteGuard
    {
        CRouteGuard(CLightWidgetAdapter& adapter, ILightWidget* widget);
        ~CRouteGuard();
        bool Lost() const { return adapter == nullptr || widget == nullptr; }
        bool HostGone() const { return adapter == nullptr; }

        CLightWidgetAdapter* adapter;
        ILightWidget* widget;
        CRouteGuard* next;
    };

    class CInputManager : public IInputManager
    {
    public:
        explicit CInputManager(CLightWidgetAdapter& adapter) : focused(nullptr), captured(nullptr), host(adapter) {}

        ILightWidget* SetFocus(ILightWidget* widget) override;
        ILightWidget* GetFocus() override { return focused; }
        void SetCapture(ILightWidget* widget) override { captured = widget; }
        ILightWidget* GetCapture() override { return captured; }
        bool IsCaptured(ILightWidget* widget) override { return widget == captured; }
        void ForgetWidget(ILightWidget* widget) override;

        ILightWidget* focused;
        ILightWidget* captured;
        CLightWidgetAdapter& host;
    };

    class CMouseRouter : public IMouseTarget
    {
    public:
        explicit CMouseRouter(CLightWidgetAdapter& adapter) : adapter(adapter), current(nullptr) {}

        void OnLeftButtonDown(const IMouseEvent& e) override { ButtonDown(e, &IMouseTarget::OnLeftButtonDown); }
        void OnLeftButtonUp(const IMouseEvent& e) override
        {
            ButtonUp(e, &IMouseTarget::OnLeftButtonUp, &IMouseTarget::OnLeftClick);
        }
        void OnLeftClick(const IMouseEvent&) override {}
        void OnLeftDoubleClick(const IMouseEvent& e) override { DoubleClick(e, &IMouseTarget::OnLeftDoubleClick); }
        void OnRightButtonDown(const IMouseEvent& e) override { ButtonDown(e, &IMouseTarget::OnRightButtonDown); }
        void OnRightButtonUp(const IMouseEvent& e) override
        {
            ButtonUp(e, &IMouseTarget::OnRightButtonUp, &IMouseTarget::OnRightClick);
        }
        void OnRightClick(const IMouseEvent&) override {}
        void OnRightDoubleClick(const IMouseEvent& e) override { DoubleClick(e, &IMouseTarget::OnRightDoubleClick); }
        void OnMouseEnter(const IMouseEvent& e) override;
        void OnMouseMove(const IMouseEvent& e) override;
        void OnMousePosition(const IMouseEvent& e) override;
        void OnMouseLeave(const IEvent& e) override;
        void OnMouseDrag(const IMouseEvent& e) override;
        void OnMouseWheel(const IMouseWheelEvent& e) override;

        CLightWidgetAdapter& adapter;
        ILightWidget* current;

    private:
        typedef void (IMouseTarget::*Operation)(const IMouseEvent&);
        ILightWidget* Root() { return adapter.root.Get(); }
        ILightWidget* Find(const IMouseEvent& e);
        ILightWidget* CapturedOrFound(const IMouseEvent& e);
        // Delivers the event translated into the widget's coordinates; false when the widget or
        // the adapter went away during the call.
        bool Deliver(CRouteGuard& guard, const IMouseEvent& e, Operation operation);
        bool Leave(CRouteGuard& guard, const IMouseEvent& e);
        template <class Call>
        bool Route(CRouteGuard& guard, const IMouseEvent& e, const Call& call);
        bool HitsAt(ILightWidget* widget, const IMouseEvent& e);
        void ButtonDown(const IMouseEvent& e, Operation down);
        void ButtonUp(const IMouseEvent& e, Operation up, Operation click);
        void DoubleClick(const IMouseEvent& e, Operation operation);
    };

    class CKeyboardRouter : public IKeyboardTarget
    {
    public:
        explicit CKeyboardRouter(CInputManager& inputManager) : inputManager(inputManager) {}

        void OnKeyDown(const IKeyEvent& e) override;
        void OnKeyUp(const IKeyEvent& e) override;
        void OnOtherKeyEvent(const IKeyEvent& e) override;
        bool WantsKey(const IKeyEvent& e) override;
        void OnFocusGained(const IEvent& e) override;
        void OnFocusLost(const IEvent& e) override;

    private:
        CInputManager& inputManager;
    };

    void OnRootSizeChanged();
    void OnRootEnabledChanged();

    Core::TOwnership<ILightWidget> root;
    CInputManager inputManager;
    CMouseRouter mouseRouter;
    CKeyboardRouter keyboardRouter;
    Core::TCommand<CLightWidgetAdapter> sizeCommand;
    Core::TCommand<CLightWidgetAdapter> enableCommand;
    CRouteGuard* guards;
};

}  // namespace GUI
}  // namespace Quarn
