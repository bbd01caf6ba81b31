#include "Platform/Host/Tool/ControlSchedule.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace Platform {
namespace HostTool {

bool ParseFiniteNumber(const std::string& text, double& number)
{
    // A classic-locale stream, so that a user's locale never turns "0.5" into 0.
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    // A stream keeps an exception of its reading to itself and calls the text no number: memory
    // that ran out must reach the caller as what it is.
    stream.exceptions(std::ios::badbit);
    double value = 0.0;
    if (!(stream >> value) || !std::isfinite(value))
    {
        return false;
    }
    stream >> std::ws;
    if (!stream.eof())
    {
        return false;
    }
    number = value;
    return true;
}

bool ParseWholeNumber(const std::string& text, int low, int high, int& value)
{
    double number = 0.0;
    if (!ParseFiniteNumber(text, number) || !(number >= low && number <= high) || std::floor(number) != number)
    {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool ParseControlSetting(const std::string& text, SControlSetting& setting, std::string& error)
{
    // The last '=' splits, so that a name may hold one; the time follows the value.
    size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0)
    {
        error = "control setting \"" + text + "\" is not NAME=VALUE or NAME=VALUE@SECONDS";
        return false;
    }
    SControlSetting parsed;
    parsed.name = text.substr(0, equals);
    std::string value = text.substr(equals + 1);
    size_t at = value.find('@');
    if (at != std::string::npos)
    {
        if (!ParseFiniteNumber(value.substr(at + 1), parsed.time) || parsed.time < 0.0 || parsed.time > kMaxEventSeconds)
        {
            error = "control setting \"" + text + "\": the time after '@' must be a number of seconds from 0 to 1e7";
            return false;
        }
        value.resize(at);
    }
    if (!ParseFiniteNumber(value, parsed.value))
    {
        error = "control setting \"" + text + "\": the value must be a finite number";
        return false;
    }
    setting = parsed;
    return true;
}

void SortControlSettings(std::vector<SControlSetting>& settings)
{
    std::stable_sort(settings.begin(), settings.end(),
                     [](const SControlSetting& a, const SControlSetting& b) { return std::max(a.time, -1.0) < std::max(b.time, -1.0); });
}

}  // namespace HostTool
}  // namespace Platform
