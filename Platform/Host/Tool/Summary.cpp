/*
 * Produces the tool's text reports and the statistics behind them. CSignalStats takes planar
 * blocks and keeps per-channel peaks of finite samples plus counts of frames and non-finite
 * samples, which PrintSummary turns into dBFS lines. PrintControls lists each control with a value
 * rounded by RawValue so that typing it back stays in range. CProgressBar redraws one line only
 * when its percentage changes.
 */
#include "Platform/Host/Tool/Summary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <emmintrin.h>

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
    // Twenty times the base-10 log of the peak: 0.5 gives -6.0 dBFS and 1.0 gives 0.0; a zero peak
    // has no logarithm and is shown as -inf.
    return peak > 0.0f ? Format("%.1f dBFS", 20.0 * std::log10(static_cast<double>(peak))) : std::string("-inf dBFS");
}

// The value as the user would type it back: rounded to the decimals its text shows. Where the
// text shows the value in the control's own units, the text's number itself, so that the plug-in's
// rounding and ours never part; a value whose text shows no number, with six significant digits.
std::string RawValue(const SControlInfo& control)
{
    // Ordered so a control whose minimum exceeds its maximum is still checked against the right
    // range.
    const double low = std::min(control.minimum, control.maximum), high = std::max(control.minimum, control.maximum);
    double shown = 0.0;
    int decimals = 0;
    if (!ReadShownNumber(control.text, shown, decimals))
    {
        return Format("%.6g", control.value);
    }
    // Half a unit of the last shown decimal plus a small relative slack. For text "+6.0 dB" and a
    // value of 6.02, the tolerance is about 0.05 and the difference 0.02, so the text's own number
    // is used.
    const double tolerance = 0.5 * std::pow(10.0, -decimals) + 1e-6 * std::max(1.0, std::fabs(control.value));
    if (std::fabs(shown - control.value) > tolerance)
    {
        // The text shows the value in other units ("50 %" of 0.5): its decimals say nothing of it.
        return Format("%.6g", control.value);
    }
    double raw = shown;
    std::string text;
    // Rounding must not take the value out of the range that --set checks.
    for (;; ++decimals)
    {
        text = Format(("%." + std::to_string(decimals) + "f").c_str(), raw);
        const double typed = std::strtod(text.c_str(), nullptr);
        if ((typed >= low && typed <= high) || decimals >= 9)
        {
            break;
        }
        // Once the shown number fails the range check, the exact value is tried with one more
        // decimal each round. With range 0 to 0.998 and value 0.9962 shown as "1.00", 1.00 is out
        // of range, so "0.996" is printed.
        raw = control.value;
    }
    if (text.find('.') != std::string::npos)
    {
        // Trailing zeros and a bare point go: "6.50" becomes "6.5" and "6.0" becomes "6"; texts
        // without a point keep their zeros, so "100" stays.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
        {
            text.pop_back();
        }
    }
    // A small negative value rounded to zero prints as "-0".
    return text == "-0" ? "0" : text;
}

}  // namespace

bool ReadShownNumber(const std::string& text, double& number, int& decimals)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod skips leading spaces and takes a sign, so "+6.0 dB" reads as 6.0 with 1 decimal and
    // "100 Hz" as 100 with none.
    const double value = std::strtod(begin, &end);
    // Texts such as "inf" or "nan" parse but are refused as non-finite.
    if (end == begin || !std::isfinite(value))
    {
        return false;
    }
    number = value;
    const std::string digits(begin, static_cast<size_t>(end - begin));
    const size_t point = digits.find('.');
    decimals = 0;
    for (size_t i = point == std::string::npos ? digits.size() : point + 1;
         i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])); ++i)
    {
        ++decimals;
    }
    return true;
}

CSignalStats::CSignalStats(int channels) : peaks(static_cast<size_t>(std::max(channels, 0)), 0.0f), frames(0), nans(0), infinities(0)
{
}

void CSignalStats::Add(const float* const* channelBuffers, int count)
{
    for (size_t channel = 0; channel < peaks.size(); ++channel)
    {
        const float* samples = channelBuffers[channel];
        // One pass without branches for the common block of finite samples; a block with NaN or
        // infinite samples is counted again sample by sample.
        const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
        // Seeded with the peak so far, so the peak carries across blocks.
        __m128 peak4 = _mm_set1_ps(peaks[channel]);
        __m128 broken = _mm_setzero_ps();
        int frame = 0;
        for (; frame + 4 <= count; frame += 4)
        {
            const __m128 magnitude = _mm_and_ps(_mm_loadu_ps(samples + frame), absMask);
            // The not-less-or-equal compare is true for NaN as well as for a magnitude above the
            // largest finite float, that is infinity, so one mask catches both.
            broken = _mm_or_ps(broken, _mm_cmpnle_ps(magnitude, largest));
            peak4 = _mm_max_ps(peak4, magnitude);
        }
        for (; frame < count; ++frame)
        {
            const __m128 magnitude = _mm_and_ps(_mm_load_ss(samples + frame), absMask);
            broken = _mm_or_ps(broken, _mm_cmpnle_ss(magnitude, largest));
            peak4 = _mm_max_ss(peak4, magnitude);
        }
        peak4 = _mm_max_ps(peak4, _mm_movehl_ps(peak4, peak4));
        peak4 = _mm_max_ss(peak4, _mm_shuffle_ps(peak4, peak4, 1));
        if (_mm_movemask_ps(broken) == 0)
        {
            peaks[channel] = _mm_cvtss_f32(peak4);
            continue;
        }
        // peaks[channel] was not written on this path, so the recount starts from the earlier peak
        // and takes only finite samples.
        for (frame = 0; frame < count; ++frame)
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
    // Frames are counted once per call, not per channel; a negative count adds nothing.
    frames += std::max(count, 0);
}

void PrintControls(std::ostream& out, const std::vector<SControlInfo>& controls)
{
    for (size_t index = 0; index < controls.size(); ++index)
    {
        const SControlInfo& control = controls[index];
        out << Format("%3.0f  ", static_cast<double>(index + 1)) << control.name << " = " << control.text << " ("
            << RawValue(control) << ", " << Format("%g", control.minimum) << " to " << Format("%g", control.maximum) << ")\n";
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
    // A zero rate shows 0.00 s instead of dividing by zero.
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
    // Percent of the total, clamped to 0..100: 24000 of 48000 frames is 50, which with width 40
    // fills 20 cells.
    int percent = static_cast<int>(std::min<int64_t>(100, std::max<int64_t>(0, done) * 100 / total));
    // Redraws only when the percentage changed; shown starts at -1, so the first call always
    // draws.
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
    // A newline only if a bar was drawn, so a run with no update prints nothing.
    if (shown >= 0)
    {
        out << "\n" << std::flush;
    }
}

}  // namespace HostTool
}  // namespace Platform
