#include "Quarn/Audio/DSP/FilterBypassManager.h"

#include "Quarn/Audio/DSP/DenormalsGuard.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"

namespace Quarn {
namespace Audio {
namespace DSP {

namespace {

// Slightly below 1000 so that a fade from one end to the other takes exactly fade time x rate
// samples in single precision (441 at 44.1 kHz and 10 ms) instead of one more.
const double kFadeStepNumerator = 999.999952502551;

}  // namespace

CFilterBypassManagerBase::CFilterBypassManagerBase(CDynamicAudioStreams* intermediateStreams)
    : intermediateStreams(intermediateStreams), sampleRate(0.0), fading(false), gain(0.0f), step(0.0f), active(true)
{}

CFilterBypassManagerBase::~CFilterBypassManagerBase() {}

void CFilterBypassManagerBase::SetSampleRate(double newSampleRate)
{
    sampleRate = newSampleRate;
    fading = false;
    gain = active ? 1.0f : 0.0f;
}

void CFilterBypassManagerBase::SetFadeTime(float milliseconds)
{
    if (sampleRate > 0.0 && milliseconds > 0.0f)
        step = static_cast<float>(kFadeStepNumerator / (static_cast<double>(milliseconds) * sampleRate));
    else
        step = 0.0f;
    if (!active)
        step = -step;
}

void CFilterBypassManagerBase::SetBypass(bool bypass)
{
    const bool newActive = !bypass;
    if (newActive == active)
        return;
    active = newActive;
    // The gain stays where it is, so a fade reversed half-way continues from its position.
    step = -step;
    fading = (step != 0.0f);
}

void CFilterBypassManagerBase::ResizeIntermediateStreams(const IFilter& filter, int sampleCount)
{
    const int channels = GetOutputChannelCount(filter.GetProcessInfo());
    intermediateStreams->SetSize(channels, false);
    for (int i = 0; i < channels; ++i)
        intermediateStreams->GetElement(i).SetSampleCount(sampleCount);
}

void CFilterBypassManagerBase::Process(IFilter& filter, const CProcessContext& context)
{
    // The filter flushes denormals itself; reading the control register once more would wait for
    // every floating-point operation under way, on every block.
    if (!fading && active)
    {
        filter.Process(context);
        return;
    }

    CDenormalsGuard denormals;
    const int sampleCount = context.sampleCount > 0 ? context.sampleCount : 0;

    // Missing stream vectors: no input reads as silence, no output receives nothing.
    const int channels = GetOutputChannelCount(filter.GetProcessInfo());
    CEmptyStreams silence(channels, sampleCount);
    CEmptyStreams noOutputs(0, 0);
    const IAudioStreams& dry = context.inputs != nullptr ? *context.inputs : silence;
    IAudioStreams& out = context.outputs != nullptr ? *context.outputs : noOutputs;

    if (intermediateStreams == nullptr)
    {
        // Without scratch buffers the filter cannot run beside the dry signal: switch at once.
        fading = false;
        gain = active ? 1.0f : 0.0f;
        if (active)
            filter.Process(context);
        else
            CopyStreams(dry, out, sampleCount);
        return;
    }

    ResizeIntermediateStreams(filter, sampleCount);
    if (fading)
    {
        const CProcessContext filterContext = {&dry, intermediateStreams, sampleCount, context.variations,
                                               context.reserved};
        filter.Process(filterContext);
        fading = CrossfadeStreams(dry, *intermediateStreams, out, sampleCount, gain, step);
    }
    else
    {
        // Bypassed: the filter runs its tail on silence and never sees the live input.
        const CProcessContext filterContext = {nullptr, intermediateStreams, sampleCount, context.variations,
                                               context.reserved};
        filter.ProcessTail(filterContext);
        // In place (the equalizer's chain) the dry signal already is the output.
        if (&dry != &out)
            CopyStreams(dry, out, sampleCount);
    }
}

bool CFilterBypassManagerBase::ProcessTail(IFilter& filter, const CProcessContext& context)
{
    CDenormalsGuard denormals;
    const int sampleCount = context.sampleCount > 0 ? context.sampleCount : 0;

    if (!fading && active)
        return filter.ProcessTail(context);

    const int channels = GetOutputChannelCount(filter.GetProcessInfo());
    CEmptyStreams silence(channels, sampleCount);
    CEmptyStreams noOutputs(0, 0);
    IAudioStreams& out = context.outputs != nullptr ? *context.outputs : noOutputs;

    if (intermediateStreams == nullptr)
    {
        fading = false;
        gain = active ? 1.0f : 0.0f;
        if (active)
            return filter.ProcessTail(context);
        CopyStreams(silence, out, sampleCount);
        return false;
    }

    bool producedTail = false;
    if (fading)
    {
        ResizeIntermediateStreams(filter, sampleCount);
        const CProcessContext filterContext = {context.inputs, intermediateStreams, sampleCount, context.variations,
                                               context.reserved};
        producedTail = filter.ProcessTail(filterContext);
        // The dry side of the fade is silence.
        fading = CrossfadeStreams(silence, *intermediateStreams, out, sampleCount, gain, step);
    }
    else
    {
        CopyStreams(silence, out, sampleCount);
        ResizeIntermediateStreams(filter, sampleCount);
        const CProcessContext filterContext = {context.inputs, intermediateStreams, sampleCount, context.variations,
                                               context.reserved};
        producedTail = filter.ProcessTail(filterContext);
    }
    return producedTail;
}

float CFilterBypassManagerBase::GetGain() const
{
    return gain;
}

float CFilterBypassManagerBase::GetStep() const
{
    return step;
}

double CFilterBypassManagerBase::GetSampleRate() const
{
    return sampleRate;
}

CFilterBypassManager::CFilterBypassManager() : CFilterBypassManagerBase(&ownStreams), ownStreams() {}

CFilterBypassManager::~CFilterBypassManager() {}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
