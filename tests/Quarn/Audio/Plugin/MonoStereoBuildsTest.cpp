/*
 * Checks, once for each build in kBuilds, that the skin variables and output parameters an
 * instance exposes match that build's channel layout. Each run wraps a stereo or mono filter in an
 * instance. DefinePluginSkinVariables then fills a name-value set from the instance's GUI
 * connections. The test compares the audio and parameter counts, and the first and last output
 * names, against the expectation.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "InternalsTestSupport.h"
#include "Quarn/Audio/Plugin/PluginSkinModel.h"
#include "Quarn/Containers/NamedAttributes.h"

namespace {

using namespace Quarn;
using PluginsFilters::CTrilune;

// What a skin sees of each build: the variables it is parsed with and the names of the output
// parameters it binds "dsp.output%d" to (left channel first in stereo).
struct CBuildExpectation
{
    const char* build;
    bool stereo;
    const char* audioCount;  // PLUGIN_AUDIO_INPUTS_COUNT and PLUGIN_AUDIO_OUTPUTS_COUNT
    const char* outputParamsCount;
    const char* firstOutput;  // name of "dsp.output0"
    const char* lastOutput;
};

// Counts are strings because the variables are compared as text. Stereo doubles the audio count (2
// against 1) and the output parameter count (6 against 3).
const CBuildExpectation kBuilds[] = {
    {"stereo", true, "2", "6", "Compression (L)", "Clip (R)"},
    {"mono", false, "1", "3", "Compression", "Clip"},
};

class MonoStereoBuilds : public ::testing::TestWithParam<CBuildExpectation>, public PluginTests::CInternalsFixture
{
};

TEST_P(MonoStereoBuilds, SkinsSeeTheBuildsChannelsAndOutputs)
{
    const CBuildExpectation& expected = GetParam();
    // The cast gives both branches of the conditional the same IFilter pointer type.
    Audio::DSP::IFilter* filter = expected.stereo ? static_cast<Audio::DSP::IFilter*>(new PluginTests::CStereoTrilune())
                                                  : new CTrilune();
    PluginTests::CInstance instance(Config(), filter, nullptr);
    const Audio::Plugin::IPluginGUIConnections& connections = instance.internals->GetConnections();
    Containers::CNamedAttributes variables;
    Audio::Plugin::DefinePluginSkinVariables(&connections, &variables);
    EXPECT_STREQ(expected.audioCount, variables.GetValue("PLUGIN_AUDIO_INPUTS_COUNT"));
    EXPECT_STREQ(expected.audioCount, variables.GetValue("PLUGIN_AUDIO_OUTPUTS_COUNT"));
    EXPECT_STREQ(expected.outputParamsCount, variables.GetValue("PLUGIN_OUTPUT_PARAMS_COUNT"));
    // The bypass and the equalizer's parameters, the same in both builds.
    EXPECT_STREQ(std::to_string(CTrilune::eParamCount + 1).c_str(), variables.GetValue("PLUGIN_INPUT_PARAMS_COUNT"));

    const Audio::Plugin::IPluginParams* outputs = connections.GetOutputParams();
    ASSERT_NE(nullptr, outputs);
    // ASSERT rather than EXPECT, so the reads below never index past a count other than the
    // expected one; with 6 outputs the last name is read at index 5.
    ASSERT_EQ(std::stoi(expected.outputParamsCount), outputs->GetCount());
    EXPECT_STREQ(expected.firstOutput, outputs->Get(0).GetInfo().GetName());
    EXPECT_STREQ(expected.lastOutput, outputs->Get(outputs->GetCount() - 1).GetInfo().GetName());
    for (int i = 0; i < outputs->GetCount(); ++i)
    {
        const std::string name = outputs->Get(i).GetInfo().GetName();
        // In stereo every output name must carry a channel suffix, and in mono none may, e.g.
        // "Compression (L)" against "Compression".
        const bool suffixed = name.find(" (L)") != std::string::npos || name.find(" (R)") != std::string::npos;
        EXPECT_EQ(expected.stereo, suffixed) << name;
    }
}

// The name generator turns each entry's build string into the test's suffix, giving .../stereo and
// .../mono.
INSTANTIATE_TEST_SUITE_P(Trilune, MonoStereoBuilds, ::testing::ValuesIn(kBuilds),
                         [](const ::testing::TestParamInfo<CBuildExpectation>& info) {
                             return std::string(info.param.build);
                         });

}  // namespace
