/*
 * Builds the stereo build's process group as its bundle would, so tests get real instances, each
 * with a skinned editor. The CStereoGroup constructor points per-user settings at a scratch
 * folder, registers frameworks, and reads process info from a filter prepared at 44100. It then
 * creates and initializes the group and records the effect type code of its first process type.
 * Create asks that type for an instance, which calls CreateEqualizer; the factory leaves the new
 * process in the static lastCreated, and Create returns it under the lock. Delete goes through the
 * same type and lock.
 */
#include "tests/Quarn/Audio/PluginGUI/EditorTestSupport.h"

#include <stdlib.h>

#include "HostPluginLibrary/Effects/EffectType.h"
#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Platform/Host/Engine/HostObjectRegistry.h"
#include "Platform/Host/TestHost.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/StereoFromMonoFilter.h"
#include "Quarn/Audio/Plugin/AudioPluginConfig.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "QuarnExt/RTASPlugin/RTASProcessGroup.h"
#include "tests/ScratchFolder.h"

namespace EditorTest {

namespace {

using QuarnExt::RTASPlugin::CRTASEffectProcess;
// The stereo filter is built from the mono filter type by the stereo-from-mono template.
typedef Quarn::Audio::DSP::TStereoFromMonoFilter<PluginsFilters::CTrilune> CStereoFilter;

const int32_t kRTASHoldCode = 3;
// Written only by CreateEqualizer and read back by Create right after CreateProcessInstance
// returns; being one static, it is why Create and Delete hold the group's mutex.
CRTASEffectProcess* lastCreated = nullptr;

// A function-local static is built once, on first call and with thread-safe initialisation, so the
// group and every instance get the same object.
const Quarn::DataModel::Objects::CProductInfo& Product()
{
    static const Quarn::DataModel::Objects::CProductInfo product("Druvan's Trilune 3 (Stereo)", "3.52",
                                                                  "Copyright (c) 2004-2014 Druvan Audio",
                                                                  "www.druvan-audio.example", "Druvan Audio");
    return product;
}

// What the stereo bundle's main file makes for each instance.
CProcess* CreateEqualizer(CEffectType*)
{
    const Quarn::Audio::Plugin::IAudioPluginDataPath& paths =
        Quarn::Audio::Plugin::GetPluginStaticSettings().GetDataPaths();
    // The editor's data folder comes from the module's static settings, so it follows whatever
    // data paths those settings carry.
    auto* editor = new Quarn::Audio::Plugin::CAudioPluginSkinGUI(
        Quarn::Audio::Plugin::CAudioPluginSkinGUI::DataFolderOf(paths).c_str());
    CProcess* process = CRTASEffectProcess::Create(new CStereoFilter, 50.0, editor, Product());
    lastCreated = dynamic_cast<CRTASEffectProcess*>(process);
    return process;
}

}  // namespace

void Pump(int rounds)
{
    WidgetTest::TurnRunLoop(rounds);
}

// The lambda runs once per process; later calls do nothing, so every CStereoGroup may call this.
void UseScratchUserFolder()
{
    static const bool done = [] {
        TestSupport::UseScratchConfigurationFolder("quarn-editor");
        return true;
    }();
    (void)done;
}

CStereoGroup::CStereoGroup()
{
    UseScratchUserFolder();
    Platform::RegisterStandInFrameworks();
    // A filter is initialized only so its process info can be copied into the group's description.
    CStereoFilter prepared;
    prepared.Initialize(44100.0, true);
    const Quarn::Audio::DSP::CProcessInfo info(*prepared.GetProcessInfo());
    group.reset(QuarnExt::RTASPlugin::CRTASProcessGroup::Create(FourCharCode("20d9"), CreateEqualizer, Product(), info,
                                                                1, false));
    group->SetHostCallback(&Platform::HostComponentCall);
    // On failure the group is dropped and type stays 0, so IsValid reports false.
    if (group->Initialize() != 0)
    {
        group.reset();
        return;
    }
    group->EnableProcessType(kRTASHoldCode);
    type = dynamic_cast<CEffectType*>(group->GetProcessTypes()->front())->GetEffectTypeCode();
}

CStereoGroup::~CStereoGroup()
{
    // Teardown runs in reverse of setup: instances go with the group before the host callback and
    // frameworks they may use are removed.
    group.reset();
    CProcessGroupInterface::ClearHostCallback();
    Platform::UnregisterStandInFrameworks();
}

CRTASEffectProcess* CStereoGroup::Create(int32_t& id)
{
    std::lock_guard<std::mutex> guard(lock);
    // Cleared so that a call which never reaches the factory returns null rather than an earlier
    // instance.
    lastCreated = nullptr;
    id = 0;
    if (group->FindProcessType(type)->CreateProcessInstance(&id) != 0)
        return nullptr;
    lastCreated->SetSampleRate(48000);
    return lastCreated;
}

void CStereoGroup::Delete(int32_t id)
{
    std::lock_guard<std::mutex> guard(lock);
    group->FindProcessType(type)->DeleteProcess(id);
}

Quarn::Audio::Plugin::CAudioPluginSkinGUI& CStereoGroup::EditorOf(CRTASEffectProcess& process)
{
    // The editor is the skin GUI that CreateEqualizer gave the process.
    return *dynamic_cast<Quarn::Audio::Plugin::CAudioPluginSkinGUI*>(process.GetInternals().GetEditor());
}

}  // namespace EditorTest

// The library's load entry asks the product for its group; this program makes its group itself.
CProcessGroup* CProcessGroup::CreateProcessGroup()
{
    // CStereoGroup creates its group directly, so this entry has none to give.
    return nullptr;
}
