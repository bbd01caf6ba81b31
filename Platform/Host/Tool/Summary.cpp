#include "Platform/Host/Tool/Summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Platform {
namespace HostTool {
namespace {

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Decibels(float peak)
{
    return peak > 0.0f ? Format("%.1f dBFS", 20.0 * std::log10(static_cast<double>(peak))) : std::string("-inf dBFS");
}

}  // namespace

CSignalStats::CSignalStats(int channels) : peaks(static_cast<size_t>(std::max(channels, 0)), 0.0f), frames(0), nans(0), infinities(0)
{
}

void CSignalStats::Add(const float* const* channelBuffers, int count)
{
    for (size_t channel = 0; channel < peaks.size(); ++channel)
    {
        const float* samples = channelBuffers[channel];
        for (int frame = 0; frame < count; ++frame)
        {
            float value = samples[frame];
            if (std::isnan(value))
            {
                ++nans;
            }
            else if (std::isinf(value))
            {
                ++infinities;
            }
            else
            {
                peaks[channel] = std::max(peaks[channel], std::fabs(value));
            }
        }
    }
    frames += std::max(count, 0);
}

void PrintControls(std::ostream& out, const std::vector<SControlInfo>& controls)
{
    for (size_t index = 0; index < controls.size(); ++index)
    {
        const SControlInfo& control = controls[index];
        out << Format("%3.0f  ", static_cast<double>(index + 1)) << control.name << " = " << control.text << " ("
            << Format("%g", control.value) << ", " << Format("%g", control.minimum) << " to " << Format("%g", control.maximum)
            << ")\n";
    }
}

void PrintOutputs(std::ostream& out, const std::vector<SControlInfo>& outputs)
{
    for (const SControlInfo& output : outputs)
    {
        out << "  " << output.name << " = " << (output.text.empty() ? Format("%g", output.value) : output.text) << "\n";
    }
}

void PrintSummary(std::ostream& out, const CSignalStats& input, const CSignalStats& output, int sampleRate, int64_t blocks)
{
    out << "processed " << input.GetFrames() << " frames (" << Format("%.2f", sampleRate > 0 ? double(input.GetFrames()) / sampleRate : 0.0)
        << " s) in " << blocks << " blocks\n";
    for (int channel = 0; channel < output.GetChannels(); ++channel)
    {
        out << "  channel " << channel + 1 << ": input peak " << Decibels(input.GetPeak(channel)) << ", output peak "
            << Decibels(output.GetPeak(channel)) << "\n";
    }
    out << "  non-finite input samples: " << input.GetNaNs() << " NaN, " << input.GetInfinities() << " infinite\n";
    out << "  non-finite output samples: " << output.GetNaNs() << " NaN, " << output.GetInfinities() << " infinite\n";
}

CProgressBar::CProgressBar(std::ostream& stream, int64_t totalFrames, int sampleRate, int barWidth)
    : out(stream), total(totalFrames), rate(sampleRate), width(barWidth), shown(-1)
{
}

void CProgressBar::Update(int64_t done)
{
    if (total <= 0)
    {
        return;
    }
    int percent = static_cast<int>(std::min<int64_t>(100, std::max<int64_t>(0, done) * 100 / total));
    if (percent == shown)
    {
        return;
    }
    shown = percent;
    int filled = percent * width / 100;
    out << "\r[" << std::string(static_cast<size_t>(filled), '#') << std::string(static_cast<size_t>(width - filled), ' ') << "] "
        << Format("%3.0f", percent) << "%  " << Format("%.1f", double(std::min(done, total)) / rate) << " / "
        << Format("%.1f", double(total) / rate) << " s" << std::flush;
}

void CProgressBar::Finish()
{
    if (shown >= 0)
    {
        out << "\n" << std::flush;
    }
}

}  // namespace HostTool
}  // namespace Platform
