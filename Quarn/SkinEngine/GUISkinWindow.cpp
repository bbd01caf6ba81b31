#include "Quarn/SkinEngine/GUISkinWindow.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <xercesc/util/OutOfMemoryException.hpp>

#include "Platform/Carbon/Log.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/ResourcesManager.h"
#include "Quarn/Graphics/Font.h"
#include "Quarn/Runtime/DynamicObject.h"
#include "Quarn/Serialization/SerializationUtils.h"
#include "Quarn/SkinEngine/SkinObjects.h"
#include "Quarn/SkinEngine/SkinParsingReport.h"

namespace Quarn {
namespace SkinEngine {

namespace {

// A skin that asks for more memory than there is fails to load like any bad skin, with the
// reason; the host's process goes on. The parser reports what runs out while it reads; this
// catches what runs out elsewhere in the load.
template <class TLoad>
bool LoadWithinMemory(Core::IMessageLog& log, TLoad load)
{
    try
    {
        return load();
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const xercesc::OutOfMemoryException&)
    {
    }
    log.AddMessage(Core::IMessageLog::eError, "Out of memory: the skin could not be loaded", 0);
    return false;
}

// Whether a load's errors say that memory ran out: the parser's, the platform's and the load's
// own all begin so.
bool SaysOutOfMemory(const CoreUtilities::CMemMessageLog& log)
{
    static const char kOutOfMemory[] = "Out of memory";
    for (int i = 0; i < log.GetEntriesCount(); ++i)
    {
        const char* const text = log.GetMessageText(i);
        if (log.GetMessageType(i) == Core::IMessageLog::eError && text != nullptr &&
            std::strncmp(text, kOutOfMemory, sizeof kOutOfMemory - 1) == 0)
            return true;
    }
    return false;
}

// Runs the window's refresh on the GUI thread, unless the window went first.
class CRefreshRelay : public Core::ICommand
{
public:
    CRefreshRelay(std::weak_ptr<int> life, CGUISkinWindow* window, void (CGUISkinWindow::*fire)())
        : life(std::move(life)), window(window), fire(fire)
    {}

    void Execute() override
    {
        if (!life.expired())
            (window->*fire)();
    }

private:
    std::weak_ptr<int> life;
    CGUISkinWindow* window;
    void (CGUISkinWindow::*fire)();
};

}  // namespace

CGUISkinWindow::CGUISkinWindow()
    : GUI::CCustomWidget(false),
      GUI::CWidgetEventsTarget(CWidget::GetWidgetEventsTarget()),
      GUI::CMouseTarget(CWidget::GetMouseTarget()),
      refreshCommand(this, &CGUISkinWindow::OnRefresh),
      setChangedCommand(this, &CGUISkinWindow::OnSetChanged),
      trackedChangeCommand(this, &CGUISkinWindow::OnTrackedChange),
      clearChangedCommand(this, &CGUISkinWindow::OnClearChanged),
      captureEndCommand(this, &CGUISkinWindow::OnCaptureEnd),
      changedSinceCapture(false),
      showWarnings(true),
      showInfo(false),
      reportEnabled(true),
      loaded(false),
      listening(false),
      restoringState(false),
      drawingStopSaid(false),
      ranOutOfMemory(false),
      threadedTimer(GetThreadInvoker(), false),
      timerSerializer(CWidget::GetTimerProvider()),
      threadInvokerSerializer(GetThreadInvoker(), &timerSerializer, kInvokerPeriodMs),
      skinData(&timerSerializer, &threadInvokerSerializer, &log),
      parser(&log),
      uiFactory(&log, &parser, this, &GUI::CResourcesManager::Instance()),
      opacity(1.0f),
      windowTransparent(false),
      historyManager(nullptr),
      menuCommand(nullptr),
      life(std::make_shared<int>(0))
{
    skinData.GetCaptureBeginEvent().AddListener(&clearChangedCommand);
    skinData.GetCaptureEndEvent().AddListener(&captureEndCommand);
    // Every skin's text starts from the default font, and the process's first one starts the
    // platform's font configuration: a sixth of the factory skin's first load. The host makes the
    // window with its instance, before the user opens the editor; made here, that start is not
    // part of the load the user waits for.
    Graphics::CFont::GetDefaultFont();
}

CGUISkinWindow::~CGUISkinWindow()
{
    life.reset();
    skinData.GetCaptureBeginEvent().RemoveListener(&clearChangedCommand);
    skinData.GetCaptureEndEvent().RemoveListener(&captureEndCommand);
    // The native view goes first, so that no event reaches a half-destroyed window.
    if (IsCreated())
        Destroy();
    UnloadSkin();
    background.reset();
    GUI::CResourcesManager::Instance().ClearCaches(false);
}

bool CGUISkinWindow::Create(GUI::IWidget* parent, const char* skinFile, bool visible)
{
    // Until the load says otherwise: a window whose view cannot be made never read its skin, and
    // the platform refuses a view for want of memory only.
    ranOutOfMemory = true;
    try
    {
        skinFilePath = skinFile != nullptr ? skinFile : "";
        SetVisible(visible);
        if (CWidget::Create(parent))
        {
            ranOutOfMemory = false;
            return true;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Out of the load's own steps after the parse (its report, its first frame, its state):
        // what it made goes with the view.
        ranOutOfMemory = true;
        if (IsCreated())
            Destroy();
    }
    return false;
}

ISkinModelExposure* CGUISkinWindow::PreParseSkin(const char* skinFile)
{
    const bool ok = LoadWithinMemory(log, [this, skinFile] { return uiFactory.PreParse(skinFile); });
    const int errors = log.GetMessagesCount(Core::IMessageLog::eError);
    ranOutOfMemory = SaysOutOfMemory(log);
    ShowReport();
    log.Clear();
    return ok && errors == 0 ? skinData.GetModel().GetReferenceRegistry() : nullptr;
}

void CGUISkinWindow::ShowReport()
{
    if (reportEnabled)
        ShowSkinParsingReport(log, this, showWarnings, showInfo);
}

void CGUISkinWindow::ListenToModel(bool listen)
{
    if (listen == listening)
        return;
    listening = listen;
    CSkinModel& model = skinData.GetModel();
    if (listen)
    {
        model.GetPersistentChangeEvent().AddListener(&refreshCommand);
        model.GetTrackedChangeEvent().AddListener(&trackedChangeCommand);
    }
    else
    {
        model.GetPersistentChangeEvent().RemoveListener(&refreshCommand);
        model.GetTrackedChangeEvent().RemoveListener(&trackedChangeCommand);
    }
}

bool CGUISkinWindow::OnCreated(GUI::IWindowCreateEvent& event)
{
    // The UI handler holds what this load opened (layout cells, widgets) until it ends: the next
    // load must not find them once they are gone, however this one ends (letting go allocates
    // nothing).
    struct CLoadEnd
    {
        CSkinUIFactory& factory;
        ~CLoadEnd() { factory.ResetHandlerState(); }
    } loadEnd{uiFactory};
    windowTransparent = !GUI::OSXNative::IsWindowOpaque(GetNativeWindow());
    opacity = 1.0f;
    bool result = GUI::CWidgetEventsTarget::OnCreated(event);
    SetAutoFocus(false);
    if (result)
    {
        // Skins reach the period of the model's thread invoker under "model_thread".
        std::unique_ptr<Runtime::CDynamicObject> thread(new Runtime::CDynamicObject());
        AddSkinInterface<Core::IRefreshTime>(*thread, &threadInvokerSerializer);
        skinData.GetModel().GetObjects().Add("model_thread", thread.release(), true);

        const bool ok = LoadWithinMemory(log, [this] { return uiFactory.Parse(skinFilePath.GetCString()); });
        // The main pass's account, shared by the collections it made, covers the rest of the
        // load and the skin's life.
        loadAccount = parser.GetAccount();
        // The load's time goes on through its first frame.
        loadAccount->StartClock();
        const Core::C2DSize size = GetSize();
        // What the skin laid out may outgrow any window (a long column of widgets, huge margins):
        // such a skin fails like any bad one rather than showing a part chosen by chance.
        if (size.width > kMaxSkinWindowExtent || size.height > kMaxSkinWindowExtent)
        {
            const std::string text = "The skin's window is " + std::to_string(size.width) + " x " +
                                     std::to_string(size.height) + " pixels: larger than the " +
                                     std::to_string(kMaxSkinWindowExtent) + " x " +
                                     std::to_string(kMaxSkinWindowExtent) + " a window can show.";
            log.AddMessage(Core::IMessageLog::eError, text.c_str(), 0);
        }
        else
        {
            const std::string areaError = SkinWindowAreaError(size.width, size.height);
            if (!areaError.empty())
                log.AddMessage(Core::IMessageLog::eError, areaError.c_str(), 0);
        }
        // The first frame belongs to the load: a skin that asks more drawing of one frame than
        // any frame may do is refused like any other that asks too much, before it is shown.
        // Its time is the load's, what is left of it, not a later frame's: it draws every widget
        // and the skin's first glyphs, more than a later frame redraws, while the user waits for
        // the load anyway; a skin that takes the load past its time is refused for the load's
        // time, with the load's message.
        if (ok && log.GetMessagesCount(Core::IMessageLog::eError) == 0 && loadAccount->ReadClock())
        {
            const size_t spent = loadAccount->GetUsed(Core::CLoadAccount::eLoadTime);
            const size_t limit = loadAccount->GetLimit(Core::CLoadAccount::eLoadTime);
            Graphics::CDrawFrame frame(0, limit > spent ? limit - spent : 1);
            DrawOffScreen();
            if (frame.IsStopped() && !frame.IsPastTime())
                log.AddMessage(Core::IMessageLog::eError, FirstFrameError(frame.GetBudget()).c_str(), 0);
        }
        loadAccount->StopClock();
        if (loadAccount->GetSpentKind() == Core::CLoadAccount::eLoadTime)
            parser.RefuseLoad("SKIN", nullptr);
        const int errors = log.GetMessagesCount(Core::IMessageLog::eError);
        ranOutOfMemory = SaysOutOfMemory(log);
        ShowReport();
        if (size.width == 0 || size.height == 0)
            SetSize(Core::C2DSize(20, 20));
        if (errors == 0 && ok)
        {
            GUI::CResourcesManager::Instance().ClearCaches(false);
            skinData.GetModel().ApplyState(state);
            ListenToModel(true);
            log.Clear();
            threadInvokerSerializer.Start();
            if (skinData.GetTimerMode() != 0)
                threadedTimer.SetEnabled(true);
            drawingStopSaid = false;
            loaded = true;
            loadedEvent.Notify();
        }
        else
        {
            log.Clear();
            loadAccount.reset();
            result = false;
        }
    }
    parser.Reset();
    return result;
}

std::string CGUISkinWindow::FirstFrameError(uint64_t budget)
{
    return "The skin draws too much: its first frame weighs more than the " + std::to_string(budget) +
           " a frame may draw (a pixel drawn or read to scale an image weighs 1; a drawing call and a glyph " +
           std::to_string(Graphics::CDrawFrame::kCallWeight) + ", a large glyph drawn the pixels of its box).";
}

std::string CGUISkinWindow::FrameTimeText(const Graphics::CDrawFrame& frame)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g ms", double(frame.GetTimeLimit()) / 1000.0);
    return text;
}

void CGUISkinWindow::OnDrawFrameStopped()
{
    if (!loaded || drawingStopSaid)
        return;
    drawingStopSaid = true;
    const Graphics::CDrawFrame* frame = Graphics::CDrawFrame::Current();
    const std::string text =
        frame != nullptr && frame->IsPastTime()
            ? "One frame of the skin took more than the " + FrameTimeText(*frame) +
                  " of CPU time a frame may take: the rest of the frame was left undrawn."
            : "The skin asked more drawing of one frame than the " +
                  std::to_string(Graphics::CDrawFrame::GetFrameBudget()) +
                  " a frame may draw: the rest of the frame was left undrawn.";
    Platform::Log(text.c_str());
}

void CGUISkinWindow::OnDestroying(GUI::IEvent& event)
{
    if (IsCreated())
        skinData.GetModel().CaptureState(state);
    GUI::CWidgetEventsTarget::OnDestroying(event);
    UnloadSkin();
}

void CGUISkinWindow::OnNativeWindowChanged(GUI::IEvent& event)
{
    GUI::CWidgetEventsTarget::OnNativeWindowChanged(event);
    SetOpacity(opacity);
}

void CGUISkinWindow::UnloadSkin()
{
    threadedTimer.SetEnabled(false);
    threadInvokerSerializer.Stop();
    threadInvokerSerializer.Clear();
    ListenToModel(false);
    skinData.Clear();
    loadAccount.reset();
    threadInvokerSerializer.Clear();
    if (loaded)
    {
        loaded = false;
        loadedEvent.Notify();
    }
}

void CGUISkinWindow::SetTimerMode(int mode)
{
    if (mode == skinData.GetTimerMode())
        return;
    skinData.SetTimerMode(mode);
    const bool enabled = timerSerializer.IsEnabled();
    timerSerializer.SetEnabled(false);
    const bool threaded = mode == 1 || mode == 2;
    timerSerializer.SetTimerProvider(threaded ? static_cast<System::ITimerProvider*>(&threadedTimer)
                                              : CWidget::GetTimerProvider());
    timerSerializer.SetEnabled(enabled);
    // A loaded skin switched to a thread mode would otherwise wait for a thread that only a
    // load starts; back on the GUI timer the thread has nothing left to time.
    if (loaded)
        threadedTimer.SetEnabled(threaded);
}

void CGUISkinWindow::SetBackground(Graphics::C2DGraphicsBase* drawer)
{
    background.reset(drawer);
    if (background)
        background->SetSize(GetSize());
}

float CGUISkinWindow::HostAlpha(float value)
{
    // The host window never goes fully transparent; at full opacity it is exactly opaque.
    const float alpha = (220.0f * value + 35.5f) / 255.0f;
    if (!(alpha >= 35.5f / 255.0f))
        return 35.5f / 255.0f;
    return alpha > 1.0f ? 1.0f : alpha;
}

void CGUISkinWindow::SetOpacity(float value)
{
    const float previous = opacity;
    opacity = value;
    void* window = GetNativeWindow();
    if (window == nullptr)
        return;
    GUI::OSXNative::SetWindowAlpha(window, HostAlpha(value));
    if (value != previous)
        opacityChangedEvent.Notify();
}

float CGUISkinWindow::GetOpacity()
{
    void* window = GetNativeWindow();
    if (window != nullptr && GUI::OSXNative::IsWindowOpaque(window))
        return 1.0f;
    return opacity;
}

void CGUISkinWindow::OnRefresh()
{
    // The native view belongs to the GUI thread: whether there is one is asked there.
    GetThreadInvoker()->Post(new CRefreshRelay(life, this, &CGUISkinWindow::FireRefresh), true);
}

void CGUISkinWindow::FireRefresh()
{
    if (IsCreated())
        refreshEvent.Notify();
}

void CGUISkinWindow::OnCaptureEnd()
{
    if (!changedSinceCapture.exchange(false))
        return;
    if (historyManager != nullptr)
        historyManager->Store();
}

void CGUISkinWindow::OnRightClick(const GUI::IMouseEvent&)
{
    if (menuCommand != nullptr)
        menuCommand->Execute();
}

void CGUISkinWindow::OnLeftClick(const GUI::IMouseEvent& event)
{
    if (menuCommand != nullptr && event.IsModifierDown(2))
        menuCommand->Execute();
}

bool CGUISkinWindow::Serialize(Serialization::IWriteDataStream& stream) const
{
    auto* self = const_cast<CGUISkinWindow*>(this);
    if (self->IsCreated())
        self->skinData.GetModel().CaptureState(self->state);
    stream.WriteInt("version", 2);
    stream.WriteObject("state", state);
    return true;
}

bool CGUISkinWindow::DeSerialize(const Serialization::IReadDataStream& stream)
{
    int version = 0;
    const bool ok = stream.ReadInt("version", version);
    if (version <= 1)
    {
        state.DeSerialize(stream);
    }
    else if (!stream.ReadObject("state", state) && !Serialization::HasObjectValue(stream, "state"))
    {
        // Only a missing state empties it: one with a damaged list keeps what was read before
        // the damage, so that one unreadable value does not reset every other one.
        state.Reset();
    }
    // What the state brings back is no change of the user's. Marked by a flag, not by unhooking
    // the listener: hooking it again could run out of memory and leave the user's next edits
    // unmarked.
    struct CRestoring
    {
        bool& flag;
        ~CRestoring() { flag = false; }
    } restoring{restoringState};
    restoringState = true;
    skinData.GetModel().ApplyState(state);
    return ok;
}

}  // namespace SkinEngine
}  // namespace Quarn
