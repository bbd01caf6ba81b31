#pragma once

#include <memory>

#include "Quarn/Core/Command.h"
#include "Quarn/GUI/OSX/OSXNativeEvent.h"
#include "Quarn/GUI/OSX/OSXThreadInvoker.h"
#include "Quarn/GUI/OSX/OSXTimerProvider.h"
#include "Quarn/GUI/WidgetRoot.h"

namespace Quarn {
namespace GUI {

// The Cocoa half of every native widget: the view of a class made at run time whose messages
// come back here, default processing by the Cocoa superclass, the view's tracking area and
// frame observer, the keyboard focus, and the widget's timers and GUI-thread invoker.
class CWidgetBase : public CWidgetRoot
{
public:
    CWidgetBase();
    ~CWidgetBase() override;

    bool HasFocus() override { return hasFocus; }
    void SetOpacity(float value) override;
    void InvalidateRectangle(const Core::C2DRectangle& rectangle) override;
    void Invalidate() override;
    void OnBeforeDestroy() override {}
    bool CanTakeFocus() override;
    void SetCanTakeFocus(bool value) override { canTakeFocus = value; }
    void SetDeferredDisplay(bool value) override { deferredDisplay = value; }
    void Destroy() override;
    System::ITimerProvider* GetTimerProvider() override { return &timerProvider; }
    System::IThreadInvoker* GetThreadInvoker() override { return &threadInvoker; }
    void ProcessNativeEvent(INativeEvent& event) override { DefaultProcessing(event); }

    virtual Class CreateNativeClass(Class superclass, const char* className);
    virtual void RegisterNativeObservers();
    virtual void UnregisterNativeObservers();
    virtual void OnNativeDealloc(Private::COSXNativeEvent& event);
    virtual void DefaultProcessing(INativeEvent& event);
    virtual void OnNativeEvent(Private::COSXNativeNSEvent& event);
    virtual void OnMouseTracking(Private::COSXNativeNSEvent& event);
    virtual void OnNativeClose(Private::COSXNativeEvent& event);
    virtual void OnFrameChanged();
    virtual void OnHitTest(Private::COSXNativeHitTestEvent& event);
    virtual void OnAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event);
    virtual void OnBecomeFirstResponder(Private::COSXNativeBoolReturnEvent& event);
    virtual void OnResignFirstResponder(Private::COSXNativeBoolReturnEvent& event);
    virtual void OnEnable(Private::COSXNativeBoolEvent& event);

    // The run-time class prefix + name + "_" + the superclass's name under superclass, made on
    // first use; the superclass becomes the one default processing calls.
    Class GetOrCreateNativeClass(Class superclass, const char* name);
    // Runs the deferred display.
    void DisplayIfNeeded();
    bool IsDisplayPending() const { return displayPending; }

    // A token that expires with the widget: Cocoa method implementations hold it across a call
    // into the widget, which may delete the widget.
    std::weak_ptr<int> GetLifeToken() const { return life; }

    // The handlers of the run-time classes' methods (public for the method tables).
    void PublishNativeEvent(IEvent& event);
    void HandleTrackingEvent(Private::COSXNativeNSEvent& event);
    void HandleFrameChanged();
    void SetFocusFlag(bool focus);
    void SetVisibleFromView(id view);
    void SetEnabledFromView(bool value);
    bool ShouldNotMoveWhileResize() const { return shouldNotMoveWhileResize; }
    void SetShouldNotMoveWhileResize() { shouldNotMoveWhileResize = true; }
    Class GetSuperclass() const { return superclass; }
    bool CanTakeFocusFlag() const { return canTakeFocus; }

protected:
    // Attaches a view made by a derived class (or adopted) and forgets one that went away.
    void SetNativeView(void* view) { nativeView = view; }
    void ForgetView();
    void SetSuperclass(Class value) { superclass = value; }
    void SetLastSize(const Core::C2DSize& value) { lastSize = value; }

    Class superclass;
    COSXTimerProvider timerProvider;
    COSXThreadInvoker threadInvoker;

private:
    id trackingArea;
    id trackingOwner;
    bool hasFocus;
    bool observersRegistered;
    Core::C2DSize lastSize;
    bool canTakeFocus;
    bool shouldNotMoveWhileResize;
    bool displayPending;
    bool deferredDisplay;
    Core::TCommand<CWidgetBase> displayCommand;
    std::shared_ptr<int> life;
};

}  // namespace GUI
}  // namespace Quarn
