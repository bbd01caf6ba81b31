#pragma once

#include <list>
#include <memory>
#include <unordered_map>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/DataModel/MuxFunctions.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/BitmapCharge.h"
#include "Quarn/GUI/KeyboardTarget.h"
#include "Quarn/GUI/MouseTarget.h"
#include "Quarn/GUI/Widget.h"

namespace Quarn {
namespace GUI {

class ILightWidget;

// Keyboard focus and mouse capture of one tree of light widgets.
class IInputManager
{
public:
    // Returns the widget focused before.
    virtual ILightWidget* SetFocus(ILightWidget* widget) = 0;
    virtual ILightWidget* GetFocus() = 0;
    // Null releases the capture.
    virtual void SetCapture(ILightWidget* widget) = 0;
    virtual ILightWidget* GetCapture() = 0;
    virtual bool IsCaptured(ILightWidget* widget) = 0;
    virtual ~IInputManager() {}
    // The widget and its subtree leave the tree (removed or destroyed): nothing may point at
    // them afterwards, and an event being routed to one of them stops there.
    virtual void ForgetWidget(ILightWidget* widget) = 0;
};

// A window-less widget: drawn by its drawer into the view of its host native widget, fed with
// the input its host routes to it. Light widgets form trees; later children lie on top.
class ILightWidget : public virtual IWidgetBase
{
public:
    // A child answers with its root's host and input manager.
    virtual IWidget* GetHostWidget() = 0;
    virtual IInputManager* GetInputManager() = 0;
    // Makes the widget a root of the host (a parent is left first); (null, null) detaches.
    virtual void AttachToHost(IWidget* host, IInputManager* inputManager) = 0;
    virtual ILightWidget* GetParent() = 0;
    virtual void SetParent(ILightWidget* parent, bool owned) = 0;
    // Appends on top; a child already there only gets the new owned flag.
    virtual void AddChild(ILightWidget* child, bool owned) = 0;
    // The owned flag the parent had for the child (the caller then owns it); false when the
    // widget is not a child.
    virtual bool RemoveChild(ILightWidget* child) = 0;
    virtual void RemoveAllChildren() = 0;
    // First to last; the caller deletes the iterator.
    virtual Containers::IIterator<ILightWidget>* NewChildIterator() = 0;
    virtual Graphics::C2DGraphicsBase* GetGraphics() = 0;
    virtual const Graphics::C2DGraphicsBase* GetGraphics() const = 0;
    // Draws the widget and its subtree.
    virtual Graphics::I2DGraphics* GetRecursiveGraphics() = 0;
    virtual IKeyboardTarget* GetKeyboardTarget() = 0;
    virtual IMouseTarget* GetMouseTarget() = 0;
    virtual Core::TIConstValue<IWidgetBase::EWidgetState>& GetStateValue() = 0;
    virtual void SetCacheDrawing(bool cache) = 0;
    virtual bool IsCacheDrawing() = 0;
    // The account of the load that made the widget: its bitmap (cached or translucent) is charged
    // there before it is made, and drawn without when the account cannot pay it. Null charges
    // nothing.
    virtual void SetBitmapAccount(const Core::CLoadAccountPtr& account) = 0;
};

// The base of every light widget; a concrete widget supplies the drawer (GetGraphics), calls
// ConnectGraphics at the end of its constructor and DisconnectGraphics first in its destructor.
class CLightWidget : public virtual ILightWidget
{
public:
    CLightWidget();
    ~CLightWidget() override;

    CLightWidget(const CLightWidget&) = delete;
    CLightWidget& operator=(const CLightWidget&) = delete;

    // IConstEnable / IEnable
    bool IsEnabled() const override { return enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return enabledChanged; }
    void SetEnabled(bool value) override;

    // IObject
    void* GetNativeWindow() override;
    void SetVisible(bool value) override;
    bool IsVisible() override { return visible; }
    bool IsShown() override;
    Core::IEventProvider& GetVisibleChangedEvent() override { return visibleChanged; }
    void SetPosition(const Core::C2DPoint& value) override;
    void MoveBy(const Core::C2DPoint& delta) override;
    Core::C2DPoint GetPosition() override { return position; }
    void BringToFront() override;
    bool IsTransparent() override;
    void SetFocus(bool focus) override;
    bool HasFocus() override;
    Core::IEventProvider& GetFocusChangedEvent() override { return focusChanged; }
    void SetOpacity(float value) override;
    float GetOpacity() override { return opacity; }
    Core::IEventProvider& GetOpacityChangedEvent() override { return opacityChanged; }
    Core::TIArgEventProvider<const IEvent&>& GetNativeEventsEvent() override { return inputEvent; }

    // IWidgetBase
    void SetAutoFocus(bool value) override;
    bool GetAutoFocus() override { return lightMouseTarget.autoFocus; }
    bool IsMouseOver() override { return lightMouseTarget.mouseOver; }
    bool HitTest(const Core::C2DPoint& point) override;
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetPositionChangedEvent() override { return mousePosition; }
    Core::IEventProvider& GetMouseOverChangedEvent() override { return mouseOverChanged; }
    void SetMouseSensitive(bool value) override { mouseSensitive = value; }
    bool IsMouseSensitive() override { return mouseSensitive; }
    void InvalidateRectangle(const Core::C2DRectangle& rectangle) override;
    void Invalidate() override;
    void SetCursor(const ICursor* value) override;
    const ICursor* GetCursor() override { return cursor; }
    Core::C2DPoint GetAbsolutePosition() override;

    // ILightWidget
    IWidget* GetHostWidget() override;
    IInputManager* GetInputManager() override;
    void AttachToHost(IWidget* host, IInputManager* inputManager) override;
    ILightWidget* GetParent() override { return parent; }
    void SetParent(ILightWidget* parent, bool owned) override;
    void AddChild(ILightWidget* child, bool owned) override;
    bool RemoveChild(ILightWidget* child) override;
    void RemoveAllChildren() override;
    Containers::IIterator<ILightWidget>* NewChildIterator() override;
    Graphics::C2DGraphicsBase* GetGraphics() override = 0;
    const Graphics::C2DGraphicsBase* GetGraphics() const override
    {
        return const_cast<CLightWidget*>(this)->GetGraphics();
    }
    Graphics::I2DGraphics* GetRecursiveGraphics() override { return &recursiveGraphics; }
    IKeyboardTarget* GetKeyboardTarget() override { return &lightKeyboardTarget; }
    IMouseTarget* GetMouseTarget() override { return &lightMouseTarget; }
    Core::TIConstValue<EWidgetState>& GetStateValue() override { return state; }
    void SetCacheDrawing(bool cache) override;
    bool IsCacheDrawing() override { return recursiveGraphics.cacheDrawing; }
    void SetBitmapAccount(const Core::CLoadAccountPtr& account) override;

    // Own operations.
    virtual Core::C2DPoint GetScreenPosition();
    virtual Core::IEventProvider& GetInvalidatedEvent() { return invalidated; }
    virtual Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidatedRectangleEvent()
    {
        return invalidatedRectangle;
    }
    // The widget's size is its drawer's.
    void SetSize(const Core::C2DSize& size) override;
    Core::C2DSize GetSize() const override;
    // Never notified by the base class.
    Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged; }
    // The heads of the user target chains; routed events reach them after the widget's state
    // has been brought up to date.
    virtual IKeyboardTarget* GetOwnKeyboardTarget() { return &ownKeyboardTarget; }
    virtual IMouseTarget* GetOwnMouseTarget() { return &ownMouseTarget; }

    void ConnectGraphics();
    void DisconnectGraphics();

protected:
    void UpdateState();

private:
    typedef Core::TOwnership<ILightWidget> CHolder;

    // Draws the widget and then its visible children, through a bitmap when the widget is cached
    // or translucent.
    class CRecursiveGraphics : public Graphics::C2DGraphicsBase
    {
    public:
        explicit CRecursiveGraphics(CLightWidget& widget);
        ~CRecursiveGraphics() override;

        void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
        bool HitTest(const Core::C2DPoint& point) const override;
        Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return redraw; }
        bool IsTransparent() const override;
        void SetSize(const Core::C2DSize& size) override;
        Core::C2DSize GetSize() const override;
        Core::IEventProvider& GetSizeChangedEvent() override;

        void DropCache();

        CLightWidget& widget;
        Core::TArgEventProvider<const Core::C2DRectangle&> redraw;
        Core::TArgCommand<CRecursiveGraphics, const Core::C2DRectangle&> invalidateCommand;
        bool cacheDrawing;
        std::unique_ptr<Graphics::IBitmap> cachedBitmap;
        bool cacheDirty;
        // What cachedBitmap costs the load's account while it is kept.
        Graphics::CBitmapCharge bitmapCharge;

    private:
        void OnInvalidated(const Core::C2DRectangle& rectangle);
        void DrawContent(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion& region);
        // The content straight on the surface, at the widget's opacity, for a widget whose bitmap
        // the account could not pay.
        void DrawWithoutBitmap(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion& region, int alpha);
    };

    class CLightMouseTarget : public IMouseTarget
    {
    public:
        explicit CLightMouseTarget(CLightWidget& widget) : widget(widget), mouseOver(false), autoFocus(false) {}

        void OnLeftButtonDown(const IMouseEvent& e) override { Press(e, &IMouseTarget::OnLeftButtonDown); }
        void OnLeftButtonUp(const IMouseEvent& e) override { Pass(e, &IMouseTarget::OnLeftButtonUp); }
        void OnLeftClick(const IMouseEvent& e) override { Pass(e, &IMouseTarget::OnLeftClick); }
        void OnLeftDoubleClick(const IMouseEvent& e) override { Pass(e, &IMouseTarget::OnLeftDoubleClick); }
        void OnRightButtonDown(const IMouseEvent& e) override { Press(e, &IMouseTarget::OnRightButtonDown); }
        void OnRightButtonUp(const IMouseEvent& e) override { Pass(e, &IMouseTarget::OnRightButtonUp); }
        void OnRightClick(const IMouseEvent& e) override { Pass(e, &IMouseTarget::OnRightClick); }
        void OnRightDoubleClick(const IMouseEvent& e) override { Pass(e, &IMouseTarget::OnRightDoubleClick); }
        void OnMouseEnter(const IMouseEvent& e) override;
        void OnMouseMove(const IMouseEvent& e) override { Pass(e, &IMouseTarget::OnMouseMove); }
        void OnMousePosition(const IMouseEvent& e) override;
        void OnMouseLeave(const IEvent& e) override;
        void OnMouseDrag(const IMouseEvent& e) override { Pass(e, &IMouseTarget::OnMouseDrag); }
        void OnMouseWheel(const IMouseWheelEvent& e) override;

        CLightWidget& widget;
        bool mouseOver;
        bool autoFocus;

    private:
        typedef void (IMouseTarget::*Operation)(const IMouseEvent&);
        // False when the widget went away during the call.
        bool Pass(const IMouseEvent& e, Operation operation);
        void Press(const IMouseEvent& e, Operation operation);
    };

    class CLightKeyboardTarget : public IKeyboardTarget
    {
    public:
        explicit CLightKeyboardTarget(CLightWidget& widget) : widget(widget) {}

        void OnKeyDown(const IKeyEvent& e) override { Pass(e, &IKeyboardTarget::OnKeyDown); }
        void OnKeyUp(const IKeyEvent& e) override { Pass(e, &IKeyboardTarget::OnKeyUp); }
        void OnOtherKeyEvent(const IKeyEvent& e) override { Pass(e, &IKeyboardTarget::OnOtherKeyEvent); }
        bool WantsKey(const IKeyEvent& e) override;
        void OnFocusGained(const IEvent& e) override { Focus(e, &IKeyboardTarget::OnFocusGained); }
        void OnFocusLost(const IEvent& e) override { Focus(e, &IKeyboardTarget::OnFocusLost); }

        CLightWidget& widget;

    private:
        void Pass(const IKeyEvent& e, void (IKeyboardTarget::*operation)(const IKeyEvent&));
        void Focus(const IEvent& e, void (IKeyboardTarget::*operation)(const IEvent&));
    };

    class CChildIterator;
    friend class CRecursiveGraphics;

    std::list<CHolder*>::iterator Find(ILightWidget* child);
    // The list and its index change together.
    void AppendHolder(CHolder* holder);
    void EraseHolder(ILightWidget* child, std::list<CHolder*>::iterator it);
    // Tells the input manager that the widget and its subtree leave the tree.
    void Forget(ILightWidget* widget);
    // A child leaves without touching the parent (the parent is being destroyed or is removing
    // all its children).
    void DropParent() { parent = nullptr; }
    void OnRedraw(const Core::C2DRectangle& rectangle) { InvalidateRectangle(rectangle); }
    void OnResize() { Invalidate(); }

    std::list<CHolder*> children;  // holders owned
    // Where each child sits in the list: a skin may give one widget tens of thousands of
    // children, and a walk of the list on every addition or removal would cost their square.
    std::unordered_map<ILightWidget*, std::list<CHolder*>::iterator> childPositions;
    bool visible;
    bool enabled;
    bool mouseSensitive;
    Core::C2DPoint position;
    float opacity;
    Core::TValue<EWidgetState> state;
    ICursor* cursor;
    ILightWidget* parent;
    IWidget* host;
    IInputManager* inputManager;
    Core::CEventProvider visibleChanged;
    mutable Core::CEventProvider enabledChanged;
    Core::CEventProvider invalidated;
    Core::TArgEventProvider<const Core::C2DRectangle&> invalidatedRectangle;
    Core::CEventProvider sizeChanged;
    Core::CEventProvider mouseOverChanged;
    Core::CEventProvider focusChanged;
    Core::CEventProvider opacityChanged;
    Core::TArgEventProvider<const Core::C2DPoint&> mousePosition;
    Core::TArgEventProvider<const IEvent&> inputEvent;
    CKeyboardTarget ownKeyboardTarget;
    CMouseTarget ownMouseTarget;
    CLightMouseTarget lightMouseTarget;
    CLightKeyboardTarget lightKeyboardTarget;
    CRecursiveGraphics recursiveGraphics;
    Core::TArgCommand<CLightWidget, const Core::C2DRectangle&> redrawCommand;
    Core::TCommand<CLightWidget> resizeCommand;
    // Expires with the widget: code that calls out while handling the widget's input checks it
    // before touching the widget again (a handler may delete the widget).
    std::shared_ptr<int> life;
};

// The widget is subtree or lies below it.
bool IsInLightWidgetSubtree(ILightWidget* subtree, ILightWidget* widget);
// The widget's rectangle in its host's coordinates, clipped by every ancestor.
Core::C2DRectangle GetLightWidgetVisibleRectangle(ILightWidget* widget);
// A point of the widget to screen coordinates; left unchanged without a host.
void LightWidgetToScreen(ILightWidget* widget, Core::C2DPoint& point);
Core::C2DPoint GetLightWidgetScreenPosition(ILightWidget* widget);

}  // namespace GUI
}  // namespace Quarn
