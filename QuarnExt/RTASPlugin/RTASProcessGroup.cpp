/*
 * Describes the plug-in to the host library. The constructor registers the manufacturer and the
 * product names built from the product description. CreateEffectTypes registers one effect type
 * with the stem codes of the process's input and output channel counts, plus a second, mono type
 * when extraMonoType is set. Each type gets the same name, category, capabilities and
 * process-creating callback through SetUpEffectType, and its own code from GetEffectTypeCode.
 */
#include "QuarnExt/RTASPlugin/RTASProcessGroup.h"

#include <memory>

#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"
#include "QuarnExt/RTASPlugin/ProductNames.h"

namespace QuarnExt {
namespace RTASPlugin {

// The two names are one string, split by the newline, and are passed together with
// kManufacturerID.
const char* const CRTASProcessGroup::kManufacturerNames = "Druvan Audio\nZLT";

namespace {

// Category and capabilities of the host protocol that every type of this plug-in declares.
const int32_t kCategoryCode = 6;
const int32_t kCapabilities[] = {8, 48, 55, 60};

}  // namespace

CProcessGroup* CRTASProcessGroup::Create(uint32_t pluginId, EffectProcessCreator createProcess,
                                         const Quarn::DataModel::Objects::IConstProductInfo& product,
                                         const Quarn::Audio::DSP::IProcessInfo& processInfo, int32_t productId,
                                         bool extraMonoType)
{
    CRTASProcessGroup* group = new CRTASProcessGroup(pluginId, createProcess, product, processInfo, productId);
    // The constructor takes no such argument, so the flag is set here; CreateEffectTypes reads it,
    // so it must be set before that is called.
    group->extraMonoType = extraMonoType;
    return group;
}

CRTASProcessGroup::CRTASProcessGroup(uint32_t pluginId_, EffectProcessCreator createProcess_,
                                     const Quarn::DataModel::Objects::IConstProductInfo& product,
                                     const Quarn::Audio::DSP::IProcessInfo& processInfo_, int32_t productId)
    : createProcess(createProcess_),
      pluginId(pluginId_),
      productInfo(product),
      processInfo(processInfo_),
      extraMonoType(false)
{
    SetManufacturer(kManufacturerNames, kManufacturerID);
    SetProductNames(BuildProductNames(productInfo).GetCString(), productId);
}

int32_t CRTASProcessGroup::GetStemCode(unsigned channels)
{
    static const int32_t codes[] = {0, 1, 2, 3, 5, 6, 8, 10};
    // channels - 1 is read only after the range check, so 0 channels, which would wrap the
    // unsigned index, gives 255, as 9 or more does.
    return channels >= 1 && channels <= 8 ? codes[channels - 1] : 255;
}

void CRTASProcessGroup::SetUpEffectType(CEffectType* type)
{
    if (type == nullptr)
        return;
    type->SetName(BuildProductNames(productInfo).GetCString());
    type->SetCategoryCode(kCategoryCode);
    for (int32_t code : kCapabilities)
        type->AddCapability(code);
    type->SetCreateProcessCallback(createProcess);
}

void CRTASProcessGroup::CreateEffectTypes()
{
    unsigned inputs = 0;
    unsigned outputs = 0;
    Quarn::Audio::Plugin::GetProcessChannelCounts(processInfo, inputs, outputs);

    // A type the library refuses (a stem code outside its table throws) is not kept.
    std::unique_ptr<CEffectTypeRTAS> type(new CEffectTypeRTAS(GetEffectTypeCode(pluginId, 0), pluginId, 0));
    SetUpEffectType(type.get());
    type->SetStemFormats(GetStemCode(inputs), GetStemCode(outputs), 0);
    AddEffectType(type.release());

    // Example: a stereo build with the flag set gets type pluginId with stems 1/1 and type
    // pluginId + 1 with stems 0/0; a mono build gets only the first type, which is already mono.
    if (extraMonoType && !(inputs == 1 && outputs == 1))
    {
        std::unique_ptr<CEffectTypeRTAS> mono(new CEffectTypeRTAS(GetEffectTypeCode(pluginId, 1), pluginId, 0));
        SetUpEffectType(mono.get());
        mono->SetStemFormats(0, 0, 0);
        AddEffectType(mono.release());
    }
}

}  // namespace RTASPlugin
}  // namespace QuarnExt
