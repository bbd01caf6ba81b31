/*
 * Tests the host tool's text parsers: control settings written as name=value@time, MIDI controller
 * events given as text lines, the command line, whole numbers within a range, and the check that
 * two paths name one file. Most tests run a table of inputs and expected results through a parser.
 * On a refusal they check that the error message names the offending text, line or path. They also
 * check that a failed parse leaves the caller's output as it was.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Host/Tool/ControlSchedule.h"
#include "Platform/Host/Tool/MidiText.h"
#include "Platform/Host/Tool/ToolArguments.h"
#include "Platform/Host/Tool/ToolFiles.h"
#include "Platform/Host/Tool/ToolTestSupport.h"

namespace {

using namespace Platform::HostTool;

TEST(ControlSetting, ParsesNamesValuesAndTimes)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* name;
        double value;
        double time;
    };
    // Without @ the time is -1. The name is everything before the last '=', inner and trailing
    // spaces kept, so Gain 1 = 2 @ 0 gives 'Gain 1 ' and A=B=1e1 gives A=B with 10. A time of 1e7
    // is accepted, while 1e300, 1e999, negative, empty and non-finite values are refused.
    const Case cases[] = {
        {"Low Gain=6", true, "Low Gain", 6.0, -1.0},
        {"Low Gain=-3.5@1.25", true, "Low Gain", -3.5, 1.25},
        {"Gain 1 = 2 @ 0", true, "Gain 1 ", 2.0, 0.0},
        {"A=B=1e1", true, "A=B", 10.0, -1.0},
        {"Gain", false, "", 0, 0},
        {"=3", false, "", 0, 0},
        {"Gain=", false, "", 0, 0},
        {"Gain=abc", false, "", 0, 0},
        {"Gain=3dB", false, "", 0, 0},
        {"Gain=nan", false, "", 0, 0},
        {"Gain=inf", false, "", 0, 0},
        {"Gain=1@-2", false, "", 0, 0},
        {"Gain=1@", false, "", 0, 0},
        {"Gain=1@1e999", false, "", 0, 0},
        {"Gain=1@1e7", true, "Gain", 1.0, 1e7},
        {"Gain=1@1e300", false, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        SControlSetting setting;
        std::string error;
        ASSERT_EQ(ParseControlSetting(c.text, setting, error), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(setting.name, c.name) << c.text;
            EXPECT_EQ(setting.value, c.value) << c.text;
            EXPECT_EQ(setting.time, c.time) << c.text;
        }
        else
        {
            // A refusal's message contains the whole input text.
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
        }
    }
}

TEST(ControlSetting, SortsStartSettingsFirstThenByTimeKeepingOrder)
{
    // Time -1 marks a start setting. Sorted, b and e come first in their given order, then c at 0,
    // then a and d at 2, giving becad.
    std::vector<SControlSetting> settings = {{"a", 1, 2.0}, {"b", 2, -1.0}, {"c", 3, 0.0}, {"d", 4, 2.0}, {"e", 5, -1.0}};
    SortControlSettings(settings);
    std::string order;
    for (const auto& s : settings)
    {
        order += s.name;
    }
    EXPECT_EQ(order, "becad");
}

TEST(MidiText, ParsesEventsSortedByTimeAndNamesTheBadLine)
{
    std::vector<SMidiCCEvent> events;
    std::string error;
    // Blank lines, # comments, runs of spaces and a CRLF ending are accepted; the two events at
    // 1.5 keep their input order after the one at 0.
    ASSERT_TRUE(ParseMidiText("# comment\n\n1.5 16 7 127   # end\n0 1 20 0\n1.5 2 0 64\r\n", events, error)) << error;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].time, 0.0);
    // Status is 0xB0 plus the channel less one: channel 1 gives 0xB0, 16 gives 0xBF, 2 gives 0xB1.
    EXPECT_EQ(events[0].Status(), 0xB0);
    EXPECT_EQ(events[1].Status(), 0xBF);
    EXPECT_EQ(events[1].controller, 7);
    EXPECT_EQ(events[1].value, 127);
    EXPECT_EQ(events[2].Status(), 0xB1);

    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case bad[] = {
        {"0 1 7", "line 1: expected"},
        {"0 1 7 1 9", "line 1: expected"},
        {"\n-1 1 7 0", "line 2: the time"},
        {"x 1 7 0", "the time"},
        {"nan 1 7 0", "the time"},
        {"1e300 1 7 0", "the time"},
        {"0 0 7 0", "the channel"},
        {"0 17 7 0", "the channel"},
        {"0 1.5 7 0", "the channel"},
        {"0 1 128 0", "the controller"},
        {"0 1 7 -1", "the controller"},
        {"0 1 7 64.5", "the controller"},
        // Far beyond an int: refused by the range, never converted.
        {"0 1e300 7 0", "the channel"},
        {"0 -1e300 7 0", "the channel"},
        {"0 1 9.3e18 0", "the controller"},
        {"0 1 7 1e19", "the controller"},
    };
    for (const Case& c : bad)
    {
        // One event is placed before each parse, so a failure can be seen to leave the vector as
        // it was.
        events.assign(1, SMidiCCEvent());
        EXPECT_FALSE(ParseMidiText(c.text, events, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(events.size(), 1u) << "a failed parse keeps what the caller held";
    }
}

TEST(MidiText, FilesThatAreMissingBinaryOrFoldersFailWithTheirPath)
{
    ToolTest::CScratchFolder folder;
    // Ten bytes: a valid line, then a NUL and a 0x01 byte, so the file is refused even though its
    // first line would parse.
    std::ofstream(folder / "binary.txt", std::ios::binary) << std::string("0 1 7 0\n\0\x01", 10);
    std::ofstream(folder / "good.txt") << "0.25 1 7 100\n";
    std::vector<SMidiCCEvent> events;
    std::string error;
    for (const std::string& path : {folder / "missing.txt", folder / "binary.txt", folder.path})
    {
        EXPECT_FALSE(LoadMidiTextFile(path, events, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    ASSERT_TRUE(LoadMidiTextFile(folder / "good.txt", events, error)) << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value, 100);
}

TEST(ToolArguments, ParsesOptionsAndFiles)
{
    SToolOptions options;
    std::string error;
    // Options and their values come before the two file names, in any order; --no-progress turns
    // progress off.
    ASSERT_TRUE(ParseToolArguments({"--block", "256", "--set", "Gain=3", "--set", "Gain=-3@2", "--preset", "Loud", "--midi", "m.txt",
                                    "--load-state", "in.state", "--save-state", "out.state", "--no-progress", "--bundle",
                                    "B.so", "in.wav", "out.wav"},
                                   options, error))
        << error;
    EXPECT_EQ(options.blockSize, 256);
    ASSERT_EQ(options.settings.size(), 2u);
    EXPECT_EQ(options.settings[1].time, 2.0);
    EXPECT_EQ(options.preset, "Loud");
    EXPECT_EQ(options.midi, "m.txt");
    EXPECT_EQ(options.loadState, "in.state");
    EXPECT_EQ(options.saveState, "out.state");
    EXPECT_FALSE(options.progress);
    EXPECT_EQ(options.bundle, "B.so");
    EXPECT_EQ(options.input, "in.wav");
    EXPECT_EQ(options.output, "out.wav");

    // The same options object is reused, yet input is empty after --list, so each parse starts
    // from defaults.
    ASSERT_TRUE(ParseToolArguments({"--list"}, options, error));
    EXPECT_TRUE(options.list);
    EXPECT_TRUE(options.input.empty());
    ASSERT_TRUE(ParseToolArguments({"--write-demo", "d.wav", "--rate", "44100"}, options, error));
    EXPECT_EQ(options.writeDemo, "d.wav");
    EXPECT_EQ(options.sampleRate, 44100);
    // After --, an argument beginning with - is taken as a file name.
    ASSERT_TRUE(ParseToolArguments({"--", "-odd.wav", "out.wav"}, options, error));
    EXPECT_EQ(options.input, "-odd.wav");
    ASSERT_TRUE(ParseToolArguments({"--help"}, options, error));
    EXPECT_TRUE(options.help);
}

// Whole numbers of the command line and the MIDI text: the range is checked on the number read,
// before it becomes an int, whatever its size.
TEST(WholeNumber, InRangeWholeValuesOnly)
{
    struct Case
    {
        const char* text;
        bool good;
        int value;
    };
    const Case cases[] = {
        {"1", true, 1},          {"512", true, 512},     {" 1e2 ", true, 100}, {"-0", true, 0},
        {"1000", true, 1000},    {"1001", false, 0},     {"-1", false, 0},     {"2.5", false, 0},
        {"1e300", false, 0},     {"-1e300", false, 0},   {"1e19", false, 0},   {"-9.3e18", false, 0},
        {"2147483648", false, 0}, {"1e999", false, 0},   {"nan", false, 0},    {"", false, 0},
    };
    for (const Case& c : cases)
    {
        // -7 marks an unwritten value: a refusal must leave it, and a success must replace it with
        // the parsed number. In the range from 0 to 1000, 1000 passes and 1001 does not; " 1e2 "
        // passes as 100.
        int value = -7;
        EXPECT_EQ(c.good, ParseWholeNumber(c.text, 0, 1000, value)) << c.text;
        EXPECT_EQ(c.good ? c.value : -7, value) << c.text;
    }
}

TEST(ToolArguments, RefusesBadCommandLinesWithAMessage)
{
    // Each command line is refused for its own reason, among them missing or extra file names, an
    // unknown option, an option without its value, an empty preset name, and block sizes that are
    // zero, too large, fractional or far outside an int.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"in.wav"},
        {"a", "b", "c"},
        {"--bogus", "a", "b"},
        {"--block", "0", "a", "b"},
        {"--block", "65537", "a", "b"},
        {"--block", "12.5", "a", "b"},
        {"--block", "1e300", "a", "b"},
        {"--block", "-1e300", "a", "b"},
        {"--rate", "1e19", "--write-demo", "d.wav"},
        {"--list", "--channels", "-9.3e18"},
        {"--block", "a", "b"},
        {"a", "b", "--block"},
        {"--set", "Gain", "a", "b"},
        {"--preset", "", "a", "b"},
        {"--rate", "100", "--write-demo", "d.wav"},
        {"--write-demo", "d.wav", "extra.wav"},
        {"--list", "--channels", "3"},
    };
    for (const auto& arguments : bad)
    {
        SToolOptions options;
        std::string error;
        EXPECT_FALSE(ParseToolArguments(arguments, options, error)) << arguments.size();
        EXPECT_FALSE(error.empty());
    }
}

TEST(ToolFiles, SameFileThroughAnyNameAndNotOtherwise)
{
    ToolTest::CScratchFolder folder;
    std::ofstream(folder / "in.wav") << "x";
    std::filesystem::create_directory(folder / "sub");
    // A symbolic link and a hard link both lead to the input, as do paths through .. and . below.
    std::filesystem::create_symlink(folder / "in.wav", folder / "link.wav");
    std::filesystem::create_hard_link(folder / "in.wav", folder / "hard.wav");
    std::string in = folder / "in.wav";
    for (const std::string& same : {in, folder / "sub/../in.wav", folder / "./in.wav", folder / "link.wav", folder / "hard.wav"})
    {
        EXPECT_TRUE(IsSameFile(in, same)) << same;
    }
    // A file that does not exist, a different file of the same name in sub, and a path through a
    // missing folder are not the same file.
    for (const std::string& other : {folder / "out.wav", folder / "sub/in.wav", folder / "missing/in.wav"})
    {
        EXPECT_FALSE(IsSameFile(in, other)) << other;
    }
    // A relative output path naming the input.
    std::filesystem::path cwd = std::filesystem::current_path();
    // Moves the process's working directory so bare relative names resolve inside the scratch
    // folder; it is moved back before the test ends because the directory is shared by the whole
    // program.
    std::filesystem::current_path(folder.path);
    EXPECT_TRUE(IsSameFile(in, "in.wav"));
    EXPECT_TRUE(IsSameFile("sub/../in.wav", "in.wav"));
    std::filesystem::current_path(cwd);
}

}  // namespace
