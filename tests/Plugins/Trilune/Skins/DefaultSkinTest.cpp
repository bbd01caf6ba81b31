// The factory default skin of both bundles, loaded from their data folders into a skin window
// the way the editor loads it: pre-parsed, the plug-in's objects published under their ids,
// then created. The plug-in's objects are stand-ins with the equalizer's own descriptions.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Platform/Carbon/Log.h"
#include "Plugins/Trilune/Trilune.h"
#include "Plugins/Trilune/Skins/SkinDriving.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Controls/CurveGraphics.h"
#include "Quarn/Controls/GUIImageActionButton.h"
#include "Quarn/Controls/GUIImageParamButton.h"
#include "Quarn/Controls/GUIImageParamKnob.h"
#include "Quarn/Controls/GUIImageParamMeter.h"
#include "Quarn/Controls/GridGraphics.h"
#include "Quarn/Controls/RulerGraphics.h"
#include "Quarn/Controls/ViewerTestSupport.h"
#include "Quarn/Core/ThreadClock.h"
#include "Quarn/DataModel/Action.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/SkinEngine/GUISkinWindow.h"
#include "Quarn/SkinEngine/SkinModelExposure.h"

namespace {

using namespace Quarn;
using namespace Quarn::SkinEngine;
using namespace Quarn::DataModel::GUIWidgets;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CParamInfo;
using PluginsFilters::CTrilune;
using namespace SkinDriving;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DefaultSkin : public WidgetTest::CWindowFixture, public ::testing::WithParamInterface<CBuild>
{
protected:
    static const int kWidth = 1000;
    static const int kHeight = 700;

    void SetUp() override
    {
        CWindowFixture::SetUp();
        ObjCSend(window, "setFrame:display:", NSMakeRect(0, 0, kWidth, kHeight), NO);
        host.reset(new WidgetTest::CTestWidget(false));
        host->SetSize(Core::C2DSize(kWidth, kHeight));
        ASSERT_TRUE(host->CreateIn(content));
        skin.reset(new CGUISkinWindow());
        skin->SetReportEnabled(true);
        AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
        eq.Initialize(44100.0, true);
    }
    void TearDown() override
    {
        skin.reset();
        host.reset();
        CWindowFixture::TearDown();
    }

    // The bundle's default skin, with the plug-in variables the editor defines for this build.
    std::string PrepareSkin(const CBuild& build)
    {
        Containers::CNamedAttributes& variables = skin->GetUIFactory().GetHandler().GetModelFactory().variables;
        variables.SetValue("PLUGIN_NAME", build.name);
        variables.SetValue("PLUGIN_AUDIO_INPUTS_COUNT", build.channelsText);
        variables.SetValue("PLUGIN_AUDIO_OUTPUTS_COUNT", build.channelsText);
        return SkinFolder(build) + "/default.xml";
    }

    // Publishes what the plug-in publishes and the skin refers to: "dsp.input0" the bypass,
    // "dsp.input1" up the equalizer's parameters, the outputs of every channel (left first) and
    // the response curves.
    void Publish(ISkinModelExposure& references, int channels)
    {
        ISkinModel& model = skin->GetData().GetModel();
        std::vector<CParamInfo> inputs;
        inputs.push_back(CParamInfo(DataModel::Objects::eParamTypeBoolean, 0.0f, 1.0f, 0.0f, "Bypass", "", ""));
        for (int i = 0; i < CTrilune::eParamCount; ++i)
            inputs.push_back(CParamInfo(eq.GetInputParamInfos().Get(i)));
        for (size_t i = 0; i < inputs.size(); ++i)
            Add(model, references, "dsp.input" + std::to_string(i), inputs[i], true);
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < CTrilune::eOutputCount; ++i)
                Add(model, references, "dsp.output" + std::to_string(channel * CTrilune::eOutputCount + i),
                    CParamInfo(eq.GetOutputParamInfos().Get(i)), false);
        eq.UpdateOutputs();
        for (int i = 0; i < CTrilune::eCurveCount; ++i)
        {
            const std::string id = "dsp.output_curve" + std::to_string(i);
            const int flags = references.GetCurveFlags(id.c_str());
            if (flags == 0)
                continue;
            auto* curve = new DataModel::Objects::CConstCaptureCurve(&eq.GetOutputCurveValues().GetValue(i), false);
            curve->GetCurveInfo().CopyFrom(eq.GetOutputCurveInfos().Get(i));
            EXPECT_TRUE(model.AddReadOnlyCurve(id.c_str(), curve, flags, 1));
        }
    }
    void Add(ISkinModel& model, ISkinModelExposure& references, const std::string& id, const CParamInfo& info,
             bool input)
    {
        const int flags = references.GetParamFlags(id.c_str());
        if (flags == 0)
            return;
        auto* param = new CCaptureParam();
        param->GetParamInfo() = info;
        param->SetValue(info.GetDefault());
        params[id] = param;
        if (input)
            EXPECT_TRUE(model.AddParam(id.c_str(), param, flags, 1));
        else
            EXPECT_TRUE(model.AddReadOnlyParam(id.c_str(), static_cast<SkinParamForms::ConstFace*>(param), flags, 1));
    }

    std::map<std::string, float> Values() const
    {
        std::map<std::string, float> values;
        for (const auto& param : params)
            values[param.first] = param.second->GetValue();
        return values;
    }
    bool Load(const CBuild& build)
    {
        const std::string path = PrepareSkin(build);
        ISkinModelExposure* references = skin->PreParseSkin(path.c_str());
        if (references == nullptr)
            return false;
        Publish(*references, build.channels);
        // The editor offers its actions by name where the skin names them.
        if (references->IsReferenced("OpenMenu"))
        {
            EXPECT_TRUE(skin->GetData().GetModel().AddAction(
                "OpenMenu", new DataModel::Objects::CAction(&menuRuns, false), 1));
        }
        return skin->Create(host.get(), path.c_str(), true);
    }
    std::string Messages() const
    {
        std::string text;
        for (const AppKitDriver::CModalRequest& report : AppKitDriver::ModalRequests())
            text += report.informativeText + "\n";
        return text;
    }

    GraphicsTest::CTempFolder folder;
    std::unique_ptr<WidgetTest::CTestWidget> host;
    std::unique_ptr<CGUISkinWindow> skin;
    CTrilune eq;
    std::map<std::string, CCaptureParam*> params;
    struct CRuns : Core::ICommand
    {
        void Execute() override { ++count; }
        int count = 0;
    } menuRuns;
};

TEST_P(DefaultSkin, LoadsWithoutAnyMessageAndShowsItsIdentity)
{
    const CBuild& build = GetParam();
    ASSERT_TRUE(Load(build)) << Messages();
    // Warnings and errors open a box for the user; the default skin opens none.
    EXPECT_TRUE(AppKitDriver::ModalRequests().empty()) << Messages();
    EXPECT_STREQ("Trilune Default", skin->GetName());
    EXPECT_STREQ("Druvan Audio", skin->GetAuthor());
    EXPECT_NE(std::string(), skin->GetComment());
    // Every input and every output of the build is bound, and the response curve.
    for (int i = 0; i <= CTrilune::eParamCount; ++i)
        EXPECT_EQ(1u, params.count("dsp.input" + std::to_string(i))) << i;
    for (int i = 0; i < CTrilune::eOutputCount * build.channels; ++i)
        EXPECT_EQ(1u, params.count("dsp.output" + std::to_string(i))) << i;
    EXPECT_EQ(0u, params.count("dsp.output" + std::to_string(CTrilune::eOutputCount * build.channels)));
    const int meters = int(std::count_if(skin->GetData().GetLightWidgets().begin(),
                                         skin->GetData().GetLightWidgets().end(), [](GUI::ILightWidget* widget) {
                                             return dynamic_cast<CGUIImageParamMeter*>(widget) != nullptr;
                                         }));
    EXPECT_EQ(CTrilune::eOutputCount * build.channels, meters);
}

// Every control, driven by the mouse like a user drives it, moves a parameter; together they
// reach every input of the plug-in.
TEST_P(DefaultSkin, EveryControlMovesItsParameter)
{
    const CBuild& build = GetParam();
    ASSERT_TRUE(Load(build)) << Messages();
    const CReach reach =
        DriveEveryControl(skin->GetData().GetLightWidgets(), window, kHeight, [this] { return Values(); });
    EXPECT_EQ(size_t(CTrilune::eParamCount + 1), reach.reached.size());
    EXPECT_EQ(CTrilune::eParamCount + 1, reach.controls);
    // The menu button opens the editor's menu.
    EXPECT_EQ(1, reach.actionButtons);
    EXPECT_EQ(1, menuRuns.count);
}

// The editor at a few settings, compared with the stored pictures (the first is the README's).
TEST_P(DefaultSkin, LooksAsRecorded)
{
    const CBuild& build = GetParam();
    ASSERT_TRUE(Load(build)) << Messages();
    const Core::C2DSize size = skin->GetSize();
    const auto snapshot = [&](const char* setting) {
        EXPECT_TRUE(MatchesSnapshot(window, size, std::string("default-") + build.bundle + "-" + setting));
    };
    snapshot("flat");

    // A low cut, a presence boost and a high shelf down, with some output on the meters.
    const std::pair<int, float> settings[] = {
        {CTrilune::eLowActive, 1.0f},           {CTrilune::eLowCut, 1.0f},
        {CTrilune::eLowFreq, 80.0f},            {CTrilune::eBand1Active + 8, 1.0f},
        {CTrilune::eBand1Active + 9, 2500.0f},  {CTrilune::eBand1Active + 11, 6.0f},
        {CTrilune::eHighActive, 1.0f},          {CTrilune::eHighGain, -4.5f},
        {CTrilune::eBand1Active + 10, 0.7f},
    };
    Audio::DSP::CParamsValues values(CTrilune::eParamCount);
    for (int i = 0; i < CTrilune::eParamCount; ++i)
        values.SetValue(i, eq.GetInputParamInfos().Get(i).GetDefault());
    for (const auto& setting : settings)
    {
        values.SetValue(setting.first, setting.second);
        params["dsp.input" + std::to_string(setting.first + 1)]->SetValue(setting.second);
    }
    eq.SetInputParamValues(values);
    eq.UpdateOutputs();
    params["dsp.output1"]->SetValue(-12.0f);
    params["dsp.output" + std::to_string(build.channels == 2 ? 4 : 1)]->SetValue(-12.0f);
    params["dsp.output2"]->SetValue(1.0f);
    // The curve viewers read the curve when they draw; a change of the response redraws them.
    host->Invalidate();
    snapshot("shaped");
}

// A frame's budget leaves the default skin a wide margin: its full redraw, flat or with its
// meters moving, weighs a small part of what any frame may draw.
TEST_P(DefaultSkin, FramesWeighFarLessThanTheBudget)
{
    const CBuild& build = GetParam();
    ASSERT_TRUE(Load(build)) << Messages();
    const auto weighed = [&] {
        Graphics::CDrawFrame frame(uint64_t(1) << 62);
        EXPECT_NE(nullptr, WidgetTest::Snapshot(window));
        return frame.GetSpent();
    };
    const uint64_t flat = weighed();
    params["dsp.output1"]->SetValue(-6.0f);
    params["dsp.output2"]->SetValue(1.0f);
    host->Invalidate();
    const uint64_t moving = weighed();
    RecordProperty("flat_frame_weight", std::to_string(flat));
    RecordProperty("frame_weight", std::to_string(moving));
    std::printf("%s: a full redraw weighs %llu (flat %llu), the budget %llu\n", build.bundle,
                static_cast<unsigned long long>(moving), static_cast<unsigned long long>(flat),
                static_cast<unsigned long long>(Graphics::CDrawFrame::kDefaultBudget));
    EXPECT_GT(flat, 0u);
    EXPECT_LT(std::max(flat, moving) * 32, Graphics::CDrawFrame::kDefaultBudget);
}

// The factory skin opens on a machine four times slower or busier than the one the clocks of
// loads and frames were set for, and stays whole while it is kept open and redrawn. Measured at
// a Release build's speed, as the clocks count; its load's time and margin are printed.
TEST_P(DefaultSkin, OpensWithItsClocksAtAQuarterOfTheirBounds)
{
    if (Core::GetBuildSlowdown() != 1)
        GTEST_SKIP() << "the clocks' margin is measured at a Release build's speed";
    const CBuild& build = GetParam();
    std::vector<std::string> logged;
    Platform::SetLogSink([&logged](const char* text) { logged.push_back(text); });
    {
        const CClockBounds quarter(4);
        ASSERT_TRUE(Load(build)) << Messages();
        const size_t spent = skin->GetLoadAccount()->GetUsed(Core::CLoadAccount::eLoadTime);
        for (int round = 0; round < 3; ++round)
        {
            WidgetTest::TurnRunLoop();
            host->Invalidate();
            EXPECT_TRUE(MatchesSnapshot(window, skin->GetSize(), std::string("default-") + build.bundle + "-flat"));
        }
        std::printf("%s: the factory skin's load took %.1f ms, %.1f times below the load's bound\n", build.bundle,
                    double(spent) / 1000.0, double(Core::CLoadAccount::kDefaultLoadTime) / double(std::max<size_t>(spent, 1)));
    }
    Platform::SetLogSink(nullptr);
    EXPECT_TRUE(logged.empty()) << logged.front();
}

// The frequency grid and its labels fall on round frequencies of the response's own axis, as on
// every equalizer: the vertical lines on 20, 50, 100, 200 ... 20000 Hz and the frame's edges,
// the labels 100Hz, 1kHz and 10kHz.
TEST_P(DefaultSkin, FrequencyLinesAndLabelsFallOnRoundFrequencies)
{
    ASSERT_TRUE(Load(GetParam())) << Messages();
    CGUICurveViewer* graph = nullptr;
    CGUIRuler* ruler = nullptr;
    std::vector<GUI::ILightWidget*> grids;
    for (GUI::ILightWidget* widget : skin->GetData().GetLightWidgets())
    {
        if (auto* found = dynamic_cast<CGUICurveViewer*>(widget))
            graph = found;
        if (auto* found = dynamic_cast<CGUIRuler*>(widget))
            ruler = found;
        if (dynamic_cast<CGUIGrid*>(widget) != nullptr || dynamic_cast<CGUICurveGridViewer*>(widget) != nullptr)
            grids.push_back(widget);
    }
    ASSERT_TRUE(graph != nullptr && ruler != nullptr);
    const int W = graph->GetSize().width - 1;
    const auto column = [&](float hz) {
        return int(graph->GetViewer().GetXConfig().ValueToPosition(hz, false) * float(W) + 0.5f);
    };
    std::set<int> expected = {0, W};
    for (float decade : {10.0f, 100.0f, 1000.0f, 10000.0f})
        for (float step : {2.0f, 5.0f, 10.0f})
            if (decade * step <= 20000.0f)
                expected.insert(column(decade * step));
    std::set<int> drawn;
    for (GUI::ILightWidget* grid : grids)
    {
        EXPECT_EQ(graph->GetSize(), grid->GetSize());
        ViewerTest::CRecordingSurface surface;
        grid->GetGraphics()->Draw(surface, nullptr);
        for (const auto& line : surface.Of("line"))
            if (line.points[0].x == line.points[1].x)
                drawn.insert(int(line.points[0].x));
    }
    EXPECT_EQ(expected, drawn);

    ViewerTest::CRecordingSurface labels;
    ruler->GetGraphics()->Draw(labels, nullptr);
    std::vector<std::string> texts;
    for (const auto& label : labels.Of("text"))
        if (label.points[0].x >= 0 && label.points[0].x < ruler->GetSize().width)
            texts.push_back(label.text);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ((std::vector<std::string>{"100Hz", "10kHz", "1kHz"}), texts);
}

// One default skin serves both builds: the bundles ship the same files.
TEST(DefaultSkinFiles, AreTheSameInBothBundles)
{
    const std::filesystem::path stereo = SkinFolder(kBuilds[0]), mono = SkinFolder(kBuilds[1]);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(stereo))
    {
        if (!entry.is_regular_file())
            continue;
        ++files;
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), stereo);
        EXPECT_EQ(ReadFile(entry.path()), ReadFile(mono / relative)) << relative;
    }
    EXPECT_LT(0, files);
    EXPECT_TRUE(std::filesystem::exists(mono / "default.xml"));
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, DefaultSkin, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace
