#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"

#include <atomic>
#include <new>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <algorithm>
#if defined(__x86_64__) || defined(__i386__)
#include <smmintrin.h>
#endif

#include "HostPluginLibrary/Processes/PluginControl.h"
#include "Quarn/System/TimerTick.h"
#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/Audio/DSP/ProcessContext.h"
#include "Quarn/Audio/Plugin/MIDICCSetting.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "QuarnExt/RTASPlugin/RTASPluginControl.h"
#include "QuarnExt/RTASPlugin/RTASPluginView.h"

namespace QuarnExt {
namespace RTASPlugin {

using Quarn::Audio::DSP::CAudioStream;
using Quarn::Audio::Plugin::CAudioPluginInternalsBase;

namespace {

const uint32_t kBypassControlID = FourCharCode("bypa");
const char* const kBypassControlNames = "Bypass\nByp";
const char* const kStateChunkName = "Druvan Audio Plugin State";
const int32_t kAllChannels = 0xFFFF;
const size_t kMIDIEventSize = 16;
const int32_t kOutputNodeCapacity = 8192;

// Above this magnitude a sample is not silence: the largest float not above 1e-10.
float SilenceLimit()
{
    const float limit = float(1e-10);
    return double(limit) > 1e-10 ? std::nextafter(limit, 0.0f) : limit;
}
const float kSilenceLimit = SilenceLimit();

int32_t Bits(float value)
{
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
const int32_t kSilenceLimitBits = Bits(kSilenceLimit);
const int32_t kInfinityBits = Bits(std::numeric_limits<float>::infinity());

struct SInputScan
{
    bool silent;  // no sample above the silence limit (a NaN is not above it, an infinity is)
    bool finite;  // no NaN or infinity
};

// Sample by sample, for what the wide pass leaves.
void ScanSamples(const float* samples, int32_t n, bool& loud, bool& bad)
{
    for (int32_t s = 0; s < n; ++s)
    {
        const float a = std::fabs(samples[s]);
        loud = loud || a > kSilenceLimit;
        bad = bad || !(a <= std::numeric_limits<float>::max());
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The magnitudes' bit patterns order as the magnitudes do, and a NaN's lies above every other:
// their maximum alone tells whether all samples are finite and, when they are, whether all are
// silent. Only a block with a NaN or an infinity needs a second look, sample by sample. The
// maximum of four whole numbers at once needs SSE4.1, which the caller checks; the bundles still
// run on processors without it.
__attribute__((target("sse4.1"))) SInputScan ScanInputWide(const float* samples, int32_t n)
{
    const __m128i magnitude = _mm_set1_epi32(0x7FFFFFFF);
    __m128i high0 = _mm_setzero_si128();
    __m128i high1 = _mm_setzero_si128();
    int32_t s = 0;
    for (; s + 8 <= n; s += 8)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + s + 4));
        high0 = _mm_max_epi32(high0, _mm_and_si128(a, magnitude));
        high1 = _mm_max_epi32(high1, _mm_and_si128(b, magnitude));
    }
    __m128i high = _mm_max_epi32(high0, high1);
    high = _mm_max_epi32(high, _mm_shuffle_epi32(high, _MM_SHUFFLE(1, 0, 3, 2)));
    high = _mm_max_epi32(high, _mm_shuffle_epi32(high, _MM_SHUFFLE(2, 3, 0, 1)));
    const int32_t highest = _mm_cvtsi128_si32(high);
    bool loud = false;
    bool bad = false;
    if (highest >= kInfinityBits)
        ScanSamples(samples, s, loud, bad);
    else
        loud = highest > kSilenceLimitBits;
    ScanSamples(samples + s, n - s, loud, bad);
    return SInputScan{!loud, !bad};
}

bool CanScanWide()
{
    // May run before the run-time library has looked at the processor.
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1");
}
const bool kWideScan = CanScanWide();
#endif

SInputScan ScanInput(const float* samples, int32_t n)
{
#if defined(__x86_64__) || defined(__i386__)
    if (kWideScan)
        return ScanInputWide(samples, n);
#endif
    bool loud = false;
    bool bad = false;
    ScanSamples(samples, n, loud, bad);
    return SInputScan{!loud, !bad};
}

}  // namespace

CProcess* CRTASEffectProcess::Create(Quarn::Audio::DSP::IFilter* filter, double defaultRefreshRate,
                                     Quarn::Audio::Plugin::IPluginGUI* editor,
                                     const Quarn::DataModel::Objects::IConstProductInfo& product)
{
    // Both are ours from the call: a preparation that runs out of memory deletes them.
    std::unique_ptr<Quarn::Audio::DSP::IFilter> ownedFilter(filter);
    std::unique_ptr<Quarn::Audio::Plugin::IPluginGUI> ownedEditor(editor);
    filter->Initialize(44100.0, true);
    // The process's memory is allocated before the arguments are taken (C++17), so a failed
    // allocation leaves both ours; from its construction on, its internals own them.
    return new CRTASEffectProcess(ownedFilter.release(), defaultRefreshRate, ownedEditor.release(), product);
}

CRTASEffectProcess::CRTASEffectProcess(Quarn::Audio::DSP::IFilter* filter, double defaultRefreshRate,
                                       Quarn::Audio::Plugin::IPluginGUI* editor,
                                       const Quarn::DataModel::Objects::IConstProductInfo& product)
    : internals(filter, defaultRefreshRate, editor, &product),
      inputChannels(filter->GetProcessInfo() != nullptr ? filter->GetProcessInfo()->GetInputInfos().GetCount() : 0),
      outputChannels(filter->GetProcessInfo() != nullptr ? filter->GetProcessInfo()->GetOutputInfos().GetCount() : 0),
      ramps(2, filter->GetInputParamInfos().GetCount()),
      values(filter->GetInputParamInfos().GetCount()),
      rampedCount(0),
      sendValues(true),
      firstBlock(true),
      zeroSample(0.0f),
      dummySample(0.0f),
      midiOpen(false),
      midiEvents(),
      cleanCapacity(0),
      announcedStateSize(0)
{
    AddChunkType(kStateChunkID, kStateChunkName, 0);
    if (inputChannels > 0)
        inputStreams.reset(new CAudioStream[size_t(inputChannels)]);
    if (outputChannels > 0)
        outputStreams.reset(new CAudioStream[size_t(outputChannels)]);
    inputAdapters.SetUp(this, internals.GetInputParamInfos(), 1);
    outputAdapters.SetUp(this, internals.GetOutputParamInfos(), inputAdapters.GetCount() + 1);
    const int count = values.GetCount();
    ranges.reset(new SRange[size_t(count > 0 ? count : 1)]);
    rampedParams.reset(new int[size_t(count > 0 ? count : 1)]);
    for (int i = 0; i < count; ++i)
    {
        const auto& info = filter->GetInputParamInfos().Get(i);
        ranges[i] = SRange{info.GetMin(), info.GetMax()};
    }
    internals.ConnectGUI(&inputAdapters, &outputAdapters);
    if (internals.GetEditor() != nullptr)
        viewHelper.reset(new CRTASPluginViewHelper(internals.GetEditor(), this));
}

CRTASEffectProcess::~CRTASEffectProcess()
{
    if (midiOpen)
        CloseMIDIConnectionIfOpen();
    internals.DisconnectGUI();
    inputStreams.reset();
    outputStreams.reset();
    // Nodes of a connection that would not close stay, as the host may still reach them.
    if (IsMIDIConnected())
    {
        KeepMIDINodeForHost(std::move(midiInputNode));
        KeepMIDINodeForHost(std::move(midiOutputNode));
    }
    viewHelper.reset();
}

CPlugInView* CRTASEffectProcess::CreateView()
{
    return new CRTASPluginView();
}

int32_t CRTASEffectProcess::GetViewRect(Rect* out)
{
    if (viewHelper && out != nullptr)
    {
        viewHelper->GetViewRect(out);
        return 0;
    }
    return CProcess::GetViewRect(out);
}

int32_t CRTASEffectProcess::SetViewPort(GrafPtr port)
{
    const int32_t result = CProcess::SetViewPort(port);
    if (viewHelper)
        viewHelper->SetViewPort(port);
    return result;
}

void CRTASEffectProcess::Initialize()
{
    CEffectProcessRTAS::Initialize();
    for (int i = 0; i < inputAdapters.GetCount(); ++i)
        inputAdapters.Get(i).SetValue(inputAdapters.Get(i).GetInfo().GetDefault());
    for (int i = 0; i < outputAdapters.GetCount(); ++i)
        outputAdapters.Get(i).SetValue(outputAdapters.Get(i).GetInfo().GetDefault());
    internals.SetSampleRate(double(GetSampleRate()), true);
    // The first publication sizes the editor's copies; here, rather than on the audio thread.
    internals.PublishOutputData();
    for (int i = 0; i < GetDSPInputParamCount() && i < values.GetCount(); ++i)
        values.SetValue(i, inputAdapters.Get(i + 1).GetValue());
    RestartRamps();
}

void CRTASEffectProcess::RestartRamps()
{
    // The sets keep their memory when the count drops, so both stay reachable from here on.
    ramps.SetCount(2);
    Quarn::Audio::DSP::CDynamicParamsValues& start = ramps.Get(0);
    Quarn::Audio::DSP::CDynamicParamsValues& step = ramps.Get(1);
    for (int i = 0; i < values.GetCount(); ++i)
    {
        start.SetValue(i, values.GetValue(i));
        step.SetValue(i, 0.0f);
    }
    ramps.SetCount(0);
    rampedCount = 0;
    sendValues = true;
    firstBlock = true;
}

void CRTASEffectProcess::CreateControls()
{
    AddControl(new CPluginControl_OnOff(kBypassControlID, kBypassControlNames, 0, true));
    SetBypassControlIndex(1);
    const int inputs = inputAdapters.GetCount();
    for (int k = 1; k < inputs; ++k)
        AddControl(new CRTASPluginControl(&inputAdapters.Get(k).GetInfo(), k + 1, false));
    for (int j = 0; j < outputAdapters.GetCount(); ++j)
        AddControl(new CRTASPluginControl(&outputAdapters.Get(j).GetInfo(), inputs + 1 + j, true));

    if (OpenMIDIConnection() == 0)
    {
        midiOpen = true;
        const char* productName = internals.GetProductInfo()->GetName();
        const std::string name = productName != nullptr ? productName : "";
        // The node may write only as many events as the buffer holds.
        // Registered for as many events as midiEvents holds, so that the host never writes past it.
        midiInputNode.reset(new CEffectMIDIOtherBufferedNode(&GetMIDIConnection(), kMIDIEvents, 0, name.c_str(),
                                                             midiEvents));
        if (midiInputNode->Connect(kAllChannels, 1) != 0)
            midiInputNode.reset();
        if (outputAdapters.GetCount() > 0)
        {
            midiOutputNode.reset(
                new CEffectMIDIRTASBufferedOutputNode(&GetMIDIConnection(), (name + " Out").c_str(), kOutputNodeCapacity));
            if (midiOutputNode->Connect(kAllChannels) != 0)
                midiOutputNode.reset();
        }
    }
}

int32_t CRTASEffectProcess::SetControlValue(int32_t control, int32_t value)
{
    const int32_t inputs = inputAdapters.GetCount();
    if (control >= 1 && control <= inputs)
        inputAdapters.GetElement(control - 1).SetHostValue(value);
    else if (control > inputs && control - inputs <= outputAdapters.GetCount())
        outputAdapters.GetElement(control - inputs - 1).SetHostValue(value);
    return CEffectProcessRTAS::SetControlValue(control, value);
}

int32_t CRTASEffectProcess::SetSampleRate(int32_t rate)
{
    const int32_t previous = GetSampleRate();
    const int32_t result = CProcess::SetSampleRate(rate);
    if (rate != previous)
    {
        // Nothing of the old rate carries over (every filter memory starts anew), so the DSP
        // object starts over as after a reset and is given the current values again with the next
        // block: what is given before that block is heard there at once, without fades.
        internals.SetSampleRate(double(rate), true);
        RestartRamps();
    }
    return result;
}

int32_t CRTASEffectProcess::GetLatency(int32_t* out)
{
    if (out != nullptr)
        *out = int32_t(internals.GetFilter()->GetLatency());
    return 0;
}

void CRTASEffectProcess::ProcessMIDIInput(int32_t n)
{
    if (!midiInputNode)
        return;
    // The host may have changed the node's channels or its buffer since the last block: the node
    // takes them on before this block's events are read, so that they come by the new ones.
    if (const SHostMIDIInputRecord* host = midiInputNode->GetHostRecord())
    {
        if (host->fChannelMask != midiInputNode->GetChannelMask())
            midiInputNode->SetChannelMask(host->fChannelMask);
        if (host->fBufferSize != midiInputNode->GetBufferSize() && host->fBufferSize != hostMIDIBufferSize)
        {
            hostMIDIBufferSize = host->fBufferSize;
            midiInputNode->SetBufferSize(host->fBufferSize);
        }
    }
    if (midiInputNode->ReadEvents(0, n) != 0)
        return;
    int32_t count = midiInputNode->GetEventCount();
    count = count < 0 ? 0 : (count > kMIDIEvents ? kMIDIEvents : count);
    const auto& settings = internals.GetMIDIController().GetInputCCList();
    const int settingCount = std::min(settings.GetCount(), inputAdapters.GetCount());
    bool received = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const unsigned char* event = midiEvents + kMIDIEventSize * size_t(i);
        if ((event[8] & 0xF0) != 0xB0)
            continue;
        const int channel = (event[8] & 0x0F) + 1;
        const int number = event[9] & 0x7F;
        const int value = event[10] & 0x7F;
        receivedMessage.SetChannel(channel);
        receivedMessage.SetNumber(number);
        receivedMessage.SetValue(value);
        received = true;
        for (int k = 0; k < settingCount; ++k)
        {
            const auto& setting = settings.GetElement(k);
            if (!setting.IsEnabled() || (setting.GetChannel() != 0 && setting.GetChannel() != channel) ||
                setting.GetNumber() != number)
                continue;
            // Held to the control's range here as well: a mapping may reach the instance by
            // roads other than a file (the skin, the settings), and a value out of range would
            // be saved with the state as it is.
            CRTASParamAdapter& adapter = inputAdapters.GetElement(k);
            adapter.SetPluginValue(Quarn::Audio::Plugin::MIDICCValueToParamValue(setting, value, adapter.GetInfo()));
        }
    }
    if (received)
        internals.GetMIDIController().GetLastMessage().Assign(receivedMessage, true);
}

void CRTASEffectProcess::SendMIDIOutput(int j, float v)
{
    const auto& settings = internals.GetMIDIController().GetOutputCCList();
    if (j >= settings.GetCount())
        return;
    const auto& setting = settings.GetElement(j);
    if (!setting.IsEnabled())
        return;
    const int value = Quarn::Audio::Plugin::ParamValueToMIDICCValue(setting, v);
    // Channel 0 means any channel for input; output goes out on channel 1 then.
    const int channel = setting.GetChannel() >= 1 && setting.GetChannel() <= 16 ? setting.GetChannel() : 1;
    SHostMIDIEvent event = {};
    event.bytes[4] = 3;  // length, little-endian
    event.bytes[8] = static_cast<uint8_t>(0xB0 + channel - 1);
    event.bytes[9] = static_cast<uint8_t>(setting.GetNumber() & 0x7F);
    event.bytes[10] = static_cast<uint8_t>(value);
    midiOutputNode->PushEvent(event);
}

void CRTASEffectProcess::SanitiseInput(int k, const float* samples, int32_t n)
{
    if (n > cleanCapacity)
    {
        // Only a block longer than every one before allocates.
        cleanInputs.reset(new float[size_t(inputChannels) * size_t(n)]);
        cleanCapacity = n;
    }
    float* clean = cleanInputs.get() + size_t(k) * size_t(cleanCapacity);
    for (int32_t s = 0; s < n; ++s)
        clean[s] = std::isfinite(samples[s]) ? samples[s] : 0.0f;
    inputStreams[size_t(k)].buffer = clean;
}

void CRTASEffectProcess::PrepareRamps(int32_t n)
{
    if (n == 0)
    {
        // Nothing is heard: changes and the end of a ramp wait for a block with samples.
        ramps.SetCount(0);
        return;
    }
    ramps.SetCount(2);
    Quarn::Audio::DSP::CDynamicParamsValues& start = ramps.Get(0);
    Quarn::Audio::DSP::CDynamicParamsValues& step = ramps.Get(1);
    // The last block's ramps reached their targets.
    for (int r = 0; r < rampedCount; ++r)
    {
        const int i = rampedParams[r];
        start.SetValue(i, values.GetValue(i));
        step.SetValue(i, 0.0f);
    }
    rampedCount = 0;
    const int count = GetDSPInputParamCount() < values.GetCount() ? GetDSPInputParamCount() : values.GetCount();
    inputAdapters.TakeChanges([&](int k) {
        // Adapter 0 is the bypass, which the bypass manager follows.
        const int i = k - 1;
        if (i < 0 || i >= count)
            return;
        // The adapters keep what they were given; the DSP object gets only values of its range.
        const float low = ranges[i].low;
        const float high = ranges[i].high;
        float target = inputAdapters.Get(k).GetValue();
        if (low <= high)
            target = target >= low ? (target > high ? high : target) : low;
        const float old = values.GetValue(i);
        if (!(target < old) && !(target > old))
            return;
        values.SetValue(i, target);
        const float increment = firstBlock ? 0.0f : float(double(target - old) / double(n));
        if (increment != 0.0f)
        {
            start.SetValue(i, old);
            step.SetValue(i, increment);
            rampedParams[rampedCount++] = i;
        }
        else
        {
            // Before anything was heard there is nothing to ramp from.
            start.SetValue(i, target);
            sendValues = true;
        }
    });
    firstBlock = false;
    if (rampedCount > 0)
    {
        sendValues = true;  // the block after the ramp sends where it ended
        return;
    }
    ramps.SetCount(sendValues ? 1 : 0);
    sendValues = false;
}

int32_t CRTASEffectProcess::Render(float** in, float** out, int32_t n)
{
    if (n < 0)
        n = 0;
    ProcessMIDIInput(n);
    PrepareRamps(n);
    internals.GetBypassManager().SetBypass(IsBypassed());

    int16_t hostInputs = 0;
    int16_t hostOutputs = 0;
    GetNumInputs(&hostInputs);
    GetNumOutputs(&hostOutputs);
    const int hi = hostInputs > 0 && in != nullptr ? hostInputs : 0;
    const int ho = hostOutputs > 0 && out != nullptr ? hostOutputs : 0;
    for (int k = 0; k < inputChannels; ++k)
    {
        CAudioStream& stream = inputStreams[size_t(k)];
        stream.buffer = k < hi ? in[k] : &zeroSample;
        stream.offset = 0;
        stream.size = n;
        stream.stride = k < hi ? 1 : 0;
    }
    for (int k = 0; k < outputChannels; ++k)
    {
        CAudioStream& stream = outputStreams[size_t(k)];
        stream.buffer = k < ho ? out[k] : &dummySample;
        stream.offset = 0;
        stream.size = n;
        stream.stride = k < ho ? 1 : 0;
    }
    // One pass over the input finds both silence and samples that are not numbers.
    bool silent = true;
    for (int k = 0; k < hi && k < inputChannels; ++k)
    {
        const SInputScan scan = ScanInput(in[k], n);
        silent = silent && scan.silent;
        if (!scan.finite)
            SanitiseInput(k, in[k], n);
    }
    Quarn::Audio::DSP::CAudioStreams inputs(inputChannels, inputStreams.get(), false);
    Quarn::Audio::DSP::CAudioStreams outputs(outputChannels, outputStreams.get(), false);
    const Quarn::Audio::DSP::CProcessContext context = {&inputs, &outputs, n, &ramps, 0};
    Quarn::Audio::DSP::IFilter& filter = *internals.GetFilter();
    try
    {
        if (silent && inputChannels > 0)
            internals.GetBypassManager().ProcessTail(filter, context);
        else
            internals.GetBypassManager().Process(filter, context);
    }
    catch (const std::bad_alloc&)
    {
        // A block whose first use of a larger size found no memory for its buffers: the host
        // hears nothing from it but a block left unrendered, so the reason is said, once.
        static std::atomic<bool> said(false);
        if (!said.exchange(true))
            Quarn::System::ReportOutOfMemory("Out of memory: a block of audio was not rendered.");
        throw;
    }
    internals.AdvanceOutputDataSync(n);
    if (outputChannels == 0)
    {
        for (int k = 0; k < ho; ++k)
        {
            if (k < hi)
                std::memmove(out[k], in[k], sizeof(float) * size_t(n > 0 ? n : 0));
            else
                std::memset(out[k], 0, sizeof(float) * size_t(n > 0 ? n : 0));
        }
    }
    Quarn::Audio::DSP::IOutputDataSync* sync = internals.GetOutputDataSync();
    if (sync != nullptr && sync->IsDue())
    {
        sync->Reset();
        UpdateOutputControls();
    }
    return 0;
}

void CRTASEffectProcess::UpdateOutputControls()
{
    Quarn::Audio::DSP::IFilter& filter = *internals.GetFilter();
    filter.UpdateOutputs();
    const int count = filter.GetOutputParamInfos().GetCount();
    const auto& automation = internals.GetMIDIController().GetAutomationList();
    for (int j = 0; j < count && j < outputAdapters.GetCount(); ++j)
    {
        const float v = filter.GetOutputParamValues().GetValue(j);
        if (j < automation.GetCount() && automation.Get(j).IsEnabled())
            outputAdapters.GetElement(j).SetPluginValue(v);
        else
            outputAdapters.GetElement(j).SetDisplayedValue(v);
        if (midiOutputNode)
            SendMIDIOutput(j, v);
    }
    internals.PublishOutputData(false);
}

bool CRTASEffectProcess::BuildStateText(Quarn::Core::CCharString& text) const
{
    Quarn::Serialization::CXmlDataObject document(CAudioPluginInternalsBase::kStateRootName,
                                                  Quarn::Serialization::XmlLayoutElements);
    char* saved = nullptr;
    if (!internals.Serialize(document) || !document.SaveToString(saved) || saved == nullptr)
        return false;
    text.Attach(saved);
    return true;
}

int32_t CRTASEffectProcess::GetChunkSize(uint32_t id, int32_t* size)
{
    if (id != kStateChunkID)
        return CEffectProcessMIDI::GetChunkSize(id, size);
    if (size == nullptr)
        return 0;
    *size = 0;
    announcedStateSize = 0;
    if (BuildStateText(announcedStateText) && announcedStateText.GetLength() <= INT32_MAX - kStateChunkOverhead)
        announcedStateSize = announcedStateText.GetLength() + kStateChunkOverhead;
    *size = announcedStateSize;
    return 0;
}

int32_t CRTASEffectProcess::FillChunk(uint32_t id, SFicPlugInChunk* chunk)
{
    if (id != kStateChunkID)
        return CEffectProcessMIDI::GetChunk(id, chunk);
    if (chunk == nullptr)
        return 0;
    if (announcedStateSize < kStateChunkOverhead)
        return kStateChunkRefused;
    // Automation may have moved a parameter since the size was announced, and the text with it.
    Quarn::Core::CCharString current;
    const bool fits = BuildStateText(current) && current.GetLength() <= announcedStateSize - kStateChunkOverhead;
    const Quarn::Core::CCharString& text = fits ? current : announcedStateText;
    const int32_t size = text.GetLength() + kStateChunkOverhead;
    chunk->fSize = size;
    std::memcpy(chunk->fData, text.GetCString(), size_t(text.GetLength()) + 1);
    return 0;
}

int32_t CRTASEffectProcess::ApplyStateChunk(const void* bytes, size_t length)
{
    if (bytes == nullptr || length < size_t(kStateChunkOverhead))
        return kStateChunkRefused;
    int32_t size = 0;
    std::memcpy(&size, bytes, sizeof(size));
    if (size < kStateChunkOverhead || size_t(size) > length)
        return kStateChunkRefused;
    const char* text = static_cast<const char*>(bytes) + kChunkHeaderSize;
    const void* end = std::memchr(text, 0, size_t(size - kChunkHeaderSize));
    if (end == nullptr)
        return kStateChunkRefused;
    Quarn::Serialization::CXmlDataObject document(CAudioPluginInternalsBase::kStateRootName,
                                                  Quarn::Serialization::XmlLayoutElements);
    // Well-formed XML that is no state of this plug-in is refused like malformed text.
    if (!document.LoadFromBuffer(text, int(static_cast<const char*>(end) - text)) ||
        !CAudioPluginInternalsBase::HasStateRoot(document) || !internals.DeSerialize(document))
        return kStateChunkRefused;
    return 0;
}

int32_t CRTASEffectProcess::ApplyChunk(uint32_t id, SFicPlugInChunk* chunk)
{
    int32_t stateResult = 0;
    if (id == kStateChunkID)
        stateResult = ApplyStateChunk(chunk, chunk != nullptr && chunk->fSize > 0 ? size_t(chunk->fSize) : 0);
    const int32_t result = CEffectProcessMIDI::SetChunk(id, chunk);
    return stateResult != 0 ? stateResult : result;
}

bool CRTASEffectProcess::CompareStateChunk(const void* bytes, size_t length)
{
    if (bytes == nullptr || length < size_t(kStateChunkOverhead))
        return false;
    int32_t size = 0;
    std::memcpy(&size, bytes, sizeof(size));
    Quarn::Core::CCharString current;
    if (size < kStateChunkOverhead || size_t(size) > length || !BuildStateText(current))
        return false;
    // Equal sizes first, so that the comparison reads only inside the chunk, NUL included.
    return current.GetLength() + kStateChunkOverhead == size &&
           std::memcmp(static_cast<const char*>(bytes) + kChunkHeaderSize, current.GetCString(),
                       size_t(current.GetLength()) + 1) == 0;
}

int32_t CRTASEffectProcess::CompareChunk(SFicPlugInChunk* chunk, uint8_t* equal)
{
    const int32_t result = CEffectProcess::CompareChunk(chunk, equal);
    if (equal != nullptr && *equal != 0 && chunk != nullptr && chunk->fChunkID == kStateChunkID)
        *equal = CompareStateChunk(chunk, chunk->fSize > 0 ? size_t(chunk->fSize) : 0) ? 1 : 0;
    return result;
}

}  // namespace RTASPlugin
}  // namespace QuarnExt
