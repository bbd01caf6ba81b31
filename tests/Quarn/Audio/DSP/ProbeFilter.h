/*
 * Test filter that logs, as text, each call the base class makes to its overrides into a vector
 * the test supplies. It writes output only to channels that have both an input and an output.
 * Parameter values arrive through SetInputParamValues and are kept by index. ProcessBlock also
 * counts blocks and samples the SSE control register, so tests can see the floating-point mode
 * during processing. With no log set, no entry is built.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <xmmintrin.h>

#include "Quarn/Audio/DSP/BaseCoreDSPFilter.h"

// A block that records what the base class asks of it, for the DSP framework tests. It writes
// value + input to every output it is given, where value is its parameter 0.

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Testing {

class CProbeFilter : public CBaseCoreDSPFilter
{
public:
    // tail is the tail length the base class sees. channels picks a one-in, one-out or a two-in,
    // two-out description. The log starts unset.
    explicit CProbeFilter(int tail = 0, int channels = 1) : channels(channels), log(nullptr)
    {
        // Static, so the infos outlive every instance and clone.
        static const DataModel::Objects::CParamInfo params[] = {
            DataModel::Objects::CParamInfo(DataModel::Objects::eParamTypeFloat, 0.0f, 1.0f, 0.5f, "Level"),
            DataModel::Objects::CParamInfo(DataModel::Objects::eParamTypeFloat, -10.0f, 10.0f, -3.0f, "Shift")};
        SetInputParamInfos(2, params);
        SetTailLength(tail);
        values[0] = values[1] = 0.0f;
    }

    // Copy-constructs, so a clone shares the original's log pointer and keeps its values and block
    // count.
    IFilter* Clone() const override { return new CProbeFilter(*this); }
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override
    {
        static const DataModel::Objects::CProductInfo info("Probe", "1", "", "");
        return info;
    }
    // Any channel count other than 1 gives the two-channel description.
    const IProcessInfo* GetProcessInfo() const override { return channels == 1 ? &Mono() : &Stereo(); }

    // The entry shows both values and the sample rate at the time of the call, so tests can tell
    // whether parameters arrive before or after a rate change. A vector with fewer values leaves
    // the missing ones as they were.
    void SetInputParamValues(const IConstParamsValues& v) override
    {
        if (log != nullptr)
            Record("SetInputParamValues(" + Number(v.GetValue(0)) + "," + Number(v.GetValue(1)) + ")@" +
                   Number(float(sampleRate)));
        if (v.GetCount() >= 1)
            values[0] = v.GetValue(0);
        if (v.GetCount() >= 2)
            values[1] = v.GetValue(1);
    }

    // Records go here while a log is set; none are made without one (no allocation).
    void SetLog(std::vector<std::string>* newLog) { log = newLog; }
    // Unchecked index: i must be 0 or 1.
    float GetValue(int i) const { return values[i]; }
    // Result of the register check in the most recent ProcessBlock.
    bool flushedWhileProcessing = false;
    // Number of ProcessBlock calls so far.
    int blocks = 0;

protected:
    void ProcessIdle(int n) override
    {
        if (log != nullptr)
            Record("ProcessIdle(" + std::to_string(n) + ")");
    }
    // These overrides leave the log check to Record, which skips the entry when no log is set.
    void UpdateOutputParamValues() override { Record("UpdateOutputParamValues"); }
    void UpdateOutputCurves() override { Record("UpdateOutputCurves"); }
    // Logs the reset flag together with the sample rate stored at the time of the call, showing
    // whether the base class stores the new rate before calling here.
    void OnSampleRateChanged(const bool& reset) override
    {
        if (log != nullptr)
            Record(std::string("OnSampleRateChanged(") + (reset ? "true" : "false") + ")@" + Number(float(sampleRate)));
    }
    void ResetState() override { Record("ResetState"); }
    void PostProcess(const CProcessContext& context) override
    {
        if (log != nullptr)
            Record("PostProcess(" + std::to_string(context.sampleCount) + ")");
    }
    // A channel counts as live if any of its first n samples is non-zero. A null input pointer
    // ends that channel's scan and leaves it silent.
    void ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int n, const IParamsVariations*) override
    {
        ++blocks;
        // True only when every bit of the mask is set in the SSE control register during this
        // block.
        flushedWhileProcessing = (_mm_getcsr() & 0x8040u) == 0x8040u;
        bool silent = true;
        for (int c = 0; c < inputs.GetCount(); ++c)
        {
            const float* in = inputs.Get(c).GetConstSamples();
            for (int k = 0; k < n && in != nullptr; ++k)
                silent = silent && in[k * inputs.Get(c).GetStride()] == 0.0f;
        }
        if (log != nullptr)
            Record("ProcessBlock(" + std::to_string(inputs.GetCount()) + "," + std::to_string(n) +
                   (silent ? ",silent)" : ",live)"));
        // Only channels with both an input and an output are written, each read and written at its
        // own stream's stride. A null output buffer skips the channel.
        for (int c = 0; c < outputs.GetCount() && c < inputs.GetCount(); ++c)
        {
            const float* in = inputs.Get(c).GetConstSamples();
            float* out = outputs.Get(c).GetSamples();
            for (int k = 0; k < n && out != nullptr; ++k)
                out[k * outputs.Get(c).GetStride()] = values[0] + in[k * inputs.Get(c).GetStride()];
        }
    }

private:
    static const CProcessInfo& Mono()
    {
        static const CProcessInfo info(1, 1);
        return info;
    }
    static const CProcessInfo& Stereo()
    {
        static const CProcessInfo info(2, 2);
        return info;
    }
    // Formats with %g, so 44100 prints as 44100 and 0.5 as 0.5, keeping log entries short and
    // exact for the tests.
    static std::string Number(float value)
    {
        char text[32];
        snprintf(text, sizeof(text), "%g", value);
        return text;
    }
    // Literal entries are built only when recorded.
    void Record(const char* entry)
    {
        if (log != nullptr)
            log->push_back(entry);
    }
    // Used by callers that have already built the text, which they do only after their own log
    // check.
    void Record(const std::string& entry)
    {
        if (log != nullptr)
            log->push_back(entry);
    }

    int channels;
    std::vector<std::string>* log;
    float values[2];
};

}  // namespace Testing
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
