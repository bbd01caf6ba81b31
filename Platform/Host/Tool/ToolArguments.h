#pragma once

// The command line of the test host's tool.

#include <string>
#include <vector>

#include "Platform/Host/Tool/ControlSchedule.h"

namespace Platform {
namespace HostTool {

struct SToolOptions
{
    std::string input;
    std::string output;
    std::string bundle;      // a bundle chosen by path
    std::string bundleDir;   // where TriluneStereo.so and TriluneMono.so are
    int blockSize = 512;
    std::vector<SControlSetting> settings;
    std::string preset;
    std::string loadState;
    std::string saveState;
    std::string midi;
    std::string writeDemo;
    std::string editorPng;   // the editor's picture, after processing
    int sampleRate = 48000;  // for --write-demo and for --list without an input
    int channels = 2;        // for --list without an input
    bool list = false;
    bool progress = true;
    bool help = false;
};

const int kMaxBlockSize = 65536;
// The sample rates the tool runs at, for --rate and for input files alike.
const int kMinSampleRate = 8000;
const int kMaxSampleRate = 384000;
// "8000 to 384000 Hz", for messages.
std::string SampleRateRange();

// False with a message on an unknown option, a missing or bad option value, or missing or extra
// file names.
bool ParseToolArguments(const std::vector<std::string>& arguments, SToolOptions& options, std::string& error);

extern const char kToolUsage[];

}  // namespace HostTool
}  // namespace Platform
