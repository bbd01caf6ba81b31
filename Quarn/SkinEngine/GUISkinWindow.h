#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/GUI/CustomWidget.h"
#include "Quarn/GUI/MouseTarget.h"
#include "Quarn/GUI/WidgetEventsTarget.h"
#include "Quarn/Serialization/HistoryManager.h"
#include "Quarn/Serialization/Serializable.h"
#include "Quarn/SkinEngine/GUISkinData.h"
#include "Quarn/SkinEngine/SkinParser.h"
#include "Quarn/SkinEngine/SkinUIFactory.h"
#include "Quarn/SkinEngine/XercesPlatform.h"
#include "Quarn/System/ThreadInvokerSerializer.h"
#include "Quarn/System/ThreadedTimer.h"
#include "Quarn/System/TimerSerializer.h"

namespace Quarn {
namespace SkinEngine {

// The native widget that loads one skin file, shows it, runs its model's timers and keeps the
// skin's persistent values between loads. Creating the native widget loads the skin. One
// undo snapshot is stored per edit gesture that changed the skin's model.
class CGUISkinWindow : public GUI::CCustomWidget,
                       public virtual ISkinWindow,
                       public virtual Serialization::ISerializable,
                       private GUI::CWidgetEventsTarget,
                       private GUI::CMouseTarget
{
public:
    // The model's thread invoker runs its posted commands on this period.
    static const int kInvokerPeriodMs = 50;

    CGUISkinWindow();
    ~CGUISkinWindow() override;

    // Loads the skin when the native widget has been created under the parent.
    bool Create(GUI::IWidget* parent, const char* skinFile, bool visible);
    using GUI::CWidget::Create;
    // The pre-pass alone: the registry of the ids the skin refers to, or null when it failed.
    ISkinModelExposure* PreParseSkin(const char* skinFile);
    void ReapplyOpacity() { SetOpacity(opacity); }
    // Fired on the GUI thread after each refresh: the refresh command runs on any thread (the
    // skin's own persistent values and, through its owner, values of other models change on
    // theirs) and hands the refresh to the GUI thread.
    Core::IEventProvider& GetRefreshEvent() { return refreshEvent; }
    Core::ICommand* GetRefreshCommand() { return &refreshCommand; }
    void UnloadSkin();
    // Whether the last load (a pre-pass or the main pass) was refused for memory running out, not
    // for what the skin says: the same skin may load once memory is back.
    bool RanOutOfMemory() const { return ranOutOfMemory; }

    // The undo history that receives the snapshots, and the command right clicks run.
    void SetHistoryManager(Serialization::IHistoryManager* manager) { historyManager = manager; }
    void SetMenuCommand(Core::ICommand* command) { menuCommand = command; }
    // Whether parse reports are shown at all.
    void SetReportEnabled(bool enabled) { reportEnabled = enabled; }

    // The host window's alpha for an opacity: never fully transparent, never above 1.
    static float HostAlpha(float opacity);
    // The load's message for a skin whose first frame passed the budget.
    static std::string FirstFrameError(uint64_t budget);

    // ISerializable: "version" 2 and "state".
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // ISkinWindow
    void SetAuthor(const char* text) override { author = text != nullptr ? text : ""; }
    void SetComment(const char* text) override { comment = text != nullptr ? text : ""; }
    void SetName(const char* text) override { name = text != nullptr ? text : ""; }
    void SetLanguageVersion(const char* text) override { languageVersion = text != nullptr ? text : ""; }
    void SetEngineVersion(const char* text) override { engineVersion = text != nullptr ? text : ""; }
    void SetShowInfo(bool show) override { showInfo = show; }
    void SetShowWarnings(bool show) override { showWarnings = show; }
    ISkinUI* GetSkinData() override { return &skinData; }
    void SetTimerMode(int mode) override;
    bool IsLoaded() override { return loaded; }
    Core::IEventProvider& GetLoadedEvent() override { return loadedEvent; }
    void SetBackground(Graphics::C2DGraphicsBase* drawer) override;
    void SetOpacity(float value) override;
    float GetOpacity() override;
    Core::IEventProvider& GetOpacityChangedEvent() override { return opacityChangedEvent; }

    const char* GetAuthor() const { return author.GetCString(); }
    const char* GetComment() const { return comment.GetCString(); }
    const char* GetName() const { return name.GetCString(); }
    const char* GetLanguageVersion() const { return languageVersion.GetCString(); }
    const char* GetEngineVersion() const { return engineVersion.GetCString(); }
    bool GetShowInfo() const { return showInfo; }
    bool GetShowWarnings() const { return showWarnings; }
    int GetTimerMode() const { return skinData.GetTimerMode(); }
    CGUISkinData& GetData() { return skinData; }
    CSkinModel::CState& GetState() { return state; }
    CSkinUIFactory& GetUIFactory() { return uiFactory; }
    // Where the skin's owner defines its variables before a load.
    CSkinParser& GetParser() { return parser; }
    // The account of the loaded skin's load (its main pass): what the load made, and what is
    // made for the skin afterwards (collection items, drawing), is taken from it; null while no
    // skin is loaded.
    const Core::CLoadAccountPtr& GetLoadAccount() const { return loadAccount; }
    // Marks the skin as changed since the gesture began: the gesture's end stores an undo step.
    // It may run on another model's thread while the gesture waits for it there.
    Core::ICommand* GetChangeMarkingCommand() { return &setChangedCommand; }
    CoreUtilities::CMemMessageLog& GetLog() { return log; }
    System::CThreadedTimer& GetThreadedTimer() { return threadedTimer; }
    System::CThreadInvokerSerializer& GetThreadInvokerSerializer() { return threadInvokerSerializer; }

    // CWidget
    Graphics::C2DGraphicsBase* GetGraphics() override { return background.get(); }
    // Said once per loaded skin, on the plug-in's log: a paint cannot wait for a message box.
    void OnDrawFrameStopped() override;
    GUI::IWidgetEventsTarget* GetWidgetEventsTarget() override { return static_cast<GUI::CWidgetEventsTarget*>(this); }
    GUI::IMouseTarget* GetMouseTarget() override { return static_cast<GUI::CMouseTarget*>(this); }

private:
    // The events target's and mouse target's notifications; the native widget's handler of the
    // same name stays in view.
    using GUI::CCustomWidget::OnNativeWindowChanged;
    bool OnCreated(GUI::IWindowCreateEvent& event) override;
    void OnDestroying(GUI::IEvent& event) override;
    void OnNativeWindowChanged(GUI::IEvent& event) override;
    void OnRightClick(const GUI::IMouseEvent& event) override;
    void OnLeftClick(const GUI::IMouseEvent& event) override;

    void OnRefresh();
    void FireRefresh();
    void OnSetChanged() { changedSinceCapture = true; }
    // What a restored state brings back is no change of the user's.
    void OnTrackedChange()
    {
        if (!restoringState)
            OnSetChanged();
    }
    void OnClearChanged() { changedSinceCapture = false; }
    void OnCaptureEnd();
    void ShowReport();
    void ListenToModel(bool listen);
    // A frame's time bound, as the messages name it.
    static std::string FrameTimeText(const Graphics::CDrawFrame& frame);

    CoreUtilities::CMemMessageLog log;
    std::unique_ptr<Graphics::C2DGraphicsBase> background;
    Core::TCommand<CGUISkinWindow> refreshCommand;
    Core::TCommand<CGUISkinWindow> setChangedCommand;
    Core::TCommand<CGUISkinWindow> trackedChangeCommand;
    Core::TCommand<CGUISkinWindow> clearChangedCommand;
    Core::TCommand<CGUISkinWindow> captureEndCommand;
    std::atomic<bool> changedSinceCapture;
    Core::CCharString author;
    Core::CCharString name;
    Core::CCharString comment;
    Core::CCharString languageVersion;
    Core::CCharString engineVersion;
    Core::CCharString skinFilePath;
    bool showWarnings;
    bool showInfo;
    bool reportEnabled;
    bool loaded;
    bool listening;
    bool restoringState;
    bool drawingStopSaid;
    bool ranOutOfMemory;
    Core::CEventProvider loadedEvent;
    Core::CEventProvider refreshEvent;
    Core::CEventProvider opacityChangedEvent;
    System::CThreadedTimer threadedTimer;
    System::CTimerSerializer timerSerializer;
    System::CThreadInvokerSerializer threadInvokerSerializer;
    CGUISkinData skinData;
    // Every load parses several files (the skin, its includes, before and after the plug-in's
    // objects are published): the XML platform stays initialised while the window lives rather
    // than being set up anew for each, which cost more than the parse itself.
    CXercesPlatformUse xercesUse;
    CSkinParser parser;
    CSkinUIFactory uiFactory;
    Core::CLoadAccountPtr loadAccount;
    float opacity;
    bool windowTransparent;
    Serialization::IHistoryManager* historyManager;
    Core::ICommand* menuCommand;
    CSkinModel::CState state;
    // Expires with the window: commands posted to the GUI thread check it before they run.
    std::shared_ptr<int> life;
};

}  // namespace SkinEngine
}  // namespace Quarn
