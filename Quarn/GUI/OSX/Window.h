#pragma once

#include "Quarn/GUI/NativeTargets.h"
#include "Quarn/GUI/OSX/WindowBase.h"

namespace Quarn {
namespace GUI {

// How a window is created: placed at a widget, in a widget's window, or as a child of a window.
class ICreatableWindow
{
public:
    virtual bool CreateAtWidget(IWidget& widget) = 0;
    virtual bool Create(IWidget& widget) = 0;
    virtual bool CreateInWindow(IWindow& window) = 0;
    virtual ~ICreatableWindow() {}
};

// A framework window: creation as a window or a utility panel, closing by Escape, and the
// application-modal run. Subclasses choose the kind in CreateNative.
class CWindow : public CWindowBase, public ICreatableWindow
{
public:
    CWindow();
    ~CWindow() override;

    Class CreateObjCClass(Class superclass, const char* name) override;
    void OnNativeClose(INativeEvent& event) override;
    void OnKeyDown(INativeEvent& event) override;
    void OnCancelOperation() override;
    void OnCanBecomeKeyWindow(INativeEvent& boolResult) override;
    void OnWillClose() override;

    bool CreateAtWidget(IWidget& widget) override { return DoCreateAtWidget(widget); }
    bool CreateInWindow(IWindow& window) override { return DoCreateInWindow(window); }
    bool Create(IWidget& widget) override { return DoCreate(widget); }
    virtual bool CreateWithParent(void* parentWindow) { return CreateNative(parentWindow); }
    virtual bool DoCreateAtWidget(IWidget& widget);
    virtual bool DoCreateInWindow(IWindow& window);
    virtual bool DoCreate(IWidget& widget);
    virtual bool CreateNative(void* parentWindow) = 0;
    virtual IWidgetEventsTarget* GetEventsTarget() { return &eventsTarget; }
    virtual IKeyboardTarget* GetKeyboardTarget() { return &keyboardTarget; }

    bool CreateNativeWindow(void* parentWindow, Class superclass, const char* name, NSUInteger styleMask);
    // A titled, closable window.
    bool CreateWindow(void* parentWindow);
    // A titled utility panel without zoom and miniaturise buttons.
    bool CreatePanel(void* parentWindow);
    // Runs the application modally for this window until it closes.
    void RunModal();
    bool IsModal() const { return modal; }

private:
    CNativeWidgetEventsHandler eventsTarget;
    CNativeKeyboardTarget keyboardTarget;
    bool modal;
};

void CenterOnScreen(IWindow& window);
bool IsWidgetInKeyWindow(IWidgetBase& widget);
Core::C2DPoint WidgetToScreen(IWidget& widget, const Core::C2DPoint& point);

}  // namespace GUI
}  // namespace Quarn
