// The test host's command-line tool on the equalizer's bundles: controls by name in their own
// units, a file rendered through the stereo bundle, a mono file through the mono bundle.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"
#include "Platform/Host/Tool/ToolTestSupport.h"

namespace {

using namespace Platform::HostTool;

class TriluneTool : public ::testing::Test
{
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1); }

    int Run(const std::vector<std::string>& arguments)
    {
        out.str("");
        err.str("");
        CTestHostSession session;
        return RunTool(arguments, out, err, session, TRILUNE_BUNDLE_DIR);
    }

    ToolTest::CScratchFolder folder;
    std::ostringstream out, err;
};

TEST_F(TriluneTool, ListsAndSetsControlsInTheirOwnUnits)
{
    ASSERT_EQ(Run({"--list", "--set", "Low Gain=6", "--set", "Low Active=1", "--set", "Freq 2=1000"}), eExitDone) << err.str();
    const std::string listing = out.str();
    EXPECT_NE(listing.find("Low Gain = +6.0 (6, -40 to 40)"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Low Active = On (1, 0 to 1)"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Freq 2 = 1000"), std::string::npos) << listing;
    EXPECT_NE(listing.find("High Gain = +0.0"), std::string::npos) << listing;

    EXPECT_EQ(Run({"--list", "--set", "Low Gain=41"}), eExitPlugIn);
    EXPECT_NE(err.str().find("\"Low Gain\": 41 is outside -40 to 40"), std::string::npos) << err.str();
}

TEST_F(TriluneTool, RendersStereoAndMonoFilesThroughTheirBundles)
{
    for (int channels : {2, 1})
    {
        SCOPED_TRACE(channels);
        std::vector<std::vector<float>> signal(static_cast<size_t>(channels), std::vector<float>(9600));
        uint32_t state = 1;
        for (auto& channel : signal)
        {
            for (float& sample : channel)
            {
                state = state * 1664525u + 1013904223u;
                sample = 0.25f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
            }
        }
        signal[0][100] = std::numeric_limits<float>::quiet_NaN();
        ASSERT_TRUE(ToolTest::WriteAudio(folder / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, signal));
        ASSERT_EQ(Run({"--set", "Post=-6", "--set", "Post=0@0.1", "--block", "300", folder / "in.wav", folder / "out.wav"}), eExitDone)
            << err.str();
        EXPECT_NE(out.str().find("processed 9600 frames"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("non-finite input samples: 1 NaN, 0 infinite"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("non-finite output samples: "), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("outputs:\n  "), std::string::npos) << out.str();
        auto written = ToolTest::ReadAudio(folder / "out.wav");
        ASSERT_EQ(written.size(), static_cast<size_t>(channels));
        ASSERT_EQ(written[0].size(), 9600u);
        // The NaN never spreads through the filters' state: at most the sample itself is not finite.
        double energy = 0.0;
        int nonFinite = 0;
        for (const auto& channel : written)
        {
            for (float sample : channel)
            {
                nonFinite += !std::isfinite(sample);
                energy += std::isfinite(sample) ? double(sample) * sample : 0.0;
            }
        }
        EXPECT_LE(nonFinite, 1);
        EXPECT_GT(energy, 0.0) << "the equalizer passed the noise on";
        // Post at -6 dB until 0.1 s (4800 frames), then at 0 dB: a quarter of the power, then all.
        auto ratio = [&](size_t from, size_t to) {
            double in = 0.0, outPower = 0.0;
            for (size_t i = from; i < to; ++i)
            {
                if (std::isfinite(signal[0][i]) && std::isfinite(written[0][i]))
                {
                    in += double(signal[0][i]) * signal[0][i];
                    outPower += double(written[0][i]) * written[0][i];
                }
            }
            return outPower / in;
        };
        EXPECT_NEAR(ratio(1000, 4500), 0.25, 0.05);
        EXPECT_NEAR(ratio(6000, 9500), 1.0, 0.1);
    }
}

}  // namespace
