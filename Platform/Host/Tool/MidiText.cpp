/*
 * Parses the MIDI text format line by line into Control Change events, and loads it from a file.
 * Events go into a local vector that is sorted and swapped into the caller's only when every line
 * parsed, so on an error the caller's events stay as they were.
 */
#include "Platform/Host/Tool/MidiText.h"

#include <algorithm>
#include <sstream>

#include "Platform/Host/Tool/ControlSchedule.h"
#include "Platform/Host/Tool/ToolFiles.h"

namespace Platform {
namespace HostTool {

bool ParseMidiText(const std::string& text, std::vector<SMidiCCEvent>& events, std::string& error)
{
    std::vector<SMidiCCEvent> parsed;
    // The streams rethrow what their reading met (memory running out), which would otherwise end
    // the file early or split a line wrongly without a word.
    std::istringstream lines(text);
    lines.exceptions(std::ios::badbit);
    std::string line;
    // The count includes blank and comment lines, so messages name the line as it stands in the
    // file.
    for (int number = 1; std::getline(lines, line); ++number)
    {
        // Without a '#', find gives npos and the whole line stays.
        line = line.substr(0, line.find('#'));
        std::istringstream stream(line);
        stream.exceptions(std::ios::badbit);
        std::vector<std::string> words;
        // Any run of blanks or tabs separates the words.
        for (std::string word; stream >> word;)
        {
            words.push_back(word);
        }
        if (words.empty())
        {
            continue;
        }
        std::string where = "line " + std::to_string(number) + ": ";
        if (words.size() != 4)
        {
            error = where + "expected SECONDS CHANNEL CONTROLLER VALUE";
            return false;
        }
        SMidiCCEvent event;
        if (!ParseFiniteNumber(words[0], event.time) || event.time < 0.0 || event.time > kMaxEventSeconds)
        {
            error = where + "the time must be a number of seconds from 0 to 1e7";
            return false;
        }
        if (!ParseWholeNumber(words[1], 1, 16, event.channel))
        {
            error = where + "the channel must be a whole number from 1 to 16";
            return false;
        }
        if (!ParseWholeNumber(words[2], 0, 127, event.controller) || !ParseWholeNumber(words[3], 0, 127, event.value))
        {
            error = where + "the controller and the value must be whole numbers from 0 to 127";
            return false;
        }
        parsed.push_back(event);
    }
    std::stable_sort(parsed.begin(), parsed.end(), [](const SMidiCCEvent& a, const SMidiCCEvent& b) { return a.time < b.time; });
    events.swap(parsed);
    return true;
}

bool LoadMidiTextFile(const std::string& path, std::vector<SMidiCCEvent>& events, std::string& error)
{
    const size_t limit = 16 * 1024 * 1024;
    std::string text;
    if (!ReadSmallFile(path, limit, text, error))
    {
        return false;
    }
    // Binary content is refused as a whole, before any line is parsed.
    if (text.find('\0') != std::string::npos)
    {
        error = path + " is not a MIDI text file (it holds NUL bytes)";
        return false;
    }
    if (!ParseMidiText(text, events, error))
    {
        // The message becomes "PATH, line N: ...".
        error = path + ", " + error;
        return false;
    }
    return true;
}

}  // namespace HostTool
}  // namespace Platform
