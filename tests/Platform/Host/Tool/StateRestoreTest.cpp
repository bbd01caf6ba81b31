// State files through the tool and the equalizer's stereo bundle: what no state of the plug-in can
// be (another program's XML, an empty or nameless state, texts that would cost the parser far more
// than their size) is refused with the message of malformed text, and every state the plug-in has
// saved, of each version it knows, loads. The saved states are kept beside this file (States/).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"
#include "Platform/Host/Tool/ToolTestSupport.h"
// The bundle's editor loads fonts through fontconfig.
#include "LeakSuppressions.h"

namespace {

using namespace Platform::HostTool;

class StateRestore : public ::testing::Test
{
protected:
    // The host's part of a chunk's header (the plug-in's identity, the chunk's name), which the
    // host library checks before the plug-in sees the text, from a state the instance saved.
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1);
        CTestHostSession session;
        ASSERT_EQ(RunTool({"--list", "--save-state", folder / "saved.state"}, out, err, session, TRILUNE_BUNDLE_DIR),
                  eExitDone)
            << err.str();
        std::ifstream file(folder / "saved.state", std::ios::binary);
        header.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        ASSERT_GT(header.size(), static_cast<size_t>(kChunkHeaderSize));
        header.resize(static_cast<size_t>(kChunkHeaderSize));
    }

    // A state file holding text, as the instance would have saved it.
    void WriteState(const std::string& text, const std::string& path)
    {
        std::vector<uint8_t> chunk = MakeStateChunk(text);
        std::copy(header.begin() + 4, header.end(), chunk.begin() + 4);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    }

    // Runs the tool on a state file holding text; the list of controls goes to out.
    int RunOnState(const std::string& text)
    {
        WriteState(text, folder / "in.state");
        out.str("");
        err.str("");
        CTestHostSession session;
        return RunTool({"--list", "--load-state", folder / "in.state"}, out, err, session, TRILUNE_BUNDLE_DIR);
    }

    static std::string Saved(const std::string& name)
    {
        std::ifstream file(std::string(QUARN_TEST_DATA_DIR) + "/Platform/Host/Tool/States/" + name, std::ios::binary);
        EXPECT_TRUE(file.good()) << name;
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    ToolTest::CScratchFolder folder;
    std::ostringstream out, err;
    std::vector<uint8_t> header;
};

std::string Repeated(const std::string& piece, size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

const char declaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

TEST_F(StateRestore, WhatIsNoStateOfThePlugInIsRefusedLikeMalformedText)
{
    ASSERT_EQ(RunOnState(std::string(declaration) + "<Preset><progName>x</progName>"), eExitPlugIn);
    const std::string malformed = err.str();
    ASSERT_NE(malformed.find("refused the state"), std::string::npos) << malformed;

    std::string attributes;
    for (int i = 0; i < 200000; ++i)
        attributes += " a" + std::to_string(i) + "=\"0\"";
    const std::string saved = Saved("saved-v2.xml");
    const size_t gui = saved.find("<GUI>");
    ASSERT_NE(gui, std::string::npos);
    struct SCase
    {
        const char* what;
        std::string text;
    };
    const SCase cases[] = {
        {"another program's XML", "<html><head><title>Preset</title></head><body><p>version 2</p></body></html>"},
        {"an empty state", std::string(declaration) + "<Preset/>"},
        {"only a program name", std::string(declaration) + "<Preset><progName>Warm</progName></Preset>"},
        // 2.3 MB: an element TinyXML would spend minutes on.
        {"an element of 200,000 attributes", saved.substr(0, gui) + "<GUI" + attributes + ">" + saved.substr(gui + 5)},
        // 4 MB of small elements in a state that is sound otherwise.
        {"a million small elements", saved.substr(0, gui) + Repeated("<a/>", 1000000) + saved.substr(gui)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunOnState(c.text), eExitPlugIn);
        EXPECT_EQ(err.str(), malformed);
        EXPECT_EQ(out.str(), "");
    }
}

// States as the plug-in saved them: today's; with its own MIDI and automation lists; from before the
// model's entry held the model's state; of version 1 (no automation entries, the editor's first
// form of its state) and without a version, as the reading code knows them.
TEST_F(StateRestore, EveryStateThePlugInSavedLoads)
{
    for (const char* name :
         {"saved-v2.xml", "saved-v2-own-settings.xml", "saved-v2-empty-model.xml", "saved-v1.xml", "saved-v0.xml"})
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(RunOnState(Saved(name)), eExitDone) << err.str();
        EXPECT_NE(out.str().find("Low Gain = +6.0"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("High Gain = +5.0"), std::string::npos) << out.str();
    }
}

// The state's own MIDI settings map controller 20 to Low Gain (its ninth input after the bypass)
// over a range far beyond the control's, and --midi moves the controller to 0, 64 and 127: Low Gain
// ends at +40 dB, and the state saved after the run holds that, not the infinity or the 1e30 that
// the mapping's formula gives, and reads back as +40.0.
TEST_F(StateRestore, MidiMovesLowGainOnlyWithinItsRangeWhateverTheStatesMappingSays)
{
    const std::string saved = Saved("saved-v2-own-settings.xml");
    const std::string lowGain = "<number>20</number><enabled>1</enabled><curve>Linear</curve><min>-40</min><max>40</max>";
    const size_t at = saved.find(lowGain);
    ASSERT_NE(at, std::string::npos);
    ASSERT_TRUE(ToolTest::WriteAudio(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100,
                                     std::vector<std::vector<float>>(2, std::vector<float>(44100, 0.1f))));
    std::ofstream(folder / "moves.txt") << "0.1 1 20 0\n0.3 1 20 64\n0.6 1 20 127\n";
    for (const char* range : {"<min>-3.4e38</min><max>3.4e38</max>", "<min>1e30</min><max>1e30</max>"})
    {
        SCOPED_TRACE(range);
        const size_t bounds = at + lowGain.find("<min>");
        WriteState(saved.substr(0, bounds) + range + saved.substr(at + lowGain.size()), folder / "in.state");
        out.str("");
        err.str("");
        CTestHostSession session;
        ASSERT_EQ(RunTool({"--load-state", folder / "in.state", "--midi", folder / "moves.txt", "--save-state",
                           folder / "out.state", folder / "in.wav", folder / "out.wav"},
                          out, err, session, TRILUNE_BUNDLE_DIR),
                  eExitDone)
            << err.str();

        std::ifstream file(folder / "out.state", std::ios::binary);
        const std::string state(std::istreambuf_iterator<char>(file), {});
        const size_t param = state.find("<param8>");
        ASSERT_NE(param, std::string::npos);
        EXPECT_EQ(state.compare(param, 19, "<param8>40</param8>"), 0) << state.substr(param, 40);

        out.str("");
        err.str("");
        CTestHostSession again;
        ASSERT_EQ(RunTool({"--list", "--load-state", folder / "out.state"}, out, err, again, TRILUNE_BUNDLE_DIR),
                  eExitDone)
            << err.str();
        EXPECT_NE(out.str().find("Low Gain = +40.0"), std::string::npos) << out.str();
    }
}

}  // namespace
