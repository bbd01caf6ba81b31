#pragma once

// The editor headless: a data folder and a user folder, global settings, a counting undo
// history, and the scripted answers of message boxes, panels, menus and modal windows.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/AppKit/Controls.h"
#include "Platform/AppKit/Driver.h"
#include "HostPluginLibrary/Processes/ProcessGroup.h"
#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"
#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Quarn/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Quarn/Core/FilePath.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/Serialization/HistoryManager.h"
#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"

namespace EditorTest {

using namespace Quarn;
using namespace Quarn::Audio::Plugin;
using AppKitDriver::CModalRequest;

// An undo history that counts its snapshots and can be told what it can do.
class CCountingHistory : public Serialization::IHistoryManager
{
public:
    bool CanRedo() const override { return canRedo; }
    bool CanUndo() const override { return canUndo; }
    void Redo() override { ++redos; }
    void Undo() override { ++undos; }
    void Store() override { ++stores; }
    void Update() override { ++updates; }
    void Clear() override {}
    Core::IEventProvider& GetRedoStateEvent() override { return redoEvent; }
    Core::IEventProvider& GetUndoStateEvent() override { return undoEvent; }

    bool canRedo = false;
    bool canUndo = false;
    int redos = 0, undos = 0, stores = 0, updates = 0;
    Core::CEventProvider redoEvent, undoEvent;
};

// A plug-in state of one number: what preset files carry.
class CNumberState : public Serialization::ISerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("number", number); }
    bool DeSerialize(const Serialization::IReadDataStream& stream) override { return stream.ReadInt("number", number); }
    int number = 7;
};

// A listener that runs a function.
class CCommandFunction : public Core::ICommand
{
public:
    explicit CCommandFunction(std::function<void()> run) : run(std::move(run)) {}
    void Execute() override { run(); }

private:
    std::function<void()> run;
};

// The plug-in's parameters as the host adapter hands them to the editor. onRead, when set, runs
// each time a parameter is handed out.
class CParams : public IPluginParams
{
public:
    typedef DataModel::Objects::IConstParamInfo IConstParamInfo;
    typedef DataModel::TICaptureObject<float, IConstParamInfo> IParam;

    void Add(const char* name, float min, float max, const char* unit = "")
    {
        params.emplace_back(new DataModel::Objects::CCaptureParam());
        DataModel::Objects::CParamInfo& info = params.back()->GetParamInfo();
        info.SetName(name);
        info.SetUnit(unit);
        info.SetMin(min);
        info.SetMax(max);
        infos.SetSize(int(params.size()));
        infos.GetElement(int(params.size()) - 1).CopyFrom(info);
    }
    int GetCount() const override { return int(params.size()); }
    const IParam& Get(int i) const override
    {
        if (onRead)
            onRead();
        return *params[size_t(i)];
    }
    IParam& Get(int i) override
    {
        if (onRead)
            onRead();
        return *params[size_t(i)];
    }

    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
    CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, IConstParamInfo> infos;
    std::function<void()> onRead;
};

const char* const kGoodSkin = "<SKIN width=\"64\" height=\"48\" background_color=\"#203040\"></SKIN>";
const char* const kBadSkin = "<SKIN width=\"64\"";

class CEditorFixture : public WidgetTest::CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        data = folder.Path("data");
        user = folder.Path("user");
        Core::CFilePath::CreateFolder(data.c_str());
        Core::CFilePath::CreateFolder((data + "/Skins").c_str());
        Core::CFilePath::CreateFolder(user.c_str());
        paths.reset(new CAudioPluginFilePathsBase(data.c_str(), user.c_str()));
        settings.reset(new CAudioPluginDefaultSettings(*paths));
        Script();
    }
    void TearDown() override
    {
        editor.reset();
        settings.reset();
        paths.reset();
        CWindowFixture::TearDown();
    }

    std::string Write(const std::string& relative, const char* text)
    {
        const std::string path = data + "/" + relative;
        std::ofstream(path) << text;
        return path;
    }
    std::string FactorySkin() const { return data + "/Skins/default.xml"; }
    bool GlobalSettingsSaved() const { return Core::CFilePath::FileExists(paths->GetGlobalSettingsPath()); }

    void Connect()
    {
        editor.reset(new CAudioPluginSkinGUI(data.c_str()));
        editor->GetSkinWindow().SetReportEnabled(false);
        connections.defaultSettings = settings.get();
        connections.dataPaths = paths.get();
        connections.history = &history;
        connections.state = &state;
        editor->SetConnections(&connections);
    }
    // The state a host project or a preset hands the editor before it is attached.
    void ReadPresetSkin(const char* skinFile)
    {
        Serialization::CMemDataObject stream;
        stream.WriteBool("useDefault", false);
        stream.WriteString("skinFile", skinFile);
        editor->DeSerialize(stream);
    }

    // Message boxes go to the transcript as "title: text"; open panels take the next queued
    // answer ("" cancels) and one nobody expected fails the test; menus record their items and
    // take the next queued label path ("" dismisses); a window's modal run goes to onWindow.
    void Script()
    {
        AppKitDriver::SetModalResponder([this](const CModalRequest& request) -> NSInteger {
            switch (request.kind)
            {
            case CModalRequest::eAlert:
                transcript.push_back(request.messageText + ": " + request.informativeText);
                return 1000;
            case CModalRequest::eOpenPanel:
            case CModalRequest::eSavePanel:
            {
                dialogs.push_back(request.messageText);
                if (answers.empty())
                {
                    ADD_FAILURE() << "unexpected file dialog " << request.messageText;
                    return NSCancelButton;
                }
                const std::string answer = answers.front();
                answers.pop_front();
                if (answer.empty())
                    return NSCancelButton;
                AppKitDriver::SetPanelFilename(request.object, answer.c_str());
                return NSOKButton;
            }
            case CModalRequest::eMenu:
            {
                std::string snapshot;
                for (size_t i = 0; i < request.items.size(); ++i)
                {
                    id item = ObjCSend<id>(request.object, "itemAtIndex:", NSInteger(i));
                    const bool checked = ObjCSend<NSInteger>(item, "state") != 0;
                    const bool enabled = ObjCSend<BOOL>(item, "isEnabled") != NO;
                    snapshot += (i > 0 ? "|" : "") + std::string(checked ? "*" : "") + request.items[i] +
                                (enabled || request.items[i] == "-" ? "" : "(off)");
                }
                menus.push_back(snapshot);
                if (menuAnswers.empty())
                    return -1;
                const std::string label = menuAnswers.front();
                menuAnswers.pop_front();
                for (size_t i = 0; i < request.items.size(); ++i)
                    if (request.items[i] == label)
                        return NSInteger(i);
                return -1;
            }
            case CModalRequest::eWindow:
                windows.push_back(request.object);
                return onWindow ? onWindow(request.object) : NSInteger(NSRunAbortedResponse);
            default:
                return 0;
            }
        });
    }

    GraphicsTest::CTempFolder folder;
    std::string data, user;
    std::unique_ptr<CAudioPluginFilePathsBase> paths;
    std::unique_ptr<CAudioPluginDefaultSettings> settings;
    CCountingHistory history;
    CNumberState state;
    CGUIConnections connections;
    std::unique_ptr<CAudioPluginSkinGUI> editor;
    std::vector<std::string> transcript, dialogs, menus;
    std::deque<std::string> answers, menuAnswers;
    // Answers a window's modal run (the window is valid during the call); without it the run
    // is aborted.
    std::function<NSInteger(id window)> onWindow;
    std::vector<id> windows;
};

// Runs what was posted to the GUI thread (the calling thread's run loop) for a few rounds.
void Pump(int rounds = 5);

// Keeps the instances' per-user settings in a fresh folder of the process; call before the first
// instance of the process is made (the settings of the module are read once).
void UseScratchUserFolder();

// The stereo build's process group, with instances and their skinned editor made as the bundle
// makes them; instances are created and deleted through its type, as the host does, on
// whichever thread calls. The test program's data folder is the stereo bundle's (see
// Quarn/CMakeLists.txt): its default skin, models and factory presets.
class CStereoGroup
{
public:
    CStereoGroup();
    ~CStereoGroup();
    CStereoGroup(const CStereoGroup&) = delete;
    CStereoGroup& operator=(const CStereoGroup&) = delete;

    bool IsValid() const { return group != nullptr && type != 0; }
    // A new instance and its id (null when the type refused).
    QuarnExt::RTASPlugin::CRTASEffectProcess* Create(int32_t& id);
    void Delete(int32_t id);

    static Quarn::Audio::Plugin::CAudioPluginSkinGUI& EditorOf(QuarnExt::RTASPlugin::CRTASEffectProcess& process);

private:
    std::unique_ptr<CProcessGroup> group;
    uint32_t type = 0;
    std::mutex lock;  // the creator callback hands its process over through a static
};

}  // namespace EditorTest
