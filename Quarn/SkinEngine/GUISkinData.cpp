#include "Quarn/SkinEngine/GUISkinData.h"

#include <atomic>

#include "Quarn/Graphics/Font.h"
#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace SkinEngine {

CGUISkinData::CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                           Core::IMessageLog* log)
    : model(timerProvider, threadInvoker, log),
      timerMode(0),
      captureDepth(0),
      beginCommand(this, &CGUISkinData::OnBegin),
      endCommand(this, &CGUISkinData::OnEnd)
{}

CGUISkinData::~CGUISkinData()
{
    Clear();
}

void CGUISkinData::AddFontFile(const char* path)
{
    fontFiles.push_back(path != nullptr ? path : "");
}

void CGUISkinData::AddWidget(GUI::ICreatableWidget* widget)
{
    widgets.push_back(widget);
}

void CGUISkinData::AddLightWidget(GUI::ILightWidget* widget)
{
    lightWidgets.push_back(widget);
}

void CGUISkinData::AddLayoutCell(Layout::ILayoutCell* cell)
{
    layoutCells.push_back(cell);
}

void CGUISkinData::AddTableRow(Layout::ITableLayoutRow* row)
{
    tableRows.push_back(row);
}

void CGUISkinData::AddConnection(Core::ICommand* command)
{
    // Owned from here on, also when the list cannot grow: callers hand over what they just made.
    std::unique_ptr<Core::ICommand> owned(command);
    connections.push_back(std::move(owned));
}

void CGUISkinData::WatchCapture(Core::IConstCapture* capture)
{
    if (capture == nullptr)
        return;
    watchedCaptures.insert(capture);
    capture->GetCaptureBeginEvent().AddListener(&beginCommand);
    capture->GetCaptureEndEvent().AddListener(&endCommand);
}

void CGUISkinData::UnwatchCapture(Core::IConstCapture* capture)
{
    if (watchedCaptures.erase(capture) == 0)
        return;
    Unlisten(capture);
}

void CGUISkinData::Unlisten(Core::IConstCapture* capture)
{
    capture->GetCaptureBeginEvent().RemoveListener(&beginCommand);
    capture->GetCaptureEndEvent().RemoveListener(&endCommand);
}

void CGUISkinData::OnBegin()
{
    if (++captureDepth == 1)
        captureBegin.Notify();
}

void CGUISkinData::OnEnd()
{
    if (captureDepth <= 0)
        return;
    if (--captureDepth == 0)
        captureEnd.Notify();
}

void CGUISkinData::Disconnect()
{
    // No cell lays itself out again while the skin comes down: a group whose children leave one
    // by one would lay out everything after it for each of them. The collections' items, whose
    // cells lie in these, come down with the model.
    for (Layout::ILayoutCell* cell : layoutCells)
        cell->SetAutoUpdate(false);
    model.DisconnectAll();
    for (auto cell = layoutCells.rbegin(); cell != layoutCells.rend(); ++cell)
        (*cell)->DetachFromParent();
    for (auto widget = lightWidgets.rbegin(); widget != lightWidgets.rend(); ++widget)
        (*widget)->SetParent(nullptr, false);
    // A command may register no more connections, but run each once even so.
    std::vector<std::unique_ptr<Core::ICommand>> running;
    running.swap(connections);
    // What a widget does as it lets its value go (a text viewer measuring its text again) is
    // dropped when memory runs out for it: the skin comes down all the same.
    static std::atomic<bool> said(false);
    for (auto& command : running)
        System::RunWithinMemory([&] { command->Execute(); }, said,
                                "Out of memory: a widget was not updated as its skin closed.");
}

void CGUISkinData::Clear()
{
    for (Core::IConstCapture* capture : watchedCaptures)
        Unlisten(capture);
    watchedCaptures.clear();
    captureDepth = 0;
    Disconnect();
    model.Clear();
    for (auto cell = layoutCells.rbegin(); cell != layoutCells.rend(); ++cell)
        delete *cell;
    layoutCells.clear();
    for (Layout::ITableLayoutRow* row : tableRows)
        row->Remove();
    tableRows.clear();
    // Children first: a widget registered later lies inside one registered earlier.
    for (auto widget = widgets.rbegin(); widget != widgets.rend(); ++widget)
        delete *widget;
    widgets.clear();
    for (auto widget = lightWidgets.rbegin(); widget != lightWidgets.rend(); ++widget)
        delete *widget;
    lightWidgets.clear();
    for (const std::string& file : fontFiles)
        Graphics::UnloadFontFile(file.c_str());
    fontFiles.clear();
}

void CGUISkinData::ReleaseWidgets(GUI::IChildCreate* parent)
{
    if (parent == nullptr)
        return;
    for (GUI::ICreatableWidget* widget : widgets)
        parent->Create(widget);
}

}  // namespace SkinEngine
}  // namespace Quarn
