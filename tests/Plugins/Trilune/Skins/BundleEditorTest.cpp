// The default skin in the real editor of each bundle: the bundle loaded through the test host,
// one instance created through its selectors, and that instance's own editor attached to the
// content view of a headless window, as the host's plug-in view attaches it. The skin then sees
// the plug-in's real objects, and the gestures move the plug-in's own parameters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HostPluginLibrary/Adaptors/AdaptorPlugIn.h"
#include "HostPluginLibrary/Processes/ProcessGroup.h"
#include "Platform/AppKit/Controls.h"
#include "Platform/AppKit/Driver.h"
#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Platform/Host/TestHost.h"
#include "Platform/Host/TestHostInstance.h"
#include "Plugins/Trilune/Skins/SkinDriving.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Quarn/Controls/CurveGraphics.h"
#include "Quarn/Controls/GUIImageParamMeter.h"
#include "Quarn/Controls/GridGraphics.h"
#include "Quarn/Controls/XY/GUICurveRulers.h"
#include "Quarn/Controls/ParamTextWidget.h"
#include "Quarn/Controls/XY/XYCurvesGraphics.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"
#include "tests/ScratchFolder.h"

namespace {

using namespace Quarn;
using namespace SkinDriving;
using AppKitDriver::CModalRequest;
using PluginsFilters::CTrilune;

enum : uint32_t
{
    kCreateProcess = 19,
    kDeleteProcess = 20,
};

class BundleEditor : public WidgetTest::CWindowFixture, public ::testing::WithParamInterface<CBuild>
{
protected:
    static const int kWidth = 1000;
    static const int kHeight = 700;

    static void SetUpTestSuite()
    {
        // The editor stores the skin it shows in the user's global settings.
        TestSupport::UseScratchConfigurationFolder("trilune-editor");
        Platform::RegisterStandInFrameworks();
        Platform::SetHostTakesAnyBlockLength(true);
    }
    static void TearDownTestSuite()
    {
        Platform::SetHostTakesAnyBlockLength(false);
        Platform::UnregisterStandInFrameworks();
    }

    void SetUp() override
    {
        CWindowFixture::SetUp();
        ObjCSend(window, "setFrame:display:", NSMakeRect(0, 0, kWidth, kHeight), NO);
        // Every box and panel is written down; a menu is recorded and dismissed, an open panel
        // picks the file the test names, if any, once.
        AppKitDriver::SetModalResponder([this](const CModalRequest& request) -> NSInteger {
            if (request.kind == CModalRequest::eMenu)
            {
                ++menus;
                for (size_t i = 0; i < request.items.size(); ++i)
                    if (request.items[i] == menuChoice)
                        return NSInteger(i);
                return -1;
            }
            if (request.kind == CModalRequest::eOpenPanel && !pick.empty())
            {
                AppKitDriver::SetPanelFilename(request.object, pick.c_str());
                pick.clear();
                return NSOKButton;
            }
            transcript.push_back(request.messageText + ": " + request.informativeText);
            return request.kind == CModalRequest::eAlert ? 1000 : NSInteger(NSCancelButton);
        });
        bundle.reset(new Platform::CTestHostBundle(
            std::string(TRILUNE_BUNDLE_DIR) + "/" + GetParam().bundle + ".so"));
        ASSERT_TRUE(bundle->IsOpen());
        ASSERT_EQ(0, bundle->GetHost().Call(kCreateProcess, bundle->GetType(), &processID));
        void* plugIn = Platform::CHostPlugInInstance::FindPlugIn(processID, bundle->GetType());
        ASSERT_TRUE(plugIn != nullptr && instance.Attach(plugIn));
        // The instance as the host's plug-in view reaches it: its process, from the data the
        // instance published for its render routine.
        CProcess* process = static_cast<const SAdaptorCustomData*>(instance.GetCustomData())->process;
        effect = dynamic_cast<QuarnExt::RTASPlugin::CRTASEffectProcess*>(process);
        ASSERT_NE(nullptr, effect);
        editor = dynamic_cast<Audio::Plugin::CAudioPluginSkinGUI*>(effect->GetInternals().GetEditor());
        ASSERT_NE(nullptr, editor);
        editor->GetSkinWindow().SetReportEnabled(true);
    }
    void TearDown() override
    {
        if (editor != nullptr)
            editor->Detach();
        if (processID != 0)
            bundle->GetHost().Call(kDeleteProcess, bundle->GetType(), processID);
        // A host's run loop goes on after the editor closes: what the editor posted runs and
        // lets go of its views before the bundle goes.
        Pump();
        // The window and the autorelease pool let go of the editor's views while the bundle
        // that made their classes is still there.
        CWindowFixture::TearDown();
        bundle.reset();
    }

    // As the host's plug-in view does: attach, then show.
    bool Attach()
    {
        if (!editor->Attach(content))
            return false;
        editor->SetVisible(true);
        return true;
    }
    std::vector<GUI::ILightWidget*> Widgets() { return editor->GetSkinWindow().GetData().GetLightWidgets(); }
    Audio::Plugin::IPluginParams& Inputs() { return *effect->GetInternals().GetInputParams(); }

    // The plug-in's input parameters by the ids a skin names them with.
    CValues Values()
    {
        CValues values;
        for (int i = 0; i < Inputs().GetCount(); ++i)
            values["dsp.input" + std::to_string(i)] = Inputs().Get(i).GetValue();
        return values;
    }

    // Runs the GUI thread's queue and timers long enough for the editor's timer proxies to take
    // what the plug-in published.
    static void Pump()
    {
        for (int i = 0; i < 30; ++i)
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    }

    // Blocks of a steady tone through the instance, so that the plug-in publishes its response
    // curves and its meters.
    void Render(float level)
    {
        const int channels = instance.GetInputCount();
        const int frames = 512;
        std::vector<std::vector<float>> in(static_cast<size_t>(channels), std::vector<float>(frames));
        std::vector<std::vector<float>> out(static_cast<size_t>(channels), std::vector<float>(frames));
        std::vector<float> fallback(size_t(frames), 0.0f);
        double phase = 0.0;
        for (int block = 0; block < 20; ++block)
        {
            for (int i = 0; i < frames; ++i, phase += 2.0 * 3.14159265358979 * 1000.0 / 44100.0)
                for (auto& channel : in)
                    channel[size_t(i)] = level * float(std::sin(phase));
            for (int c = 0; c < channels; ++c)
            {
                instance.SetPortBuffer(c, in[size_t(c)].data());
                instance.SetPortBuffer(channels + c, out[size_t(c)].data());
            }
            instance.Render(frames, fallback.data());
        }
    }

    std::unique_ptr<Platform::CTestHostBundle> bundle;
    int32_t processID = 0;
    Platform::CHostPlugInInstance instance;
    QuarnExt::RTASPlugin::CRTASEffectProcess* effect = nullptr;
    Audio::Plugin::CAudioPluginSkinGUI* editor = nullptr;
    std::vector<std::string> transcript;
    int menus = 0;
    std::string pick;
    std::string menuChoice;  // the item a menu answers with, else none
};

TEST_P(BundleEditor, ShowsTheDefaultSkinWithoutAnyMessage)
{
    const CBuild& build = GetParam();
    ASSERT_TRUE(Attach());
    EXPECT_TRUE(transcript.empty()) << transcript.front();
    EXPECT_EQ(SkinFolder(build) + "/default.xml", editor->GetSkinPath());
    EXPECT_STREQ("Trilune Default", editor->GetSkinWindow().GetName());
    EXPECT_EQ(editor->GetSkinWindow().GetSize(), editor->GetSize());
    // The build's own meters: one per output parameter of each channel.
    int meters = 0;
    for (GUI::ILightWidget* widget : Widgets())
        meters += dynamic_cast<DataModel::GUIWidgets::CGUIImageParamMeter*>(widget) != nullptr ? 1 : 0;
    EXPECT_EQ(CTrilune::eOutputCount * build.channels, meters);
}

// The about box credits the maker that the bundle's product information names.
TEST_P(BundleEditor, AboutBoxCreditsTheMaker)
{
    const std::string product = GetParam().name;
    ASSERT_TRUE(Attach());
    menuChoice = "About";
    editor->OpenMenu();
    EXPECT_EQ(std::vector<std::string>{"About " + product + ": " + product +
                                       " (v3.52)\nby Druvan Audio (www.druvan-audio.example)\n"
                                       "\nSkin: Trilune Default\nSkin design: Druvan Audio"
                                       "\nSkin comment: The factory skin: every control of the equalizer, its response "
                                       "and its meters.\nSkinning engine version: 1.8"
                                       "\n\nLegal notice:\nCopyright (c) 2004-2014 Druvan Audio"},
              transcript);
}

// Every control, driven by the mouse, moves one parameter of the plug-in itself; together they
// reach every input, the bypass included. The menu button opens the editor's menu.
TEST_P(BundleEditor, EveryControlMovesThePluginsOwnParameter)
{
    ASSERT_TRUE(Attach());
    ASSERT_EQ(CTrilune::eParamCount + 1, Inputs().GetCount());
    const CReach reach = DriveEveryControl(Widgets(), window, kHeight, [this] { return Values(); });
    EXPECT_EQ(size_t(CTrilune::eParamCount + 1), reach.reached.size());
    EXPECT_EQ(CTrilune::eParamCount + 1, reach.controls);
    EXPECT_EQ(1, reach.actionButtons);
    Pump();
    EXPECT_EQ(1, menus);
    EXPECT_TRUE(transcript.empty()) << transcript.front();
}

// The header names the control under the mouse and shows its value: one text, in one spot, that
// follows the mouse from control to control and goes when the mouse is over none.
TEST_P(BundleEditor, ShowsTheControlUnderTheMouse)
{
    using DataModel::GUIWidgets::CGUIParamTextWidget;
    ASSERT_TRUE(Attach());
    const Core::C2DPoint nowhere(2, 2);
    SkinDriving::Mouse(window, kHeight, NSMouseMoved, nowhere);
    Pump();
    // The spot's texts are the parameter texts hidden while the mouse is over no control; the
    // controls' own values stay shown.
    std::vector<CGUIParamTextWidget*> spot;
    for (GUI::ILightWidget* widget : Widgets())
        if (auto* text = dynamic_cast<CGUIParamTextWidget*>(widget))
            if (!text->IsVisible())
                spot.push_back(text);
    ASSERT_EQ(size_t(CTrilune::eParamCount + 1), spot.size());
    for (CGUIParamTextWidget* text : spot)
        EXPECT_EQ(Centre(spot.front()), Centre(text));
    const auto shown = [&spot] {
        std::vector<std::string> texts;
        for (CGUIParamTextWidget* text : spot)
            if (text->IsVisible())
                texts.push_back(text->GetViewer().GetValue());
        return texts;
    };
    // The parameter's name and the value as the plug-in writes it, with its unit; a momentary
    // command has only its name.
    const auto expected = [this](const std::string& id) {
        const auto& param = Inputs().Get(std::stoi(id.substr(std::string("dsp.input").size())));
        const DataModel::Objects::IConstParamInfo& info = param.GetInfo();
        if (info.GetType() == DataModel::Objects::eParamTypeTrigger)
            return std::string(info.GetName());
        char* value = nullptr;
        info.GetValueToText().ValueToText(param.GetValue(), value);
        std::string text = std::string(info.GetName()) + ": " + value + " " + info.GetUnit();
        delete[] value;
        return text;
    };

    // Each control is driven, so that the text shows the value it moved to, and the mouse comes
    // back over it; the walk goes straight from one control to the next.
    const CReach reach =
        DriveEveryControl(Widgets(), window, kHeight, [this] { return Values(); },
                          [&](GUI::ILightWidget* control, const std::string& param) {
                              SkinDriving::Mouse(window, kHeight, NSMouseMoved, Centre(control));
                              EXPECT_EQ(std::vector<std::string>{expected(param)}, shown()) << param;
                          });
    EXPECT_EQ(size_t(CTrilune::eParamCount + 1), reach.reached.size());
    SkinDriving::Mouse(window, kHeight, NSMouseMoved, nowhere);
    EXPECT_EQ(std::vector<std::string>(), shown());
    EXPECT_TRUE(transcript.empty()) << transcript.front();
}

// The brightest of a snapshot pixel's three colours.
int Brightness(const Graphics::IBitmap& pixels, int x, int y)
{
    const uint32_t p = GraphicsTest::Pixel32(pixels, x, y);
    return int(std::max({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu}));
}

// The gain labels beside the response, as the user reads them: the middle of each label's ink
// lies within a pixel of the grid line of its value.
TEST_P(BundleEditor, GainLabelsAreCentredOnTheirGridLines)
{
    ASSERT_TRUE(Attach());
    Render(0.0f);
    Pump();
    GUI::ILightWidget* ruler = nullptr;
    GUI::ILightWidget* grid = nullptr;
    for (GUI::ILightWidget* widget : Widgets())
    {
        if (dynamic_cast<DataModel::GUIWidgets::CGUIYCurveRuler*>(widget) != nullptr)
            ruler = widget;
        if (dynamic_cast<DataModel::GUIWidgets::CGUICurveGridViewer*>(widget) != nullptr)
            grid = widget;
    }
    ASSERT_TRUE(ruler != nullptr && grid != nullptr);
    // The response lies on the 0 dB line; without it the line shows alone.
    for (GUI::ILightWidget* widget : Widgets())
        if (dynamic_cast<DataModel::GUIWidgets::CGUICurveViewer*>(widget) != nullptr)
            widget->SetVisible(false);
    Pump();
    auto pixels = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, pixels);

    // The grid's horizontal lines: rows lit across nearly the whole grid (the panel's brightest
    // colour is 48, a line's at least 88).
    const Core::C2DPoint g = Origin(grid);
    const Core::C2DSize gridSize = grid->GetSize();
    std::vector<int> lines;
    for (int y = g.y; y < g.y + gridSize.height; ++y)
    {
        int lit = 0;
        for (int x = g.x + 1; x < g.x + gridSize.width - 1; ++x)
            lit += Brightness(*pixels, x, y) > 70 ? 1 : 0;
        if (lit * 10 > (gridSize.width - 2) * 9)
            lines.push_back(y);
    }
    // The labels: runs of rows with text ink (the text's brightest colour is 224).
    const Core::C2DPoint r = Origin(ruler);
    const Core::C2DSize rulerSize = ruler->GetSize();
    std::vector<double> labels;
    int top = -1;
    for (int y = r.y; y <= r.y + rulerSize.height; ++y)
    {
        bool ink = false;
        for (int x = r.x; y < r.y + rulerSize.height && x < r.x + rulerSize.width && !ink; ++x)
            ink = Brightness(*pixels, x, y) > 120;
        if (ink && top < 0)
            top = y;
        if (!ink && top >= 0)
        {
            labels.push_back((top + y - 1) / 2.0);
            top = -1;
        }
    }
    ASSERT_EQ(5u, lines.size());
    ASSERT_EQ(5u, labels.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NEAR(double(lines[i]), labels[i], 1.0) << "label " << i << " from the top";
}

// The real editor at a few settings, the plug-in rendering a tone so that its response curve and
// its meters are the plug-in's own.
TEST_P(BundleEditor, LooksAsRecorded)
{
    const CBuild& build = GetParam();
    ASSERT_TRUE(Attach());
    const auto snapshot = [&](const char* setting) {
        Pump();
        EXPECT_TRUE(MatchesSnapshot(window, editor->GetSize(), std::string("editor-") + build.bundle + "-" + setting));
    };
    Render(0.0f);
    snapshot("flat");

    // A low cut, a presence boost and a high shelf down, the signal driven hard enough to clip.
    const std::pair<int, float> settings[] = {
        {CTrilune::eLowActive, 1.0f},          {CTrilune::eLowCut, 1.0f},
        {CTrilune::eLowFreq, 80.0f},           {CTrilune::eBand1Active + 8, 1.0f},
        {CTrilune::eBand1Active + 9, 2500.0f}, {CTrilune::eBand1Active + 11, 6.0f},
        {CTrilune::eBand1Active + 10, 0.7f},   {CTrilune::eHighActive, 1.0f},
        {CTrilune::eHighGain, -4.5f},          {CTrilune::ePost, 6.0f},
    };
    for (const auto& setting : settings)
        Inputs().Get(setting.first + 1).SetValue(setting.second);
    Render(0.9f);
    // The mouse over the last knob, the Post gain, which the header then names.
    GUI::ILightWidget* lastKnob = nullptr;
    for (GUI::ILightWidget* widget : Widgets())
        if (dynamic_cast<DataModel::GUIWidgets::CGUIImageParamKnob*>(widget) != nullptr)
            lastKnob = widget;
    ASSERT_NE(nullptr, lastKnob);
    SkinDriving::Mouse(window, kHeight, NSMouseMoved, Centre(lastKnob));
    snapshot("shaped");
    EXPECT_TRUE(transcript.empty()) << transcript.front();
}

// A skin that fails however it fails (a window that grows past what a host can show either way,
// more pixels than an editor may hold, a text past any use, nested collections past the bound)
// leaves nothing behind: the editor falls back to the default skin, pixel for pixel the editor
// that opened on the default skin.
TEST_P(BundleEditor, FallsBackToTheDefaultSkinPixelForPixelAfterAnyRefusedSkin)
{
    const CBuild& build = GetParam();
    // The fallback is the editor's, the same in both builds.
    if (std::string(build.bundle) != "TriluneStereo")
        GTEST_SKIP() << "shown with the stereo build";
    const std::string nested = "<MODEL><COLLECTION id=\"a\" count=\"64\" item_name=\"i\">"
                               "<COLLECTION id=\"$i$.b\" count=\"64\" item_name=\"j\">"
                               "<COLLECTION id=\"$j$.c\" count=\"64\"><PARAM id=\"$item_id$.p\"/></COLLECTION>"
                               "</COLLECTION></COLLECTION></MODEL>";
    const std::string refused[] = {
        "<COLUMN v_margin=\"2147483647\"><TEXT value=\"x\"/></COLUMN>",
        "<TEXT value=\"x\" height=\"2147483647\"/>",
        "<TEXT value=\"x\" height=\"16777219\"/>",
        "<COLUMN h_margin=\"2147483647\"><TEXT value=\"x\"/></COLUMN>",
        "<TEXT value=\"x\" width=\"2147483647\"/>",
        "<TEXT value=\"x\" width=\"5000\" height=\"5000\"/>",
        "<TEXT value=\"t\" font_size=\"32000\"/>",
        nested,
    };
    // What the user sees of the editor once the run loop has turned.
    const auto picture = [&] {
        Render(0.0f);
        Pump();
        const Core::C2DSize size = editor->GetSize();
        std::vector<uint32_t> pixels;
        auto shown = WidgetTest::Snapshot(window);
        if (shown != nullptr)
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    pixels.push_back(GraphicsTest::Pixel32(*shown, x, y));
        return pixels;
    };
    GraphicsTest::CTempFolder folder;
    std::vector<std::vector<uint32_t>> fallbacks;
    for (const std::string& body : refused)
    {
        SCOPED_TRACE(body);
        const std::string path = folder.Path("refused.xml");
        std::ofstream(path) << "<SKIN>" << body << "</SKIN>";
        // The state names the skin before the editor opens, as a host's project does.
        Serialization::CMemDataObject state;
        state.WriteBool("useDefault", false);
        state.WriteString("skinFile", path.c_str());
        editor->DeSerialize(state);
        transcript.clear();
        ASSERT_TRUE(Attach());
        ASSERT_EQ(4u, transcript.size());
        EXPECT_EQ(0u, transcript[0].find("Skin Parsing Error: ")) << transcript[0];
        EXPECT_EQ("Information: Loading global skin.", transcript.back());
        EXPECT_EQ(SkinFolder(build) + "/default.xml", editor->GetSkinPath());
        fallbacks.push_back(picture());
        editor->Detach();
    }
    ASSERT_TRUE(Attach());
    const std::vector<uint32_t> expected = picture();
    EXPECT_TRUE(MatchesSnapshot(window, editor->GetSize(), std::string("editor-") + build.bundle + "-flat"));
    const int width = editor->GetSize().width;
    for (size_t i = 0; i < fallbacks.size(); ++i)
    {
        ASSERT_EQ(expected.size(), fallbacks[i].size()) << refused[i];
        const auto first = std::mismatch(expected.begin(), expected.end(), fallbacks[i].begin()).first;
        const long at = long(first - expected.begin());
        EXPECT_TRUE(first == expected.end())
            << refused[i] << ": the first pixel that differs is (" << at % width << ", " << at / width << ")";
    }
}

// A skin of the user's own that plots two of the plug-in's response curves against each other,
// curves no other element names: the editor publishes them for the graph.
TEST_P(BundleEditor, AnXYGraphGetsThePluginsCurvesOnlyItNames)
{
    ASSERT_TRUE(Attach());
    const std::string folder = TestSupport::MakeScratchFolderRemovedAtExit("trilune-xy-skin");
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/xy.xml";
    pick = path;
    std::ofstream(path) << "<SKIN width=\"200\" height=\"200\"><XY_CURVES_GRAPH x_curve_id=\"dsp.output_curve2\""
                           " y_curve_id=\"dsp.output_curve3\" width=\"180\" height=\"180\"/></SKIN>";
    editor->SetPresetSkin();
    EXPECT_TRUE(transcript.empty()) << transcript.front();
    ASSERT_EQ(path, editor->GetSkinPath());
    auto* graph = dynamic_cast<DataModel::GUIWidgets::CXYCurvesViewer*>(Widgets().at(0));
    ASSERT_NE(nullptr, graph);
    SkinEngine::ISkinModel& model = editor->GetSkinWindow().GetData().GetModel();
    const auto* x =
        SkinEngine::FindSkinObject<SkinEngine::IConstSkinCurve>(model.GetObjects(), "dsp.output_curve2", false);
    const auto* y =
        SkinEngine::FindSkinObject<SkinEngine::IConstSkinCurve>(model.GetObjects(), "dsp.output_curve3", false);
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x, &graph->xViewer.GetCurve());
    EXPECT_EQ(y, &graph->yViewer.GetCurve());
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, BundleEditor, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace

// The host library linked in for the instance's types asks for the product's process group;
// this program is no bundle and never makes one.
CProcessGroup* CProcessGroup::CreateProcessGroup()
{
    return nullptr;
}
