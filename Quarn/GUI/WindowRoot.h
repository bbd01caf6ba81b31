#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/GUI/DefaultButtonManager.h"
#include "Quarn/GUI/Window.h"
#include "Quarn/GUI/WindowProc.h"

namespace Quarn {
namespace GUI {

// The platform-independent part of a window: its state, kept while there is no native window and
// applied once one is made, its event providers, its content widget and its default button.
class CWindowRoot : public virtual IWindow, protected virtual IWindowProc
{
public:
    CWindowRoot();
    ~CWindowRoot() override;

    CWindowRoot(const CWindowRoot&) = delete;
    CWindowRoot& operator=(const CWindowRoot&) = delete;

    bool IsEnabled() const override { return enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return enabledChanged; }
    void SetEnabled(bool value) override;

    void* GetNativeWindow() override;
    void SetVisible(bool value) override;
    bool IsVisible() override { return visible; }
    bool IsShown() override;
    Core::IEventProvider& GetVisibleChangedEvent() override { return visibleChanged; }
    void SetPosition(const Core::C2DPoint& value) override;
    void MoveBy(const Core::C2DPoint& delta) override;
    Core::C2DPoint GetPosition() override;
    void BringToFront() override;
    bool IsTransparent() override;
    void SetFocus(bool focus) override;
    bool HasFocus() override;
    Core::IEventProvider& GetFocusChangedEvent() override { return focusChanged; }
    void SetOpacity(float value) override;
    float GetOpacity() override { return opacity; }
    Core::IEventProvider& GetOpacityChangedEvent() override { return opacityChanged; }
    Core::TIArgEventProvider<const IEvent&>& GetNativeEventsEvent() override { return nativeEvents; }

    void* GetNativeHandle() override { return nativeWindow; }
    void BringToTopLevel() override;
    void SetTitle(const char* value) override;
    const char* GetTitle() override;
    CDefaultButtonManager& GetDefaultButtonManager() override { return defaultButtons; }
    void SetCloseOnEscape(bool value) override { closeOnEscape = value; }

    void SetSize(const Core::C2DSize& value) override;
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged; }
    void Destroy() override;
    Core::IEventProvider& GetDestroyEvent() override { return destroyed; }
    bool IsCreated() override { return nativeWindow != nullptr; }
    Core::C2DSize GetClientSize() override;
    Core::C2DRectangle GetClientRectangle() override;
    virtual Core::IEventProvider& GetDeletedEvent() { return deleted; }

    // The framework window of a native window, or null.
    static IWindow* FromNativeHandle(void* window);

    // Keeps the client area as large as the content widget (run when the content's size changes).
    void FitToContent();
    // The content widget is being deleted by its owner: forgotten, not deleted again.
    void ForgetContent();

protected:
    // Follows the content widget's size and its deletion.
    void ListenToContent(IWidget* widget, bool listen);

    void* nativeWindow;
    Core::CEventProvider deleted;
    Core::CEventProvider destroyed;
    Core::CEventProvider sizeChanged;
    Core::CEventProvider focusChanged;
    Core::CEventProvider opacityChanged;
    mutable Core::CEventProvider enabledChanged;
    Core::CEventProvider visibleChanged;
    Core::TArgEventProvider<const IEvent&> nativeEvents;
    Core::CCharString title;
    bool enabled;
    mutable Core::C2DSize size;
    bool visible;
    Core::C2DPoint position;
    float opacity;
    Core::TOwnership<IWidget> content;
    Core::TCommand<CWindowRoot> contentSizeListener;
    Core::TCommand<CWindowRoot> contentDeletedListener;
    CDefaultButtonManager defaultButtons;
    bool closeOnEscape;
};

}  // namespace GUI
}  // namespace Quarn
