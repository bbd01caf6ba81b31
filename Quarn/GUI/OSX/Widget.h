#pragma once

#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/GUI/NativeTargets.h"
#include "Quarn/GUI/OSX/OSXMouseEvent.h"
#include "Quarn/GUI/OSX/WidgetBase.h"
#include "Quarn/GUI/Window.h"

namespace Quarn {
namespace GUI {

class ILightWidget;

// How a widget is created: in a light widget's host, under a widget or as the content of a
// window.
class IChildCreate
{
public:
    virtual bool CreateInLightWidget(ILightWidget& parent) = 0;
    virtual bool Create(IWidget* parent) = 0;
    virtual bool CreateInWindow(IWindow& window) = 0;
    virtual ~IChildCreate() {}
};

class ICreatableWidget : public virtual IWidget, public virtual IChildCreate
{
};

// The native widget that draws through its drawer and turns Cocoa input into calls on its mouse,
// keyboard and widget-events targets. The built-in targets give every event back to Cocoa, so a
// widget without targets of its own behaves like a plain view.
class CWidget : public CWidgetBase, public virtual ICreatableWidget
{
public:
    CWidget();
    ~CWidget() override;

    bool IsTransparent() override;
    void Invalidate() override;
    void InvalidateRectangle(const Core::C2DRectangle& rectangle) override;
    void ReservedOperation() override {}
    void SetDrawingMode(int mode) override;
    void SetSize(const Core::C2DSize& value) override;
    Class CreateNativeClass(Class superclass, const char* className) override;
    void OnNativeEvent(Private::COSXNativeNSEvent& event) override;
    void OnMouseTracking(Private::COSXNativeNSEvent& event) override;
    void OnNativeClose(Private::COSXNativeEvent& event) override;
    void OnFrameChanged() override;
    void OnHitTest(Private::COSXNativeHitTestEvent& event) override;
    void OnAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event) override;
    void OnBecomeFirstResponder(Private::COSXNativeBoolReturnEvent& event) override;
    void OnResignFirstResponder(Private::COSXNativeBoolReturnEvent& event) override;
    void OnEnable(Private::COSXNativeBoolEvent& event) override;

    bool CreateInLightWidget(ILightWidget& parent) override { return DoCreateInLightWidget(parent); }
    bool CreateInWindow(IWindow& window) override { return DoCreateInWindow(window); }
    bool Create(IWidget* parent) override { return CreateNativeView(parent); }
    // In the host of the light widget; the widget's position is taken as relative to the light
    // widget. False when the light widget has no host.
    virtual bool DoCreateInLightWidget(ILightWidget& parent);
    virtual bool DoCreateInWindow(IWindow& window);
    // Each widget class makes its view here.
    virtual bool CreateNativeView(IWidget* parent) = 0;
    virtual bool HitTestContent(const Core::C2DPoint& point);
    virtual bool OnCreated(IWindowCreateEvent& event);
    virtual void OnDraw(Private::COSXNativeDrawEvent& event);
    virtual void OnNativeWindowChanged(Private::COSXNativeEvent& event);
    virtual Graphics::C2DGraphicsBase* GetGraphics() { return nullptr; }
    virtual IWidgetEventsTarget* GetWidgetEventsTarget() { return &eventsHandler; }
    virtual IMouseTarget* GetMouseTarget() { return &nativeMouseTarget; }
    virtual IKeyboardTarget* GetKeyboardTarget() { return &nativeKeyboardTarget; }

    // A view of the run-time class prefix + className + "_" + the superclass's name inside the
    // parent view; false (and no view) without a parent view or when creation is refused.
    bool CreateView(void* parentView, Class superclass, const char* className);
    bool CreateNSView(void* parentView);
    bool CreateNSViewInWidget(IWidget* parent);

    // The off-screen bitmap of drawing mode 2, made for the current size.
    Graphics::IBitmap* GetCacheBitmap();
    int GetDrawingMode() const { return drawingMode; }

    // A paint that went through this widget reached its frame's budget and left the rest of
    // the frame undrawn. The widget passes it to its parent: the one that shows what was loaded
    // says so.
    virtual void OnDrawFrameStopped();
    // Draws the widget and its subviews whole, as the window's display would, into pixels that
    // are never shown (kept for the next load of a window of that size): a load weighs its first
    // frame this way, within a frame its caller opened. What needs display stays as it was; a
    // widget of drawing mode 2 keeps the picture in its cache, and its next paint shows it
    // without drawing it again unless a redraw was asked for meanwhile.
    void DrawOffScreen();

private:
    void MouseButton(Private::COSXNativeNSEvent& event, NSUInteger type);
    void KeyEvent(Private::COSXNativeNSEvent& event, bool down);
    void FlagsChanged(Private::COSXNativeNSEvent& event);
    void ModifierKey(Private::COSXNativeNSEvent& event, NSUInteger flags, NSUInteger mask, int keyCode);
    bool IsInteractive();
    Private::COSXMouseEvent MouseEvent(Private::COSXNativeNSEvent& event);

    CNativeWidgetEventsHandler eventsHandler;
    CNativeMouseTarget nativeMouseTarget;
    CNativeKeyboardTarget nativeKeyboardTarget;
    bool rightButtonDown;
    bool leftButtonDown;
    bool otherButtonDown;
    NSUInteger lastModifierFlags;
    Graphics::IBitmap* cacheBitmap;
    int drawingMode;
    // The cache holds the whole picture an off-screen draw made, and no redraw was asked since.
    bool cacheKept = false;
    // The cache was just made, its pixels still clear: a transparent widget's first draw into it
    // need not clear them again.
    bool cacheClear = false;
};

}  // namespace GUI
}  // namespace Quarn
