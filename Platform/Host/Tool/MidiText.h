#pragma once

// The MIDI text file: one Control Change a line, "SECONDS CHANNEL CONTROLLER VALUE" (channel 1 to
// 16, controller and value 0 to 127); blank lines and everything after '#' are ignored.
//
//   # sweep the low gain on channel 1, controller 20
//   0.0  1 20 0
//   1.5  1 20 127

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {
namespace HostTool {

struct SMidiCCEvent
{
    double time = 0.0;
    int channel = 1;
    int controller = 0;
    int value = 0;

    uint8_t Status() const { return static_cast<uint8_t>(0xB0 + channel - 1); }
};

// Events sorted by time (equal times in file order). On a bad line, false and a message naming the
// line.
bool ParseMidiText(const std::string& text, std::vector<SMidiCCEvent>& events, std::string& error);

// Reads and parses the file; false with a message when it cannot be read or parsed.
bool LoadMidiTextFile(const std::string& path, std::vector<SMidiCCEvent>& events, std::string& error);

}  // namespace HostTool
}  // namespace Platform
