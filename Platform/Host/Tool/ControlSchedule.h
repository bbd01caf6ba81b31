#pragma once

// Control settings given on the command line: "NAME=VALUE" before the first block, or
// "NAME=VALUE@SECONDS" at a time into the file.

#include <string>
#include <vector>

namespace Platform {
namespace HostTool {

struct SControlSetting
{
    std::string name;
    double value = 0.0;
    double time = -1.0;  // seconds; negative for "before the first block"

    bool IsAtStart() const { return time < 0.0; }
};

// The latest time a setting or an event may name: far beyond any file, and small enough to count
// in samples at any rate.
const double kMaxEventSeconds = 1e7;

// A whole finite decimal number (leading and trailing blanks allowed); false for anything else.
bool ParseFiniteNumber(const std::string& text, double& number);
// A whole number from low to high as ParseFiniteNumber reads it ("1e2" is 100); the range is
// checked before the number becomes an int, so that no value converts out of range.
bool ParseWholeNumber(const std::string& text, int low, int high, int& value);

bool ParseControlSetting(const std::string& text, SControlSetting& setting, std::string& error);

// The settings in the order they apply: start settings first, then by time; equal times keep the
// order they were given in.
void SortControlSettings(std::vector<SControlSetting>& settings);

}  // namespace HostTool
}  // namespace Platform
