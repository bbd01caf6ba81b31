#pragma once

#include <cstdint>
#include <memory>

#include "HostPluginLibrary/EffectMIDINode.h"
#include "HostPluginLibrary/EffectProcess.h"
#include "Quarn/Audio/DSP/AudioStream.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Audio/Plugin/AudioPluginInternals.h"
#include "QuarnExt/RTASPlugin/RTASParamAdapter.h"

namespace QuarnExt {
namespace RTASPlugin {

// One plug-in instance as the host sees it: the framework's plug-in core around the product's
// DSP object, its parameters published as host controls (1 the bypass, then the inputs, then the
// outputs as "OUT:..."), and a MIDI input node (and an output node when there are outputs).
class CRTASEffectProcess : public CEffectProcessMIDI, public CEffectProcessRTAS, private IHostControls
{
public:
    // Prepares the DSP object at 44100 Hz, then builds the instance around it; the instance owns
    // the DSP object and the editor (which may be null) from then on.
    static CProcess* Create(Quarn::Audio::DSP::IFilter* filter, double defaultRefreshRate,
                            Quarn::Audio::Plugin::IPluginGUI* editor,
                            const Quarn::DataModel::Objects::IConstProductInfo& product);

    CRTASEffectProcess(Quarn::Audio::DSP::IFilter* filter, double defaultRefreshRate,
                       Quarn::Audio::Plugin::IPluginGUI* editor,
                       const Quarn::DataModel::Objects::IConstProductInfo& product);
    ~CRTASEffectProcess() override;

    void Initialize() override;
    void CreateControls() override;
    int32_t SetControlValue(int32_t control, int32_t value) override;
    int32_t SetSampleRate(int32_t rate) override;
    int32_t GetLatency(int32_t* out) override;
    int32_t Render(float** inputs, float** outputs, int32_t sampleCount) override;

    Quarn::Audio::Plugin::CAudioPluginInternals& GetInternals() { return internals; }
    CRTASParamsAdapter& GetInputAdapters() { return inputAdapters; }
    CConstRTASParamsAdapter& GetOutputAdapters() { return outputAdapters; }

private:
    void PostHostControl(int32_t control, int32_t value) override { PostControlValue(control, value); }
    void ShowHostControl(int32_t control, int32_t value) override { SetControlValue(control, value); }
    void TouchHostControl(int32_t control) override { TouchControl(control); }
    void ReleaseHostControl(int32_t control) override { ReleaseControl(control); }
    void UpdateOutputControls();
    int GetDSPInputParamCount() const { return inputAdapters.GetCount() - 1; }

    static constexpr int kMIDIEvents = 1024;  // 16-byte records

    Quarn::Audio::Plugin::CAudioPluginInternals internals;
    CRTASParamsAdapter inputAdapters;
    CConstRTASParamsAdapter outputAdapters;
    std::unique_ptr<Quarn::Audio::DSP::CAudioStream[]> inputStreams;
    std::unique_ptr<Quarn::Audio::DSP::CAudioStream[]> outputStreams;
    int inputChannels;
    int outputChannels;
    Quarn::Audio::DSP::CDynamicParamsVariations ramps;
    Quarn::Audio::DSP::CParamsValues values;
    bool sendValues;
    float zeroSample;
    float dummySample;
    std::unique_ptr<CEffectMIDIOtherBufferedNode> midiInputNode;
    std::unique_ptr<CEffectMIDIRTASBufferedOutputNode> midiOutputNode;
    bool midiOpen;
    unsigned char midiEvents[kMIDIEvents * 16];
};

}  // namespace RTASPlugin
}  // namespace QuarnExt
