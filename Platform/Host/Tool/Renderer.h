#pragma once

// Runs a signal through a plug-in instance block by block. Control changes and MIDI events land
// on their sample: a block that holds a control change is split there, so that the change takes
// effect from that sample on; MIDI events go with the block (or part) they fall in, with their
// offset in it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Host/Tool/MidiText.h"
#include "Platform/Host/Tool/PlugInSession.h"
#include "Platform/Host/Tool/Summary.h"

namespace Platform {
namespace HostTool {

struct SScheduledControl
{
    int64_t frame = 0;
    int index = 0;
    double value = 0.0;
};

struct SRenderResult
{
    CSignalStats input;
    CSignalStats output;
    int64_t blocks = 0;
    int64_t unusedControls = 0;  // scheduled at or after the end of the signal
    int64_t unusedMidi = 0;
};

struct SRenderJob
{
    int channels = 0;
    int sampleRate = 0;
    int blockSize = 512;
    std::vector<SScheduledControl> controls;  // sorted by frame
    std::vector<SMidiCCEvent> midi;           // sorted by time
    // Fills the channel buffers with up to the count of frames: the frames read, 0 at the end, -1
    // on an error.
    std::function<int(float* const*, int, std::string&)> read;
    std::function<bool(const float* const*, int, std::string&)> write;
    std::function<void(int64_t)> progress;  // frames done, optional
};

bool Render(IPlugInSession& session, const SRenderJob& job, SRenderResult& result, std::string& error);

}  // namespace HostTool
}  // namespace Platform
