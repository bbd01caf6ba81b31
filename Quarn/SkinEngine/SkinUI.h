#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Disconnect.h"
#include "Quarn/DataModel/Capture.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/GUI/OSX/Widget.h"
#include "Quarn/Layout/LayoutCell.h"
#include "Quarn/Layout/TableLayoutCell.h"

namespace Quarn {
namespace SkinEngine {

class CSkinModel;

// The UI side of one loaded skin: everything the UI builder made for it, registered so that
// the skin comes down in a fixed order, and whether any watched control is being edited.
class ISkinUI : public virtual Core::IConstCapture, public virtual Core::IDisconnect
{
public:
    // Font files are unloaded with the skin.
    virtual void AddFontFile(const char* path) = 0;
    // The registries own what they are given.
    virtual void AddWidget(GUI::ICreatableWidget* widget) = 0;
    virtual void AddLightWidget(GUI::ILightWidget* widget) = 0;
    virtual void AddLayoutCell(Layout::ILayoutCell* cell) = 0;
    // The row is removed from its table at teardown.
    virtual void AddTableRow(Layout::ITableLayoutRow* row) = 0;
    // Run once, then destroyed, when the skin UI disconnects; owned from the call on, also when
    // it throws.
    virtual void AddConnection(Core::ICommand* command) = 0;
    // The UI's capture follows the capture of every watched object.
    virtual void WatchCapture(Core::IConstCapture* capture) = 0;
    virtual void UnwatchCapture(Core::IConstCapture* capture) = 0;
    virtual int GetTimerMode() const = 0;
    virtual void SetTimerMode(int mode) = 0;
    virtual CSkinModel& GetModel() = 0;
};

// What the SKIN element configures of the window that shows the skin.
class ISkinWindow : public virtual GUI::ICreatableWidget
{
public:
    virtual void SetAuthor(const char* text) = 0;
    virtual void SetComment(const char* text) = 0;
    virtual void SetName(const char* text) = 0;
    virtual void SetLanguageVersion(const char* text) = 0;
    virtual void SetEngineVersion(const char* text) = 0;
    virtual void SetShowInfo(bool show) = 0;
    virtual void SetShowWarnings(bool show) = 0;
    virtual ISkinUI* GetSkinData() = 0;
    // 0 the GUI run loop, 1 and 2 the window's own timer thread (2 also defers widget display).
    virtual void SetTimerMode(int mode) = 0;
    virtual bool IsLoaded() = 0;
    virtual Core::IEventProvider& GetLoadedEvent() = 0;
    // The window owns the drawer.
    virtual void SetBackground(Graphics::C2DGraphicsBase* drawer) = 0;
    // 0 to 1.
    void SetOpacity(float opacity) override = 0;
    float GetOpacity() override = 0;
};

// The native widgets and windows of a skin wait here, each with the command that creates it,
// until the skin (or a collection item) is complete.
class ISkinWidgetOpenList
{
public:
    // The list owns the command.
    virtual void AddOpenWidget(GUI::IChildCreate* widget, Core::ICommand* command) = 0;
    // Destroys the first entry's command unrun; an unknown widget changes nothing.
    virtual void RemoveOpenWidget(GUI::IChildCreate* widget) = 0;
    virtual ~ISkinWidgetOpenList() {}
};

// Creates a native widget under its parent (a widget or a light widget) and puts its view
// right above the widget opened before it, so that native widgets stack in document order.
template <class W>
class TOpenWidgetCommand : public virtual Core::ICommand
{
public:
    TOpenWidgetCommand(GUI::ICreatableWidget* widget, W* parent, GUI::IWidget* sibling)
        : widget(widget), parent(parent), sibling(sibling)
    {}

    void Execute() override
    {
        // A creation that fails leaves a widget that is never shown; the skin goes on.
        Create();
        if (sibling != nullptr)
            widget->MoveAbove(*sibling);
    }

private:
    void Create();

    GUI::ICreatableWidget* widget;
    W* parent;
    GUI::IWidget* sibling;
};

template <>
inline void TOpenWidgetCommand<GUI::IWidget>::Create()
{
    widget->Create(parent);
}

template <>
inline void TOpenWidgetCommand<GUI::ILightWidget>::Create()
{
    widget->CreateInLightWidget(*parent);
}

// The same for a window (tool tips): no stacking among siblings.
template <class W>
class TOpenWindowCommand : public virtual Core::ICommand
{
public:
    TOpenWindowCommand(GUI::IChildCreate* window, W* parent) : window(window), parent(parent) {}

    void Execute() override;

private:
    GUI::IChildCreate* window;
    W* parent;
};

template <>
inline void TOpenWindowCommand<GUI::IWidget>::Execute()
{
    window->Create(parent);
}

template <>
inline void TOpenWindowCommand<GUI::ILightWidget>::Execute()
{
    window->CreateInLightWidget(*parent);
}

}  // namespace SkinEngine
}  // namespace Quarn
