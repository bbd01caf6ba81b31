#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinUI.h"

namespace Quarn {
namespace SkinEngine {

// The UI side of one loaded skin: its model and everything the UI builder made for it. The
// skin comes down in a fixed order: bindings back to placeholders, cells and light widgets
// detached, then the model cleared and the widgets deleted.
class CGUISkinData : public virtual ISkinUI
{
public:
    CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                 Core::IMessageLog* log);
    ~CGUISkinData() override;

    CGUISkinData(const CGUISkinData&) = delete;
    CGUISkinData& operator=(const CGUISkinData&) = delete;

    // IConstCapture: captured while any watched control is.
    Core::IEventProvider& GetCaptureBeginEvent() const override { return captureBegin; }
    Core::IEventProvider& GetCaptureEndEvent() const override { return captureEnd; }
    bool IsCaptured() const override { return captureDepth > 0; }

    void AddFontFile(const char* path) override;
    void AddWidget(GUI::ICreatableWidget* widget) override;
    void AddLightWidget(GUI::ILightWidget* widget) override;
    void AddLayoutCell(Layout::ILayoutCell* cell) override;
    void AddTableRow(Layout::ITableLayoutRow* row) override;
    void AddConnection(Core::ICommand* command) override;
    void WatchCapture(Core::IConstCapture* capture) override;
    void UnwatchCapture(Core::IConstCapture* capture) override;
    int GetTimerMode() const override { return timerMode; }
    void SetTimerMode(int mode) override { timerMode = mode; }
    CSkinModel& GetModel() override { return model; }

    // Every binding back to its placeholder, cells and light widgets out of their parents; the
    // model stays alive but unconnected.
    void Disconnect() override;
    // Tears the skin down; the data can be filled again afterwards.
    void Clear();
    // Hands every native widget, in registration order, to the widget that created them.
    void ReleaseWidgets(GUI::IChildCreate* parent);

    const std::vector<GUI::ICreatableWidget*>& GetWidgets() const { return widgets; }
    const std::vector<GUI::ILightWidget*>& GetLightWidgets() const { return lightWidgets; }
    const std::vector<Layout::ILayoutCell*>& GetLayoutCells() const { return layoutCells; }
    const std::vector<std::string>& GetFontFiles() const { return fontFiles; }

private:
    void OnBegin();
    void OnEnd();
    // Stops listening to a watched capture (a capture watched twice is listened to twice).
    void Unlisten(Core::IConstCapture* capture);

    CSkinModel model;
    int timerMode;
    std::vector<GUI::ICreatableWidget*> widgets;
    std::vector<GUI::ILightWidget*> lightWidgets;
    std::vector<Layout::ILayoutCell*> layoutCells;
    std::vector<Layout::ITableLayoutRow*> tableRows;
    std::vector<std::string> fontFiles;
    // A set: a skin watches each of its controls, and a control or a collection item that goes
    // must not search all the others.
    std::unordered_set<Core::IConstCapture*> watchedCaptures;
    std::vector<std::unique_ptr<Core::ICommand>> connections;
    int captureDepth;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    Core::TCommand<CGUISkinData> beginCommand;
    Core::TCommand<CGUISkinData> endCommand;
};

}  // namespace SkinEngine
}  // namespace Quarn
