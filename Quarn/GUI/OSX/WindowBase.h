#pragma once

#include <memory>

#include "Quarn/GUI/OSX/OSXNativeEvent.h"
#include "Quarn/GUI/OSX/OSXThreadInvoker.h"
#include "Quarn/GUI/OSX/OSXTimerProvider.h"
#include "Quarn/GUI/WindowRoot.h"

namespace Quarn {
namespace GUI {

// The Cocoa half of a window: the native window of a class made at run time whose messages come
// back here, its resize and close notifications, and the window's timers and GUI-thread invoker.
class CWindowBase : public CWindowRoot
{
public:
    CWindowBase();
    ~CWindowBase() override;

    IWidget* GetContent() override;
    void SetContent(IWidget& widget, bool owned) override;
    void Destroy() override;
    System::ITimerProvider* GetTimerProvider() override { return &timers; }
    System::IThreadInvoker* GetThreadInvoker() override { return &invoker; }
    void ProcessNativeEvent(INativeEvent& event) override { DefaultProcessing(event); }

    virtual Class CreateObjCClass(Class superclass, const char* name);
    virtual void RegisterNotifications();
    virtual void UnregisterNotifications();
    virtual void OnNativeDestroy(INativeEvent& event);
    virtual void OnNativeNSEvent(INativeEvent& event);
    virtual void DefaultProcessing(INativeEvent& event);
    virtual void OnNativeClose(INativeEvent& event);
    virtual void OnKeyDown(INativeEvent& event);
    // Escape read by a text field of the window as the cancel command (cancelOperation:).
    virtual void OnCancelOperation();
    virtual void OnResized();
    virtual void OnAcceptsFirstResponder(INativeEvent& boolResult);
    virtual void OnCanBecomeKeyWindow(INativeEvent& boolResult);
    virtual void OnWillClose();
    virtual void SetThread(void* thread);

    // Handlers of the run-time class's methods (public for the method table).
    void HandleResized();
    void HandleKeyStatus();
    void HandleWillClose();
    std::weak_ptr<int> GetLifeToken() const { return life; }
    Class GetSuperclass() const { return superclass; }

protected:
    // The native window closed: forgets it, then tells the listeners and the close handling.
    void DetachClosed();
    // Tells the listeners and the close handling (and, with the native event of a dealloc, those
    // of native events) that the window went; never throws for want of memory.
    void NotifyClosed(INativeEvent* event);

    Class superclass;
    COSXTimerProvider timers;
    COSXThreadInvoker invoker;

private:
    std::shared_ptr<int> life;
};

}  // namespace GUI
}  // namespace Quarn
