#pragma once

#include "Quarn/Audio/DSP/DynamicAudioStream.h"
#include "Quarn/Audio/DSP/Filter.h"

// Switches a filter between processed and bypassed without clicks: cross-fades between the dry
// input and the filter's output over the fade time, and while bypassed keeps the filter running
// on silence into scratch buffers, so that a later return starts from a settled filter. The
// manager does not own the filter: every processing call names it.

namespace Quarn {
namespace Audio {
namespace DSP {

class CFilterBypassManagerBase
{
public:
    // The scratch buffers are not owned; managers used one after the other may share them.
    explicit CFilterBypassManagerBase(CDynamicAudioStreams* intermediateStreams);
    virtual ~CFilterBypassManagerBase();

    // Ends any fade at its target. Call before SetFadeTime, which depends on the rate.
    void SetSampleRate(double sampleRate);
    void SetFadeTime(float milliseconds);
    void SetBypass(bool bypass);

    void Process(IFilter& filter, const CProcessContext& context);
    // For a silent input block; returns the filter's ProcessTail result.
    bool ProcessTail(IFilter& filter, const CProcessContext& context);

    bool IsActive() const { return active; }
    bool IsFading() const { return fading; }
    float GetGain() const;
    float GetStep() const;
    double GetSampleRate() const;

private:
    CFilterBypassManagerBase(const CFilterBypassManagerBase&) = delete;
    CFilterBypassManagerBase& operator=(const CFilterBypassManagerBase&) = delete;

    // Sizes the scratch buffers to the filter's outputs and the block, growing memory only.
    void ResizeIntermediateStreams(const IFilter& filter, int sampleCount);

    CDynamicAudioStreams* intermediateStreams;
    double sampleRate;
    bool fading;
    float gain;
    float step;
    bool active;
};

// A bypass manager with scratch buffers of its own.
class CFilterBypassManager : public CFilterBypassManagerBase
{
public:
    CFilterBypassManager();
    ~CFilterBypassManager() override;

private:
    // The base keeps only its address until the first processing call, by which time it is built.
    CDynamicAudioStreams ownStreams;
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
