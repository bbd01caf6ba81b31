// A pass-through stereo effect on the library's effect layers: a bypass and a gain control
// (steps 0 to 20, tenths of unity), a MIDI connection, and the library's chunks. The test host
// renders audio through it, sets its controls and saves and restores its chunks.

#include "HostPluginLibrary/Effects/EffectGroup.h"
#include "HostPluginLibrary/Effects/EffectProcess.h"
#include "HostPluginLibrary/Effects/EffectType.h"
#include "HostPluginLibrary/EntryPoints/EntryPoints.h"

namespace {

const uint32_t kBypassID = FourCharCode("bypa");
const uint32_t kGainID = FourCharCode("gain");

class CPassThroughProcess : public CEffectProcessMIDI, public CEffectProcessRTAS
{
public:
    ~CPassThroughProcess() override { CloseMIDIConnection(); }

    void CreateControls() override
    {
        AddControl(new CPluginControl_OnOff(kBypassID, "Master Bypass\nBypass", 0, true));
        AddControl(new CPluginControl_Discrete(kGainID, "Gain", 0, 20, 10, true));
        SetBypassControlIndex(1);
        OpenMIDIConnection();
    }

    int32_t Render(float** inputs, float** outputs, int32_t sampleCount) override
    {
        const auto* gain = static_cast<const CPluginControl_Discrete*>(GetControl(2));
        float factor = IsBypassed() ? 1.0f : static_cast<float>(gain->GetStep()) / 10.0f;
        int16_t channels = 0;
        GetNumOutputs(&channels);
        for (int16_t c = 0; c < channels; ++c)
        {
            for (int32_t i = 0; i < sampleCount; ++i)
            {
                outputs[c][i] = inputs[c][i] * factor;
            }
        }
        return 0;
    }
};

CProcess* CreatePassThrough(CEffectType*)
{
    return new CPassThroughProcess();
}

class CPassThroughGroup : public CEffectGroupMIDI
{
public:
    CPassThroughGroup()
    {
        SetManufacturer("Druvan Audio\nZLT", FourCharCode("dvrn"));
        SetProductNames("Pass Through\nPass", 257);
    }

    void CreateEffectTypes() override
    {
        auto* type = new CEffectTypeRTAS(FourCharCode("PTst"), FourCharCode("PTru"), 0);
        type->SetName("Pass Through Stereo\nStereo");
        type->SetCategoryCode(6);
        type->SetCreateProcessCallback(&CreatePassThrough);
        type->SetStemFormats(1, 1, 0);
        AddEffectType(type);
    }
};

}  // namespace

CProcessGroup* CProcessGroup::CreateProcessGroup()
{
    return new CPassThroughGroup();
}
