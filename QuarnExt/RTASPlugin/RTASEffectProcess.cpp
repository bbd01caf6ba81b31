#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"

#include <cmath>
#include <cstring>

#include "HostPluginLibrary/PluginControl.h"
#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/Audio/DSP/ProcessContext.h"
#include "QuarnExt/RTASPlugin/RTASPluginControl.h"

namespace QuarnExt {
namespace RTASPlugin {

using Quarn::Audio::DSP::CAudioStream;

namespace {

const uint32_t kBypassControlID = FourCharCode("bypa");
const char* const kBypassControlNames = "Bypass\nByp";
const uint32_t kStateChunkID = FourCharCode("dvrn");
const char* const kStateChunkName = "Druvan Audio Plugin State";
const int32_t kAllChannels = 0xFFFF;

}  // namespace

CProcess* CRTASEffectProcess::Create(Quarn::Audio::DSP::IFilter* filter, double defaultRefreshRate,
                                     Quarn::Audio::Plugin::IPluginGUI* editor,
                                     const Quarn::DataModel::Objects::IConstProductInfo& product)
{
    filter->Initialize(44100.0, true);
    return new CRTASEffectProcess(filter, defaultRefreshRate, editor, product);
}

CRTASEffectProcess::CRTASEffectProcess(Quarn::Audio::DSP::IFilter* filter, double defaultRefreshRate,
                                       Quarn::Audio::Plugin::IPluginGUI* editor,
                                       const Quarn::DataModel::Objects::IConstProductInfo& product)
    : internals(filter, defaultRefreshRate, editor, &product),
      inputChannels(filter->GetProcessInfo() != nullptr ? filter->GetProcessInfo()->GetInputInfos().GetCount() : 0),
      outputChannels(filter->GetProcessInfo() != nullptr ? filter->GetProcessInfo()->GetOutputInfos().GetCount() : 0),
      ramps(2, filter->GetInputParamInfos().GetCount()),
      values(filter->GetInputParamInfos().GetCount()),
      sendValues(true),
      zeroSample(0.0f),
      dummySample(0.0f),
      midiOpen(false),
      midiEvents()
{
    AddChunkType(kStateChunkID, kStateChunkName, 0);
    if (inputChannels > 0)
        inputStreams.reset(new CAudioStream[size_t(inputChannels)]);
    if (outputChannels > 0)
        outputStreams.reset(new CAudioStream[size_t(outputChannels)]);
    inputAdapters.SetUp(this, internals.GetInputParamInfos(), 1);
    outputAdapters.SetUp(this, internals.GetOutputParamInfos(), inputAdapters.GetCount() + 1);
    internals.ConnectGUI(&inputAdapters, &outputAdapters);
}

CRTASEffectProcess::~CRTASEffectProcess()
{
    if (midiOpen && CloseMIDIConnection() == 0)
    {
        midiInputNode.reset();
        midiOutputNode.reset();
    }
    internals.DisconnectGUI();
    inputStreams.reset();
    outputStreams.reset();
    // Nodes whose connection would not close are left to the library, which owns the connection.
    midiInputNode.release();
    midiOutputNode.release();
}

void CRTASEffectProcess::Initialize()
{
    CEffectProcessRTAS::Initialize();
    for (int i = 0; i < inputAdapters.GetCount(); ++i)
        inputAdapters.Get(i).SetValue(inputAdapters.Get(i).GetInfo().GetDefault());
    for (int i = 0; i < outputAdapters.GetCount(); ++i)
        outputAdapters.Get(i).SetValue(outputAdapters.Get(i).GetInfo().GetDefault());
    internals.SetSampleRate(double(GetSampleRate()), true);
    for (int i = 0; i < GetDSPInputParamCount() && i < values.GetCount(); ++i)
        values.SetValue(i, inputAdapters.Get(i + 1).GetValue());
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
        midiInputNode.reset(new CEffectMIDIOtherBufferedNode(&GetMIDIConnection(), kMIDIEvents, 0, name.c_str(),
                                                             midiEvents));
        if (midiInputNode->Connect(kAllChannels, 1) != 0)
            midiInputNode.reset();
        if (outputAdapters.GetCount() > 0)
        {
            midiOutputNode.reset(
                new CEffectMIDIRTASBufferedOutputNode(&GetMIDIConnection(), (name + " Out").c_str(), 8192));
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
        internals.SetSampleRate(double(rate), false);
    return result;
}

int32_t CRTASEffectProcess::GetLatency(int32_t* out)
{
    if (out != nullptr)
        *out = int32_t(internals.GetFilter()->GetLatency());
    return 0;
}

int32_t CRTASEffectProcess::Render(float** in, float** out, int32_t n)
{
    const int count = GetDSPInputParamCount();
    ramps.SetCount(2);
    Quarn::Audio::DSP::CDynamicParamsValues& start = ramps.Get(0);
    Quarn::Audio::DSP::CDynamicParamsValues& step = ramps.Get(1);
    for (int i = 0; i < count; ++i)
    {
        const float target = inputAdapters.Get(i + 1).GetValue();
        const float old = values.GetValue(i);
        start.SetValue(i, target);
        step.SetValue(i, 0.0f);
        if ((target < old || target > old) && n != 0)
        {
            start.SetValue(i, old);
            values.SetValue(i, target);
            step.SetValue(i, float(double(target - old) / double(n)));
        }
    }
    ramps.RemoveNullVariations();
    if (ramps.GetCount() < 2)
    {
        ramps.SetCount(sendValues ? 1 : 0);
        sendValues = false;
    }
    else
    {
        sendValues = true;
    }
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
    bool silent = true;
    for (int k = 0; k < hi && k < inputChannels && silent; ++k)
    {
        for (int s = 0; s < n && silent; ++s)
            silent = !(double(std::fabs(in[k][s])) > 1e-10);
    }
    Quarn::Audio::DSP::CAudioStreams inputs(inputChannels, inputStreams.get(), false);
    Quarn::Audio::DSP::CAudioStreams outputs(outputChannels, outputStreams.get(), false);
    const Quarn::Audio::DSP::CProcessContext context = {&inputs, &outputs, n, &ramps, 0};
    Quarn::Audio::DSP::IFilter& filter = *internals.GetFilter();
    if (silent && inputChannels > 0)
        internals.GetBypassManager().ProcessTail(filter, context);
    else
        internals.GetBypassManager().Process(filter, context);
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
    }
    internals.PublishOutputData();
}

}  // namespace RTASPlugin
}  // namespace QuarnExt
