#pragma once

// The built-in demo signal: two seconds of stereo white noise, then a four-second logarithmic sine
// sweep from 20 Hz to 20 kHz on both channels; the same samples on every run.

#include <string>
#include <vector>

namespace Platform {
namespace HostTool {

const double kDemoNoiseSeconds = 2.0;
const double kDemoSweepSeconds = 4.0;

// Two planar channels at the rate.
std::vector<std::vector<float>> GenerateDemoSignal(int sampleRate);

// Writes the signal as a 32-bit float WAV at the rate.
bool WriteDemoFile(const std::string& path, int sampleRate, std::string& error);

}  // namespace HostTool
}  // namespace Platform
