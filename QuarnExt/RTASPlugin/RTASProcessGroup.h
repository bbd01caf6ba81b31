#pragma once

#include <cstdint>

#include "HostPluginLibrary/Effects/EffectGroup.h"
#include "HostPluginLibrary/Effects/EffectType.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/DataModel/ProductInfo.h"

namespace QuarnExt {
namespace RTASPlugin {

// The bundle's process group: tells the host who made the plug-in, what it is called at the
// host's three widths, which channel layout it offers and how an instance is made.
class CRTASProcessGroup : public CEffectGroupMIDI
{
public:
    // The manufacturer record handed to the host.
    static const char* const kManufacturerNames;  // "Druvan Audio\nZLT"
    static constexpr uint32_t kManufacturerID = FourCharCode("dvrn");

    // A new group (the host library owns it from then on).
    static CProcessGroup* Create(uint32_t pluginId, EffectProcessCreator createProcess,
                                 const Quarn::DataModel::Objects::IConstProductInfo& product,
                                 const Quarn::Audio::DSP::IProcessInfo& processInfo, int32_t productId,
                                 bool extraMonoType);

    CRTASProcessGroup(uint32_t pluginId, EffectProcessCreator createProcess,
                      const Quarn::DataModel::Objects::IConstProductInfo& product,
                      const Quarn::Audio::DSP::IProcessInfo& processInfo, int32_t productId);

    int32_t Initialize() override { return CDSPProcessGroup::Initialize(); }
    // One real-time type for the build's channel layout (and, when asked for, a mono one).
    void CreateEffectTypes() override;

    // The host finds a type by its code, and a chunk names it: each type of each bundle gets its
    // own, the plug-in's id counted up by the type's index.
    static uint32_t GetEffectTypeCode(uint32_t pluginId, int typeIndex) { return pluginId + uint32_t(typeIndex); }
    // The host's stem code of a channel count: 1 -> 0, 2 -> 1, ... 8 -> 10, others 255.
    static int32_t GetStemCode(unsigned channels);

    void SetExtraMonoType(bool extra) { extraMonoType = extra; }

private:
    void SetUpEffectType(CEffectType* type);

    EffectProcessCreator createProcess;
    uint32_t pluginId;
    Quarn::DataModel::Objects::CProductInfo productInfo;
    Quarn::Audio::DSP::CProcessInfo processInfo;
    bool extraMonoType;
};

}  // namespace RTASPlugin
}  // namespace QuarnExt
