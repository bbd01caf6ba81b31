#pragma once

// What the tool reports: the signal statistics of a run, the control listing and the progress bar.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/Host/Tool/PlugInSession.h"

namespace Platform {
namespace HostTool {

// Peaks and non-finite samples of a planar signal, block by block.
class CSignalStats
{
public:
    explicit CSignalStats(int channels = 0);

    void Add(const float* const* channelBuffers, int frames);

    int64_t GetFrames() const { return frames; }
    int64_t GetNaNs() const { return nans; }
    int64_t GetInfinities() const { return infinities; }
    // The largest finite magnitude of the channel.
    float GetPeak(int channel) const { return peaks[static_cast<size_t>(channel)]; }
    int GetChannels() const { return static_cast<int>(peaks.size()); }

private:
    std::vector<float> peaks;
    int64_t frames;
    int64_t nans;
    int64_t infinities;
};

// The number a control's text starts with ("+6.0 dB", "100 Hz") and how many decimals it shows;
// false when the text starts with no number.
bool ReadShownNumber(const std::string& text, double& number, int& decimals);
// "  3  Low Gain = +6.0 dB (6, -40 to 40)" lines, numbered from 1: the value in brackets as it is
// typed back with --set, rounded to what the text shows, then the range.
void PrintControls(std::ostream& out, const std::vector<SControlInfo>& controls);
// "  Peak = -3.2 dB" lines.
void PrintOutputs(std::ostream& out, const std::vector<SControlInfo>& outputs);
// The run's summary: frames, time, peaks in dBFS, non-finite samples in and out.
void PrintSummary(std::ostream& out, const CSignalStats& input, const CSignalStats& output, int sampleRate, int64_t blocks);

// A one-line bar redrawn in place ("\r[#####     ]  50%  3.0 / 6.0 s") when its percentage
// changes; ended with a new line by Finish.
class CProgressBar
{
public:
    CProgressBar(std::ostream& out, int64_t totalFrames, int sampleRate, int width = 40);
    void Update(int64_t doneFrames);
    void Finish();

private:
    std::ostream& out;
    int64_t total;
    int rate;
    int width;
    int shown;
};

}  // namespace HostTool
}  // namespace Platform
