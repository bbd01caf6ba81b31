// The factory default skin of both bundles, loaded from their data folders into a skin window
// the way the editor loads it: pre-parsed, the plug-in's objects published under their ids,
// then created. The plug-in's objects are stand-ins with the equalizer's own descriptions.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/SkinEngine/GUISkinWindow.h"
#include "Quarn/SkinEngine/SkinModelExposure.h"

namespace {

using namespace Quarn;
using namespace Quarn::SkinEngine;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CParamInfo;
using PluginsFilters::CTrilune;

struct CBuild
{
    const char* bundle;
    const char* name;
    int channels;
};

const CBuild kBuilds[] = {
    {"TriluneStereo", "Druvan's Trilune 3 (Stereo)", 2},
    {"TriluneMono", "Druvan's Trilune 3 (Mono)", 1},
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

class DefaultSkin : public WidgetTest::CWindowFixture, public ::testing::WithParamInterface<CBuild>
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        ObjCSend(window, "setFrame:display:", NSMakeRect(0, 0, 1000, 700), NO);
        host.reset(new WidgetTest::CTestWidget(false));
        host->SetSize(Core::C2DSize(1000, 700));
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

    // The bundle's Skins folder copied with the plug-in variables the editor defines for this
    // build put in, since the skin window takes no variables of its own.
    std::string PrepareSkin(const CBuild& build)
    {
        const std::filesystem::path source =
            std::filesystem::path(TRILUNE_BUNDLE_DIR) / (std::string(build.bundle) + " data") / "Skins";
        const std::filesystem::path target = std::filesystem::path(folder.Path("Skins"));
        std::filesystem::copy(source, target, std::filesystem::copy_options::recursive);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(target))
        {
            if (entry.path().extension() != ".xml")
                continue;
            std::string text = ReadFile(entry.path());
            ReplaceAll(text, "$PLUGIN_AUDIO_OUTPUTS_COUNT$", std::to_string(build.channels));
            ReplaceAll(text, "$PLUGIN_AUDIO_INPUTS_COUNT$", std::to_string(build.channels));
            ReplaceAll(text, "$PLUGIN_NAME$", build.name);
            std::ofstream(entry.path()) << text;
        }
        return (target / "default.xml").string();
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

    bool Load(const CBuild& build)
    {
        const std::string path = PrepareSkin(build);
        ISkinModelExposure* references = skin->PreParseSkin(path.c_str());
        if (references == nullptr)
            return false;
        Publish(*references, build.channels);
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
    printf("light %zu native %zu size %d %d\n", skin->GetData().GetLightWidgets().size(), skin->GetData().GetWidgets().size(), skin->GetSize().width, skin->GetSize().height);
    auto pixels = WidgetTest::Snapshot(window);
    std::cout << GraphicsTest::MatchesSnapshot(*pixels, (std::string("dbg-") + build.bundle).c_str(), "Plugins/Trilune/Skins/snapshots").message() << std::endl;
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, DefaultSkin, ::testing::ValuesIn(kBuilds),
                         [](const ::testing::TestParamInfo<CBuild>& info) { return std::string(info.param.bundle); });

}  // namespace
