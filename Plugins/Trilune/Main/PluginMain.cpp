// The plug-in's main file, compiled once per bundle: TRILUNE_STEREO selects the stereo build,
// otherwise the mono one. It names the product, makes the DSP object and the instances, and
// gives the host library its process group.

#include <memory>

#include "HostPluginLibrary/Effects/EffectType.h"
#include "HostPluginLibrary/Processes/ProcessGroup.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/RegisterObjects.h"
#include "Quarn/Audio/DSP/StereoFromMonoFilter.h"
#include "Quarn/Audio/Plugin/AudioPluginConfig.h"
#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"
#include "Quarn/Audio/Plugin/MIDICCSetting.h"
#include "Quarn/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Quarn/Audio/Plugin/PluginGUI.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "Quarn/Math/RegisterObjects.h"
#include "Quarn/Runtime/ObjectFactory.h"
#include "Quarn/Runtime/RegisterObjects.h"
#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"
#include "QuarnExt/RTASPlugin/RTASProcessGroup.h"

namespace {

#if defined(TRILUNE_STEREO)
const char* const kProductName = "Druvan's Trilune 3 (Stereo)";
const uint32_t kPluginId = FourCharCode("20d9");
typedef Quarn::Audio::DSP::TStereoFromMonoFilter<PluginsFilters::CTrilune> CPluginFilter;
#else
const char* const kProductName = "Druvan's Trilune 3 (Mono)";
const uint32_t kPluginId = FourCharCode("9rne");
typedef PluginsFilters::CTrilune CPluginFilter;
#endif

const char* const kVersion = "3.52";
const char* const kCopyright = "Copyright (c) 2004-2014 Druvan Audio";
const char* const kWebAddress = "www.druvan-audio.example";
const char* const kMaker = "Druvan Audio";
const double kDefaultOutputRefreshRate = 50.0;
const int32_t kProductNumber = 1;

}  // namespace

const Quarn::DataModel::Objects::CProductInfo& GetPluginProductInfo()
{
    // Made at the first call, from an entry that answers the host when memory runs out: made as
    // the bundle loads, a shortage would be thrown out of the system's loader, which it leaves
    // locked for the rest of the process.
    static const Quarn::DataModel::Objects::CProductInfo productInfo(kProductName, kVersion, kCopyright, kWebAddress,
                                                                     kMaker);
    return productInfo;
}

uint32_t GetPluginId()
{
    return kPluginId;
}

bool HasExtraMonoType()
{
    return false;
}

double GetDefaultOutputRefreshRate()
{
    return kDefaultOutputRefreshRate;
}

Quarn::Audio::DSP::IFilter* CreateFilter()
{
    return new CPluginFilter;
}

// The skinned editor, over the data folder of this bundle; the caller owns it.
Quarn::Audio::Plugin::IPluginGUI* CreateEditor()
{
    const Quarn::Audio::Plugin::IAudioPluginDataPath& paths =
        Quarn::Audio::Plugin::GetPluginStaticSettings().GetDataPaths();
    return new Quarn::Audio::Plugin::CAudioPluginSkinGUI(
        Quarn::Audio::Plugin::CAudioPluginSkinGUI::DataFolderOf(paths).c_str());
}

CProcess* CreateEffect(CEffectType* /*type*/)
{
    // Ours until the instance has them: an editor that cannot be made takes the DSP object with it.
    std::unique_ptr<Quarn::Audio::DSP::IFilter> filter(CreateFilter());
    std::unique_ptr<Quarn::Audio::Plugin::IPluginGUI> editor(CreateEditor());
    return QuarnExt::RTASPlugin::CRTASEffectProcess::Create(filter.release(), GetDefaultOutputRefreshRate(),
                                                            editor.release(), GetPluginProductInfo());
}

const Quarn::Audio::DSP::CProcessInfo& GetStaticProcessInfo()
{
    // Taken once from an object prepared as every instance is; later calls make one too.
    std::unique_ptr<Quarn::Audio::DSP::IFilter> filter(CreateFilter());
    filter->Initialize(44100.0, true);
    static const Quarn::Audio::DSP::CProcessInfo info =
        filter->GetProcessInfo() != nullptr ? Quarn::Audio::DSP::CProcessInfo(*filter->GetProcessInfo())
                                            : Quarn::Audio::DSP::CProcessInfo(0, 0);
    return info;
}

CProcessGroup* CProcessGroup::CreateProcessGroup()
{
    // The run-time classes of the framework, registered before any instance reads its state.
    Quarn::Runtime::CObjectsFactory& registry = Quarn::Runtime::CObjectsFactory::Instance();
    Quarn::Runtime::RegisterObjects(registry);
    Quarn::Math::RegisterObjects(registry);
    Quarn::Audio::DSP::RegisterObjects(registry);
    Quarn::Audio::Plugin::RegisterObjects(registry);

    static const Quarn::Audio::DSP::CProcessInfo* processInfo = &GetStaticProcessInfo();
    return QuarnExt::RTASPlugin::CRTASProcessGroup::Create(GetPluginId(), CreateEffect, GetPluginProductInfo(),
                                                           *processInfo, kProductNumber, HasExtraMonoType());
}
