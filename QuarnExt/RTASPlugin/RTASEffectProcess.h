#pragma once

#include <cstdint>
#include <memory>

#include "HostPluginLibrary/Effects/EffectMIDINode.h"
#include "HostPluginLibrary/Effects/EffectProcess.h"
#include "Quarn/Audio/DSP/AudioStream.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Audio/Plugin/AudioPluginInternals.h"
#include "Quarn/Audio/Plugin/MIDICCMessage.h"
#include "Quarn/Core/CharString.h"
#include "QuarnExt/RTASPlugin/RTASParamAdapter.h"
#include "QuarnExt/RTASPlugin/RTASPluginViewHelper.h"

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

    // The editor's view: a view of the library that draws nothing, the editor's size, and the
    // host's port, in which the view helper opens the editor (a product without an editor has
    // no helper and answers as the library does).
    CPlugInView* CreateView() override;
    int32_t GetViewRect(Rect* out) override;
    int32_t SetViewPort(GrafPtr port) override;
    CRTASPluginViewHelper* GetViewHelper() const { return viewHelper.get(); }
    // The id under which the host addresses the process (its name in the control data service;
    // 0 while that service is not active).
    int32_t GetHostID() const { return GetTokenService().GetProcessNameID(); }

    // The chunk kinds: the plug-in state 'dvrn' here, every other id through the library. The
    // library's GetChunk and SetChunk are FillChunk and ApplyChunk.
    int32_t GetChunkSize(uint32_t id, int32_t* size) override;
    int32_t GetChunk(uint32_t id, SFicPlugInChunk* chunk) override { return FillChunk(id, chunk); }
    int32_t SetChunk(uint32_t id, SFicPlugInChunk* chunk) override { return ApplyChunk(id, chunk); }
    int32_t CompareChunk(SFicPlugInChunk* chunk, uint8_t* equal) override;
    // Writes at most the size the last GetChunkSize of the id announced (the host allocated that
    // much): the current state when it still fits, else the text that size was announced for.
    // Without an announcement nothing is written and the answer is kStateChunkRefused.
    int32_t FillChunk(uint32_t id, SFicPlugInChunk* chunk);
    // A damaged state chunk (size below 57 or beyond the record, no NUL inside, text that is not
    // XML or beyond the XML data object's limits, XML that is no state of this plug-in) changes
    // nothing and answers kStateChunkRefused; the library's part runs for every id.
    int32_t ApplyChunk(uint32_t id, SFicPlugInChunk* chunk);
    // The state chunk in a buffer of length bytes, whatever its size field claims.
    int32_t ApplyStateChunk(const void* bytes, size_t length);
    // Whether the state chunk in the buffer holds the current state, byte for byte.
    bool CompareStateChunk(const void* bytes, size_t length);

    static constexpr uint32_t kStateChunkID = 0x6476726E;  // 'dvrn'
    static constexpr int32_t kStateChunkRefused = -7157;
    // The header and the NUL after the text.
    static constexpr int32_t kStateChunkOverhead = kChunkHeaderSize + 1;

    Quarn::Audio::Plugin::CAudioPluginInternals& GetInternals() { return internals; }
    CRTASParamsAdapter& GetInputAdapters() { return inputAdapters; }
    CConstRTASParamsAdapter& GetOutputAdapters() { return outputAdapters; }

private:
    void PostHostControl(int32_t control, int32_t value) override { PostControlValue(control, value); }
    void ShowHostControl(int32_t control, int32_t value) override { SetControlValue(control, value); }
    void TouchHostControl(int32_t control) override { TouchControl(control); }
    void ReleaseHostControl(int32_t control) override { ReleaseControl(control); }
    void UpdateOutputControls();
    // The block's Control Changes from the input node onto the mapped input parameters.
    void ProcessMIDIInput(int32_t sampleCount);
    // Output parameter j as a Control Change through the output node, when its setting says so.
    void SendMIDIOutput(int j, float value);
    // The block's parameter sets from the values that moved since the last block: a change ramps
    // across the block, a ramp of the last block ends, and nothing is sent for a block where
    // nothing moved. Before the first block with samples every change is taken at once.
    void PrepareRamps(int32_t sampleCount);
    // Starts over with the values the DSP object holds: the next block with samples takes what
    // was given before it at once (after the instance was prepared or its rate changed).
    void RestartRamps();
    // Points input stream k at a copy of the host's channel with every NaN or infinity made 0,
    // so that the DSP object's filter states never take one in.
    void SanitiseInput(int k, const float* samples, int32_t sampleCount);
    // The state document's text; false when the internals could not write it.
    bool BuildStateText(Quarn::Core::CCharString& text) const;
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
    // The values the DSP object has reached (or reaches at the end of the ramps under way).
    Quarn::Audio::DSP::CParamsValues values;
    // Each DSP parameter's range from its description, read once: the descriptions never change.
    struct SRange
    {
        float low;
        float high;
    };
    std::unique_ptr<SRange[]> ranges;
    // The DSP parameters that ramp in the current block, to be ended in the next.
    std::unique_ptr<int[]> rampedParams;
    int rampedCount;
    bool sendValues;  // the next block sends the whole values, once
    bool firstBlock;  // no block with samples since the instance was prepared or its rate changed
    float zeroSample;
    float dummySample;
    std::unique_ptr<CEffectMIDIOtherBufferedNode> midiInputNode;
    // The buffer size the host last asked the input node for: a size the node cannot take (more
    // than its buffer holds, or refused) is asked for once, not again in every block.
    int32_t hostMIDIBufferSize = INT32_MIN;
    std::unique_ptr<CEffectMIDIRTASBufferedOutputNode> midiOutputNode;
    bool midiOpen;
    unsigned char midiEvents[kMIDIEvents * 16];
    Quarn::Audio::Plugin::CMIDICCMessage receivedMessage;  // the block's last CC, before it is published
    std::unique_ptr<float[]> cleanInputs;  // inputChannels rows of cleanCapacity samples
    int32_t cleanCapacity;
    // The text the last GetChunkSize of the state chunk announced, and that size (0: none).
    Quarn::Core::CCharString announcedStateText;
    int32_t announcedStateSize;
    std::unique_ptr<CRTASPluginViewHelper> viewHelper;  // null without an editor
};

}  // namespace RTASPlugin
}  // namespace QuarnExt
