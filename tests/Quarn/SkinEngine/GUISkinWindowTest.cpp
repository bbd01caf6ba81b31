#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "HangGuard.h"
#include "Platform/AppKit/Driver.h"
#include "Platform/Carbon/Log.h"
#include "Platform/CoreFoundation/Clock.h"
#include "Platform/CoreFoundation/ThreadClock.h"
#include "Platform/CoreGraphics/PixelMemory.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Core/ThreadClock.h"
#include "Quarn/Controls/CurveGraphics.h"
#include "Quarn/Controls/SurfaceColorMap.h"
#include "Quarn/Controls/XY/XYCurvesGraphics.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/GUI/ResourcesManager.h"
#include "Quarn/Graphics/2DRectangleGraphics.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/GUI/TextLightWidget.h"
#include "Quarn/Math/HeldBytes.h"
#include "Quarn/Math/SweptCurvesFunction.h"
#include "Quarn/Math/SweptValues.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/SkinEngine/GUISkinWindow.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinModelLoading.h"
#include "Quarn/SkinEngine/TextAndViewerElements.h"
#include "Quarn/SkinEngine/WidgetElements.h"
#include "Quarn/DataModel/CaptureTestHelpers.h"

namespace {

using namespace Quarn;
using namespace Quarn::SkinEngine;
using Core::C2DPoint;
using Core::C2DSize;
using GraphicsTest::RGBA;
using GUI::LightWidgets::CTextLightWidget;
typedef Containers::IConstNamedAttributes Attributes;

// A text label bound to a read-only parameter: shows its value and records every object it was
// connected to.
class CParamLabel : public CTextLightWidget, public Core::TIConnect<IConstSkinParam>
{
public:
    explicit CParamLabel(std::vector<const IConstSkinParam*>& connections)
        : CTextLightWidget(true), connections(connections)
    {}

    void Connect(IConstSkinParam& param) override
    {
        connections.push_back(&param);
        GetText().SetValue(std::to_string(int(param.GetValue())).c_str());
    }

    std::vector<const IConstSkinParam*>& connections;
};

std::vector<const IConstSkinParam*> gConnections;

// The widget families plug in their builders like this: a TEXT that shows its "text" attribute
// in the inherited text style, and a PARAM_TEXT bound by "param_id".
bool BuildText(CSkinUIElementsHandler& handler, const Attributes& attributes, CTextLightWidget* widget)
{
    handler.PushTextStyle(attributes);
    widget->GetText().SetValue(CSkinUIElementsHandler::Text(attributes, "text").c_str());
    handler.ApplyTextStyle(widget->GetTextDrawer(), attributes);
    widget->GetTextDrawer().SetAutoSizeBoth(false);
    const C2DSize size(Containers::CNamedAttributes::GetInt(attributes, "width", 80),
                       Containers::CNamedAttributes::GetInt(attributes, "height", 20));
    widget->SetSize(size);
    return handler.AddLightWidget(widget, attributes, true, size, false, false, true);
}

// A text whose drawer counts its draws.
int gDraws = 0;

class CDrawCountingDrawer : public Graphics::C2DRectangleGraphics
{
public:
    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override
    {
        ++gDraws;
        C2DRectangleGraphics::Draw(surface, region);
    }
};

class CDrawCountedText : public CTextLightWidget
{
public:
    CDrawCountedText() : CTextLightWidget(true) {}
    Graphics::C2DGraphicsBase* GetGraphics() override { return &drawer; }

private:
    CDrawCountingDrawer drawer;
};

class SkinWindow : public WidgetTest::CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        gConnections.clear();
        // The widget families plug in once per process, when the first factory is made: done
        // first, so that this fixture's own TEXT and PARAM_TEXT stay in place whatever ran before.
        RegisterWidgetElementBuilders();
        CSkinUIElementsHandler::RegisterElementBuilder("TEXT", [](CSkinUIElementsHandler& h, const Attributes& a) {
            return BuildText(h, a, new CTextLightWidget(true));
        });
        CSkinUIElementsHandler::RegisterElementBuilder(
            "PARAM_TEXT", [](CSkinUIElementsHandler& h, const Attributes& a) {
                auto* label = new CParamLabel(gConnections);
                const bool built = BuildText(h, a, label);
                return h.BindConstParam(*label, a) && built;
            });
        host.reset(new WidgetTest::CTestWidget(false));
        host->SetSize(C2DSize(300, 200));
        ASSERT_TRUE(host->CreateIn(content));
        skin.reset(new CGUISkinWindow());
        skin->SetReportEnabled(false);
        // Solid 20 x 12 tiles and a two-colour stripe.
        Tile("red.png", RGBA(220, 60, 50, 255));
        Tile("green.png", RGBA(60, 200, 90, 255));
        Tile("blue.png", RGBA(70, 90, 230, 255));
        std::vector<uint32_t> stripe(8 * 4);
        for (int i = 0; i < 32; ++i)
            stripe[size_t(i)] = (i % 8) < 4 ? RGBA(240, 240, 240, 255) : RGBA(40, 40, 40, 255);
        GraphicsTest::WritePNG(folder.Path("stripe.png"), 8, 4, stripe, GraphicsTest::EPNGKind::RGBA);
    }
    void TearDown() override
    {
        skin.reset();
        host.reset();
        // The real builders again, for the tests that follow in this process.
        RegisterTextAndViewerElements();
        CWindowFixture::TearDown();
    }

    void Tile(const char* name, uint32_t color)
    {
        GraphicsTest::WritePNG(folder.Path(name), 20, 12, std::vector<uint32_t>(20 * 12, color),
                               GraphicsTest::EPNGKind::RGBA);
    }
    std::string Write(const char* name, const std::string& text)
    {
        std::ofstream(folder.Path(name)) << text;
        return folder.Path(name);
    }
    bool Load(const std::string& body, const char* skinAttributes = "width=\"240\" height=\"160\"",
              const char* placement = " internal_h_align=\"left\" internal_v_align=\"top\"")
    {
        const std::string path =
            Write("skin.xml", std::string("<SKIN ") + skinAttributes + placement + " background_color=\"#203040\">" + body +
                                  "</SKIN>");
        return skin->Create(host.get(), path.c_str(), true);
    }
    // Loads a skin that must be refused, with the reason in the one report shown.
    void ExpectRefused(const std::string& body, const char* reason,
                       const char* skinAttributes = "width=\"240\" height=\"160\"")
    {
        const size_t before = AppKitDriver::ModalRequests().size();
        EXPECT_FALSE(Load(body, skinAttributes));
        EXPECT_FALSE(skin->IsLoaded());
        const std::vector<AppKitDriver::CModalRequest> reports = AppKitDriver::ModalRequests();
        ASSERT_EQ(before + 1, reports.size());
        EXPECT_NE(std::string::npos, reports.back().informativeText.find(reason)) << reports.back().informativeText;
        EXPECT_TRUE(skin->GetData().GetLightWidgets().empty());
    }
    // Creates the skin of that text with its report shown: it loads or not, and the one report,
    // when message is given, says it once (none at all otherwise).
    void CreateReporting(const std::string& text, bool loads, const char* message)
    {
        const size_t before = AppKitDriver::ModalRequests().size();
        const std::string path = Write("reported.xml", text);
        EXPECT_EQ(loads, skin->Create(host.get(), path.c_str(), true));
        std::vector<AppKitDriver::CModalRequest> reports = AppKitDriver::ModalRequests();
        reports.erase(reports.begin(), reports.begin() + long(before));
        if (message == nullptr)
        {
            EXPECT_TRUE(reports.empty()) << reports.front().informativeText;
            return;
        }
        ASSERT_EQ(1u, reports.size());
        const std::string& report = reports[0].informativeText;
        const size_t at = report.find(message);
        EXPECT_NE(std::string::npos, at) << report;
        EXPECT_EQ(std::string::npos, report.find(message, at + 1)) << report;
    }
    // A TEXT with the attribute "counted" counts its draws (gDraws); the window is made anew, as a
    // window takes the builders in place when it is made.
    void UseCountedTexts()
    {
        CSkinUIElementsHandler::RegisterElementBuilder("TEXT", [](CSkinUIElementsHandler& h, const Attributes& a) {
            if (a.GetValue("counted") != nullptr)
                return BuildText(h, a, new CDrawCountedText());
            return BuildText(h, a, new CTextLightWidget(true));
        });
        skin.reset(new CGUISkinWindow());
    }
    ISkinModel& Model() { return skin->GetData().GetModel(); }
    DataModel::Objects::CCaptureParam* AddParam(const char* id, float value)
    {
        auto* param = new DataModel::Objects::CCaptureParam();
        QuarnTest::SetRange(param->GetParamInfo(), DataModel::Objects::eParamTypeFloat, 0.0f, 100.0f, 0.0f);
        param->SetValue(value);
        EXPECT_TRUE(Model().AddParam(id, param, 1, 1));
        return param;
    }
    GUI::ILightWidget* LightWidget(size_t index) { return skin->GetData().GetLightWidgets().at(index); }

    GraphicsTest::CTempFolder folder;
    std::unique_ptr<WidgetTest::CTestWidget> host;
    std::unique_ptr<CGUISkinWindow> skin;
};

const char* const kLayoutSkin =
    "<COLUMN id=\"col\" margin=\"6\" spacing=\"4\" h_align=\"left\" v_align=\"top\">"
    "  <ROW spacing=\"4\" h_align=\"left\">"
    "    <IMAGE image=\"red.png\"/><IMAGE image=\"green.png\" opacity=\"50%\"/><IMAGE image=\"blue.png\"/>"
    "  </ROW>"
    "  <IMAGE image=\"stripe.png\" repeat=\"true\" width=\"120\" height=\"8\"/>"
    "  <TEXT text=\"Trilune\" font_size=\"16\" font_weight=\"bold\" text_color=\"#F0E060\" text_h_align=\"left\""
    "        width=\"120\" height=\"22\"/>"
    "  <TABLE spacing=\"2\">"
    "    <TABLE_ROW><IMAGE image=\"red.png\"/><IMAGE image=\"blue.png\"/></TABLE_ROW>"
    "    <TABLE_ROW><IMAGE image=\"green.png\" h_align=\"right\"/></TABLE_ROW>"
    "  </TABLE>"
    "</COLUMN>";

TEST_F(SkinWindow, LoadsASkinWithLayoutImagesAndTextAndRendersIt)
{
    GraphicsTest::CEventCount loadedEvents(skin->GetLoadedEvent());
    ASSERT_TRUE(Load(kLayoutSkin));
    EXPECT_TRUE(skin->IsLoaded());
    EXPECT_EQ(1, loadedEvents.count);
    EXPECT_STREQ("1.8", skin->GetEngineVersion());
    EXPECT_EQ(C2DSize(240, 160), skin->GetSize());
    // Images in a row with spacing 4, inside the column's margin of 6.
    ASSERT_EQ(8u, skin->GetData().GetLightWidgets().size());
    EXPECT_EQ(C2DPoint(6, 6), LightWidget(0)->GetPosition());
    EXPECT_EQ(C2DPoint(30, 6), LightWidget(1)->GetPosition());
    EXPECT_EQ(C2DPoint(54, 6), LightWidget(2)->GetPosition());
    EXPECT_FLOAT_EQ(0.5f, LightWidget(1)->GetOpacity());
    // The repeated stripe takes its given width; the table's second row aligns to the column.
    EXPECT_EQ(C2DSize(120, 8), LightWidget(3)->GetSize());
    EXPECT_EQ(C2DPoint(6, 22), LightWidget(3)->GetPosition());
    auto pixels = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, pixels);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "skin-window-layout-images-text"));

    // Unloading takes everything down and tells the listeners once.
    skin->UnloadSkin();
    EXPECT_FALSE(skin->IsLoaded());
    EXPECT_EQ(2, loadedEvents.count);
    EXPECT_TRUE(skin->GetData().GetLightWidgets().empty());
    EXPECT_TRUE(skin->GetData().GetWidgets().empty());
}

TEST_F(SkinWindow, TextStyleIsInheritedAndOverriddenByDescendants)
{
    ASSERT_TRUE(Load("<COLUMN text_color=\"#40E0A0\" font_size=\"20\" margin=\"4\" spacing=\"2\">"
                     "  <TEXT text=\"Inherited\" width=\"160\" height=\"26\"/>"
                     "  <ROW text_color=\"#E04040\" font_size=\"-8\" font_style=\"italic\">"
                     "    <TEXT text=\"Smaller\" width=\"80\" height=\"20\"/>"
                     "    <TEXT text=\"Under\" text_decoration=\"underline\" text_color=\"#FFFFFF\" width=\"70\"/>"
                     "  </ROW>"
                     "</COLUMN>"));
    auto* first = dynamic_cast<CTextLightWidget*>(LightWidget(0));
    auto* second = dynamic_cast<CTextLightWidget*>(LightWidget(1));
    auto* third = dynamic_cast<CTextLightWidget*>(LightWidget(2));
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(Graphics::CColor(0x40, 0xE0, 0xA0), first->GetTextDrawer().GetTextColor());
    EXPECT_EQ(Graphics::CColor(0xE0, 0x40, 0x40), second->GetTextDrawer().GetTextColor());
    EXPECT_EQ(20, dynamic_cast<Graphics::IFontDescription*>(first->GetTextDrawer().GetFont())->GetHeight());
    auto* smaller = dynamic_cast<Graphics::IFontDescription*>(second->GetTextDrawer().GetFont());
    EXPECT_EQ(12, smaller->GetHeight());
    EXPECT_TRUE(smaller->IsItalic());
    EXPECT_TRUE(dynamic_cast<Graphics::IFontDescription*>(third->GetTextDrawer().GetFont())->IsUnderline());
    auto pixels = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, pixels);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*pixels, "skin-window-text-style"));
}

TEST_F(SkinWindow, RelativeFontSizesAtTheIntLimitsDoNotOverflow)
{
    // A percentage and an offset of the inherited 20 pixels, both with the most negative int.
    ASSERT_TRUE(Load("<COLUMN font_size=\"20\">"
                     "  <TEXT text=\"a\" font_size=\"-2147483648%\" width=\"40\" height=\"20\"/>"
                     "  <TEXT text=\"b\" font_height=\"-2147483648%\" font_width=\"-2147483648%\" width=\"40\"/>"
                     "</COLUMN>"));
    for (size_t i = 0; i < 2; ++i)
    {
        auto* text = dynamic_cast<CTextLightWidget*>(LightWidget(i));
        ASSERT_NE(nullptr, text);
        EXPECT_LE(dynamic_cast<Graphics::IFontDescription*>(text->GetTextDrawer().GetFont())->GetHeight(), 0) << i;
    }
}

TEST_F(SkinWindow, SkinWithoutASizeGetsATwentyPixelWindow)
{
    ASSERT_TRUE(Load("", ""));
    EXPECT_EQ(C2DSize(20, 20), skin->GetSize());
}

TEST_F(SkinWindow, SkinAttributesConfigureTheWindow)
{
    ASSERT_TRUE(Load("", "name=\"Night\" author=\"A. Writer\" language_version=\"1.2\" show_info=\"true\" "
                         "show_warnings=\"false\" refresh_priority=\"normal\" width=\"10\" height=\"10\""));
    EXPECT_STREQ("Night", skin->GetName());
    EXPECT_STREQ("A. Writer", skin->GetAuthor());
    EXPECT_STREQ("", skin->GetComment());
    EXPECT_STREQ("1.2", skin->GetLanguageVersion());
    EXPECT_TRUE(skin->GetShowInfo());
    EXPECT_FALSE(skin->GetShowWarnings());
    // Normal and high priority run the model's timers on the window's own thread.
    EXPECT_EQ(1, skin->GetTimerMode());
    EXPECT_TRUE(skin->GetThreadedTimer().IsEnabled());
    skin->UnloadSkin();
    EXPECT_FALSE(skin->GetThreadedTimer().IsEnabled());
}

TEST_F(SkinWindow, GUITimerUnlessAPriorityAsksForTheThread)
{
    ASSERT_TRUE(Load("", "refresh_priority=\"low\" width=\"10\" height=\"10\""));
    EXPECT_EQ(0, skin->GetTimerMode());
    EXPECT_FALSE(skin->GetThreadedTimer().IsEnabled());
}

// Counts its runs and the threads they ran on.
class CTick : public Core::ICommand
{
public:
    void Execute() override
    {
        ++count;
        if (std::this_thread::get_id() != main)
            ++offMain;
    }

    int count = 0;
    int offMain = 0;
    std::thread::id main = std::this_thread::get_id();
};

// The GUI run loop on a manual clock: timers fire exactly when time moves on.
class SkinWindowOnAManualClock : public SkinWindow
{
protected:
    void SetUp() override
    {
        Platform::SetClock(&clock);
        SkinWindow::SetUp();
    }
    void TearDown() override
    {
        SkinWindow::TearDown();
        Platform::SetClock(nullptr);
    }
    void Run(double seconds) { CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false); }

    Platform::CManualClock clock{1000.0};
};

TEST_F(SkinWindowOnAManualClock, TheGUITimerModeRunsTheModelsTimersAndPostedCommandsOnTheRunLoop)
{
    ASSERT_TRUE(Load("", "refresh_priority=\"low\" width=\"10\" height=\"10\""));
    CTick tick;
    Model().GetTimerProvider()->StartTimer(100, &tick);
    Run(0.35);
    EXPECT_EQ(3, tick.count);
    // Posted commands wait for the next tick of the model's thread, every 50 ms.
    CTick posted;
    ASSERT_TRUE(Model().GetThreadInvoker()->Post(&posted, false));
    EXPECT_EQ(0, posted.count);
    Run(0.055);
    EXPECT_EQ(1, posted.count);
    EXPECT_EQ(0, tick.offMain + posted.offMain);
    Core::ICommand* stopped = &tick;
    Model().GetTimerProvider()->StopTimer(stopped, false);
}

TEST_F(SkinWindowOnAManualClock, ThreadModesTimeTheModelOnTheWindowsThreadAndSwitchBackToTheRunLoop)
{
    ASSERT_TRUE(Load("", "refresh_priority=\"high\" width=\"10\" height=\"10\""));
    ASSERT_EQ(2, skin->GetTimerMode());
    ASSERT_TRUE(skin->GetThreadedTimer().IsEnabled());
    CTick tick;
    Model().GetTimerProvider()->StartTimer(10, &tick);
    // The manual clock stands still: only the window's own timer thread, on real time, makes
    // the model tick; the ticks still run on the GUI thread.
    for (int i = 0; i < 500 && tick.count < 2; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Run(0.0);
    }
    EXPECT_GE(tick.count, 2);
    EXPECT_EQ(0, tick.offMain);

    // Back to the GUI timer while loaded: the started timer goes on, on the run loop's time, and
    // the window's thread stops.
    skin->SetTimerMode(0);
    EXPECT_FALSE(skin->GetThreadedTimer().IsEnabled());
    Run(0.0);
    tick.count = 0;
    Run(0.035);
    EXPECT_EQ(3, tick.count);
    // And to a thread mode again: the thread starts and times the model once more.
    skin->SetTimerMode(1);
    EXPECT_TRUE(skin->GetThreadedTimer().IsEnabled());
    tick.count = 0;
    for (int i = 0; i < 500 && tick.count < 2; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Run(0.0);
    }
    EXPECT_GE(tick.count, 2);
    Core::ICommand* stopped = &tick;
    Model().GetTimerProvider()->StopTimer(stopped, false);
}

// A surface over a recording, held open with the run loop turning: every slot copies the whole
// recording (512 KB at the longest) and is charged so when it is recorded, so the history stops
// at the load's account, keeps what it has and says so once; the rest of the skin goes on, and
// closing the skin gives every byte back.
TEST_F(SkinWindowOnAManualClock, ASurfaceOverARecordingStopsAtTheAccountAndSaysSoOnce)
{
    std::vector<std::string> logged;
    Platform::SetLogSink([&logged](const char* text) { logged.push_back(text); });
    ASSERT_TRUE(Load("<MODEL><PARAM id=\"level\" max=\"1\"/><CURVE_FROM_PARAM_OVER_TIME id=\"h\" "
                     "param_id=\"level\" duration_ms=\"2000000000\" refresh_time_ms=\"1\"/>"
                     "<SURFACE_FROM_CURVE_OVER_TIME id=\"s\" curve_id=\"h\" name=\"Waterfall\" "
                     "duration_ms=\"2000000000\" refresh_time_ms=\"1\"/></MODEL>"
                     "<SURFACE_COLORMAP_2DPLOT surface_id=\"s\" width=\"4\" height=\"4\"/>",
                     "refresh_priority=\"low\" width=\"10\" height=\"10\""));
    const Core::CLoadAccountPtr account = skin->GetLoadAccount();
    ASSERT_NE(nullptr, account);
    const Core::CLoadAccount::EKind history = Core::CLoadAccount::eHistoryBytes;
    // At the load, the slots alone: 8 bytes a sample and 12 a curve.
    EXPECT_EQ(65536u * 8 + 65536u * 12, account->GetUsed(history));
    auto* surface = FindSkinObject<IConstSkinSurface>(Model().GetObjects(), "s", false);
    auto* curve = FindSkinObject<IConstSkinCurve>(Model().GetObjects(), "h", false);
    ASSERT_NE(nullptr, surface);
    ASSERT_NE(nullptr, curve);
    const auto& slots = dynamic_cast<const Math::CSweptCurvesFunction&>(surface->GetValue());
    const auto& samples = dynamic_cast<const Math::CSweptValues&>(curve->GetValue());

    // The model's timers tick at most every 10 ms on the run loop: 100 ticks, more than fit.
    Run(1.0);
    const int kept = slots.GetPointsCount();
    const size_t copy = Math::HeldBytesOf(&samples);
    EXPECT_GT(copy, 65536u * 8);
    // What the account had room for after the slots, and no more.
    EXPECT_EQ(int((account->GetLimit(history) - 65536u * 20) / copy), kept);
    EXPECT_LE(account->GetUsed(history), account->GetLimit(history));
    EXPECT_FALSE(account->IsSpent());
    const int recorded = samples.GetPointsCount();
    Run(0.2);
    EXPECT_EQ(kept, slots.GetPointsCount());
    EXPECT_GT(samples.GetPointsCount(), recorded);
    Platform::SetLogSink(nullptr);
    EXPECT_EQ(1, std::count(logged.begin(), logged.end(),
                            "The surface over time \"Waterfall\" stopped recording: the skin holds as much history as "
                            "it may."));

    skin->UnloadSkin();
    EXPECT_EQ(0u, account->GetUsed(history));
}

TEST_F(SkinWindow, WidgetsAreBoundByIdWhenTheModelEndsAndGoBackToPlaceholdersAtUnload)
{
    AddParam("gain", 42.0f);
    ASSERT_TRUE(Load("<COLUMN><PARAM_TEXT param_id=\"gain\"/><PARAM_TEXT param_id=\"gain\"/></COLUMN>"));
    ASSERT_EQ(2u, gConnections.size());
    const IConstSkinParam* gain = FindSkinObject<IConstSkinParam>(Model().GetObjects(), "gain", false);
    EXPECT_EQ(gain, gConnections[0]);
    EXPECT_EQ(gain, gConnections[1]);
    EXPECT_STREQ("42", dynamic_cast<CTextLightWidget*>(LightWidget(0))->GetText().GetValue());
    skin->UnloadSkin();
    ASSERT_EQ(4u, gConnections.size());
    EXPECT_EQ(&Model().GetPlaceholderParam(), gConnections[2]);
    EXPECT_EQ(&Model().GetPlaceholderParam(), gConnections[3]);
}

TEST_F(SkinWindow, AnUnknownIdFailsTheLoadOnceAndLeavesTheWindowEmpty)
{
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    AddParam("gain", 1.0f);
    GraphicsTest::CEventCount loadedEvents(skin->GetLoadedEvent());
    EXPECT_FALSE(Load("<COLUMN><PARAM_TEXT param_id=\"gain\"/><PARAM_TEXT param_id=\"gian\"/></COLUMN>"));
    EXPECT_FALSE(skin->IsLoaded());
    EXPECT_EQ(0, loadedEvents.count);
    EXPECT_EQ(0, skin->GetLog().GetMessagesCount());
    const std::vector<AppKitDriver::CModalRequest> reports = AppKitDriver::ModalRequests();
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(std::string::npos, reports[0].informativeText.find("gian: Unknown identifier (object does not exist)."));
    // The other widget was bound all the same; the failed skin came down at once, every widget
    // back on the placeholder.
    ASSERT_EQ(3u, gConnections.size());
    EXPECT_EQ(&Model().GetPlaceholderParam(), gConnections[1]);
    EXPECT_EQ(&Model().GetPlaceholderParam(), gConnections[2]);
    EXPECT_TRUE(skin->GetData().GetLightWidgets().empty());
    EXPECT_FALSE(skin->IsCreated());
}

TEST_F(SkinWindow, ThousandsOfSiblingsAreLaidOutInOrderAndComeDownWithTheSkin)
{
    const int count = CSkinParser::kDefaultElementsLimit - 2;
    std::string body = "<COLUMN spacing=\"1\" h_align=\"left\">";
    for (int i = 0; i < count; ++i)
        body += i % 2 == 0 ? "<IMAGE image=\"red.png\"/>" : "<IMAGE image=\"blue.png\" h_align=\"right\"/>";
    ASSERT_TRUE(Load(body + "</COLUMN>", "width=\"240\" height=\"160\""));
    ASSERT_EQ(size_t(count), skin->GetData().GetLightWidgets().size());
    // Each 12-pixel tile one below the other; all in the one column, which is as wide as a tile.
    for (int i = 0; i < count; ++i)
    {
        ASSERT_EQ(C2DPoint(0, 13 * i), LightWidget(size_t(i))->GetPosition()) << i;
        ASSERT_EQ(C2DSize(20, 12), LightWidget(size_t(i))->GetSize()) << i;
    }
    GUI::ILightWidget* column = LightWidget(0)->GetParent();
    ASSERT_NE(nullptr, column);
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(column->NewChildIterator());
    int n = 0;
    for (GUI::ILightWidget* child = it->First(); child != nullptr; child = it->Next(), ++n)
        ASSERT_EQ(LightWidget(size_t(n)), child) << n;
    EXPECT_EQ(count, n);
    skin->UnloadSkin();
    EXPECT_TRUE(skin->GetData().GetLightWidgets().empty());
}

TEST_F(SkinWindow, ASkinNestedTooDeepOrWithTooManyElementsIsRefusedWithTheReason)
{
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    const int levels = CSkinParser::kMaxElementDepth + 10;
    std::string deep;
    for (int i = 0; i < levels; ++i)
        deep += "<COLUMN>";
    deep += "<IMAGE image=\"red.png\"/>";
    for (int i = 0; i < levels; ++i)
        deep += "</COLUMN>";
    std::string many;
    for (int i = 0; i < CSkinParser::kDefaultElementsLimit; ++i)
        many += "<IMAGE/>";
    const struct
    {
        std::string body;
        const char* reason;
    } cases[] = {
        {deep, "COLUMN: elements nested more than 512 levels deep; skipped with their content"},
        {many, "IMAGE: the skin has more than 2000 elements, replays included; the rest is skipped"},
    };
    for (const auto& c : cases)
        ExpectRefused(c.body, c.reason);
}

TEST_F(SkinWindow, ASkinMakingTooMuchTextOrRunningOutOfMemoryIsRefusedAndTheWindowGoesOn)
{
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    // A builder that runs out of memory, as a huge skin might make one; a window takes the
    // builders in place when it is made.
    CSkinUIElementsHandler::RegisterElementBuilder("TEXT", [](CSkinUIElementsHandler& h, const Attributes& a) {
        if (a.GetValue("exhaust") != nullptr)
            throw std::bad_alloc();
        return BuildText(h, a, new CTextLightWidget(true));
    });
    skin.reset(new CGUISkinWindow());
    std::string doubling = "<VARIABLE id=\"V0\" value=\"0123456789012345678901234567890123456789\"/>";
    for (int i = 1; i <= 24; ++i)
        doubling += "<VARIABLE id=\"V" + std::to_string(i) + "\" value=\"$V" + std::to_string(i - 1) + "$$V" +
                    std::to_string(i - 1) + "$\"/>";
    ExpectRefused(doubling + "<TEXT text=\"$V24$\"/>", "VARIABLE: the skin makes more than 1048576 bytes of text");
    ExpectRefused("<COLUMN><IMAGE image=\"red.png\"/><TEXT exhaust=\"\"/><IMAGE image=\"blue.png\"/></COLUMN>",
                  "Out of memory");
    // The window loads the next skin as if nothing had happened.
    skin->SetReportEnabled(false);
    ASSERT_TRUE(Load(kLayoutSkin));
    EXPECT_EQ(8u, skin->GetData().GetLightWidgets().size());
}

// Memory running out anywhere as a window loads its skin and draws its first frame (about 1,400
// allocations, each failing in turn) leaves nothing behind: the leak checker sees every cell,
// view, widget and drawer freed. The window then loads the skin.
TEST_F(SkinWindow, MemoryRunningOutAnywhereInALoadLeavesNothingBehind)
{
    RegisterTextAndViewerElements();  // the real TEXT, which owns its widget as soon as it is made
    const std::string path =
        Write("small.xml", "<SKIN width=\"60\" height=\"40\" background_image=\"red.png\">"
                           "<COLUMN><IMAGE image=\"blue.png\"/><TEXT text=\"a\"/></COLUMN></SKIN>");
    ASSERT_TRUE(skin->Create(host.get(), path.c_str(), true));
    skin.reset();
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(
        [&](std::size_t, auto failing) {
            std::unique_ptr<CGUISkinWindow> window(new CGUISkinWindow());
            window->SetReportEnabled(false);
            failing([&] { window->Create(host.get(), path.c_str(), true); });
        },
        10000));
    skin.reset(new CGUISkinWindow());
    skin->SetReportEnabled(false);
    EXPECT_TRUE(skin->Create(host.get(), path.c_str(), true));
}

// A load refused for memory running out is told from a bad skin (its owner says that memory ran
// out and tries the same skin again), and leaves the window whole for its next load, however it
// ended: one whose steps after the parse ran out left the layout cells it had opened, freed with
// it, to the next load of the same window.
TEST_F(SkinWindow, ALoadRefusedForMemorySaysSoAndTheSameWindowLoadsAgain)
{
    RegisterTextAndViewerElements();
    const std::string path =
        Write("small.xml", "<SKIN width=\"60\" height=\"40\" background_image=\"red.png\">"
                           "<COLUMN><IMAGE image=\"blue.png\"/><TEXT text=\"a\"/></COLUMN></SKIN>");
    skin->SetReportEnabled(false);
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(
        [&](std::size_t nth, auto failing) {
            bool created = false;
            EXPECT_FALSE(failing([&] { created = skin->Create(host.get(), path.c_str(), true); }).threw) << nth;
            EXPECT_EQ(!created, skin->RanOutOfMemory()) << nth;
            skin->Destroy();
            EXPECT_TRUE(skin->Create(host.get(), path.c_str(), true)) << nth;
            EXPECT_FALSE(skin->RanOutOfMemory()) << nth;
            EXPECT_TRUE(skin->IsLoaded()) << nth;
            skin->Destroy();
        },
        10000));
    EXPECT_FALSE(skin->Create(host.get(), Write("bad.xml", "<SKIN width=\"60\"").c_str(), true));
    EXPECT_FALSE(skin->RanOutOfMemory());
}

// Images and fonts are bounded each and for the whole load: one past its own bound, or past
// what the load's account has left, refuses the skin with one message, however many such
// elements follow; the same file under many names is decoded and charged once.
TEST_F(SkinWindow, ImagesAndFontsPastTheirBoundsOrTheLoadsAccountRefuseTheSkinOnce)
{
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    ASSERT_TRUE(GraphicsTest::WriteLargePNG(folder.Path("huge.png"), 8192, 8192));
    std::filesystem::copy_file(folder.Path("huge.png"), folder.Path("huge.img"));
    // 2048 x 2048: the largest an image may be, 16 MB decoded; four do not fit one load.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(GraphicsTest::WriteLargePNG(folder.Path(("large" + std::to_string(i) + ".png").c_str()), 2048,
                                                2048 - i));
    Tile("small.png", RGBA(1, 2, 3, 255));
    std::filesystem::copy_file(folder.Path("huge.png"), folder.Path("small_mask.png"));
    std::string twelve, largest;
    for (int i = 0; i < 12; ++i)
        twelve += "<IMAGE image=\"huge.png\"/>";
    for (int i = 0; i < 4; ++i)
        largest += "<IMAGE image=\"large" + std::to_string(i) + ".png\"/>";
    std::ifstream dejavu("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(dejavu)), std::istreambuf_iterator<char>());
    Write("many.ttc", GraphicsTest::FontCollection(font, 20000));
    ASSERT_EQ(0, truncate(Write("sparse.ttf", "").c_str(), off_t(2) << 30));
    const struct
    {
        std::string body;
        const char* reason;
    } cases[] = {
        {twelve, "huge.png is larger than an image may be: at most 16 MB decoded"},
        {"<IMAGE image=\"huge.img\"/>", "huge.img is larger than an image may be"},
        {"<IMAGE image=\"small.png\"/>", "small_mask.png is larger than an image may be"},
        {largest, "the skin makes more than 50331648 bytes of decoded images"},
        {"<LOAD_FONT file=\"sparse.ttf\"/><LOAD_FONT file=\"sparse.ttf\"/>",
         "sparse.ttf is larger than a font file may be (8 MB)"},
        {"<LOAD_FONT file=\"many.ttc\"/>", "many.ttc lists more faces than a font file may (32)"},
    };
    for (const auto& c : cases)
    {
        if (c.body.find("LOAD_FONT") != std::string::npos && font.empty())
            continue;
        ExpectRefused(c.body, c.reason);
        const std::string shown = AppKitDriver::ModalRequests().back().informativeText;
        EXPECT_EQ(shown.find(c.reason), shown.rfind(c.reason)) << shown;
    }

    // Twelve names of one large image, through folders and links: decoded and charged once.
    skin->SetReportEnabled(false);
    std::filesystem::create_directory(folder.Path("d"));
    ASSERT_TRUE(GraphicsTest::WriteLargePNG(folder.Path("named.png"), 2048, 2048));
    std::filesystem::create_symlink(folder.Path("named.png"), folder.Path("link.png"));
    std::string names;
    for (const char* name : {"named.png", "./named.png", "d/../named.png", "link.png"})
        for (int i = 0; i < 3; ++i)
            names += std::string("<IMAGE image=\"") + name + "\" width=\"10\" height=\"10\"/>";
    const Graphics::CGraphicResourcesManager& images = GUI::CResourcesManager::Instance().GetGraphicResourcesManager();
    const size_t decoded = images.GetDecodeCount();
    ASSERT_TRUE(Load("<ROW>" + names + "</ROW>"));
    EXPECT_EQ(12u, skin->GetData().GetLightWidgets().size());
    EXPECT_EQ(decoded + 1, images.GetDecodeCount());
}

// An image file a reader refuses is said in the load's one report, whichever reader it was: a
// file larger than any image decodes to (the 2 GB sparse file of a 1 x 1 image) refuses the skin
// unread; a chunk claiming more than the file holds is said once, and the skin shows without
// the image. Whatever is read of an image is paid as bytes the load reads.
TEST_F(SkinWindow, ImageFilesAReaderRefusesAreSaidInTheReport)
{
    std::ifstream in(folder.Path("red.png"), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = content.substr(0, 8 + 25), rest = content.substr(8 + 25);
    const std::string claim("\x7F\xFF\xFF\xFFhuGe", 8);
    for (const char* extension : {".png", ".img"})
    {
        const std::string claiming = std::string("claiming") + extension, sparse = std::string("sparse") + extension;
        Write(claiming.c_str(), header + claim + rest);
        // The chunk's body a hole, the image after it.
        Write(sparse.c_str(), header + claim);
        ASSERT_EQ(0, truncate(folder.Path(sparse.c_str()).c_str(), off_t(header.size() + claim.size()) + 0x7FFFFFFF + 4));
        std::ofstream(folder.Path(sparse.c_str()), std::ios::binary | std::ios::app) << rest;

        skin->SetReportEnabled(true);
        const std::string image = "<IMAGE image=\"" + claiming + "\"/>";
        CreateReporting("<SKIN>" + image + image + "<IMAGE image=\"red.png\"/>" + image + "</SKIN>", true,
                        (folder.Path(claiming.c_str()) + ": a chunk claims 2147483647 bytes").c_str());
        WidgetTest::TurnRunLoop();
        EXPECT_EQ(4u, skin->GetData().GetLightWidgets().size()) << extension;
        // Said once, and the skin and some bytes of the images were all that was read.
        EXPECT_GT(size_t(4096), skin->GetLoadAccount()->GetUsed(Core::CLoadAccount::eBytesRead)) << extension;
        ExpectRefused("<IMAGE image=\"" + sparse + "\"/>",
                      (sparse + " is a larger file than an image may be (16 MB").c_str());
        // Refused by its size: the skin was all the load read, none of the 2 GB file.
        EXPECT_GT(size_t(4096), skin->GetParser().GetAccount()->GetUsed(Core::CLoadAccount::eBytesRead)) << extension;
    }
}

TEST_F(SkinWindow, LayoutValuesAreExposedOnlyWhenReferenced)
{
    ISkinModelExposure* registry = skin->PreParseSkin(Write("pre.xml", "<SKIN/>").c_str());
    ASSERT_NE(nullptr, registry);
    registry->AddReference("col.spacing");
    registry->AddReference("box.visible");
    ASSERT_TRUE(Load("<COLUMN id=\"col\" spacing=\"3\" h_align=\"left\" v_align=\"top\">"
                     "<IMAGE image=\"red.png\"/><IMAGE id=\"box\" image=\"green.png\"/></COLUMN>"));
    EXPECT_EQ(nullptr, FindSkinObject<ISkinParam>(Model().GetObjects(), "col.h_margin", false));
    EXPECT_EQ(nullptr, FindSkinObject<ISkinParam>(Model().GetObjects(), "box.opacity", false));
    ISkinParam* spacing = FindSkinObject<ISkinParam>(Model().GetObjects(), "col.spacing", false);
    ASSERT_NE(nullptr, spacing);
    EXPECT_FLOAT_EQ(3.0f, spacing->GetValue());
    EXPECT_FLOAT_EQ(-100.0f, spacing->GetInfo().GetMin());
    EXPECT_STREQ("Spacing", spacing->GetInfo().GetName());
    EXPECT_EQ(C2DPoint(0, 15), LightWidget(1)->GetPosition());
    // Setting the parameter lays the column out again.
    spacing->SetValue(10.0f);
    EXPECT_EQ(C2DPoint(0, 22), LightWidget(1)->GetPosition());
    ISkinParam* visible = FindSkinObject<ISkinParam>(Model().GetObjects(), "box.visible", false);
    ASSERT_NE(nullptr, visible);
    visible->SetValue(0.0f);
    EXPECT_FALSE(LightWidget(1)->IsVisible());
}

TEST_F(SkinWindow, TableRowsTakeTheirHeightsAndNeedATable)
{
    ASSERT_TRUE(Load("<TABLE height=\"100\" internal_v_align=\"top\">"
                     "<TABLE_ROW height=\"25%\"><IMAGE image=\"red.png\" v_align=\"top\"/></TABLE_ROW>"
                     "<TABLE_ROW height=\"30\"><IMAGE image=\"blue.png\" v_align=\"top\"/></TABLE_ROW>"
                     "</TABLE>"));
    // A quarter of the table's 100 pixels, then 30.
    EXPECT_EQ(0, LightWidget(0)->GetPosition().y);
    EXPECT_EQ(25, LightWidget(1)->GetPosition().y);
    skin->UnloadSkin();
    skin->Destroy();

    skin->SetReportEnabled(true);
    EXPECT_FALSE(Load("<TABLE_ROW/>"));
    const std::vector<AppKitDriver::CModalRequest> reports = AppKitDriver::ModalRequests();
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(std::string::npos, reports[0].informativeText.find("Cannot TABLE_ROW element outside a TABLE element."));
}

// Sizes, positions and margins a skin gives, however large, reach no undefined conversion: a
// window no host could show, or with more pixels than an editor may hold, and a text taller than
// any editor needs, fail the load with one message in the report; anything inside those bounds
// loads.
TEST_F(SkinWindow, SkinSizesBeyondTheirBoundsFailTheLoadWithOneMessage)
{
    struct SCase
    {
        const char* skin;
        bool loads;
        const char* message;  // in the report when the load fails
    };
    const SCase cases[] = {
        {"<SKIN width=\"2147483584\"/>", false, "SKIN \"width\" of 2147483584 is out of range"},
        {"<SKIN width=\"2147483647\" height=\"2147483647\"/>", false, "SKIN \"height\" of 2147483647 is out of range"},
        {"<SKIN width=\"-5\" height=\"10\"/>", false, "SKIN \"width\" of -5 is out of range"},
        {"<SKIN width=\"10\" height=\"-2147483648\"/>", false, "SKIN \"height\" of -2147483648 is out of range"},
        {"<SKIN width=\"32768\" height=\"10\"/>", false, "SKIN \"width\" of 32768 is out of range"},
        {"<SKIN width=\"NaN\" height=\"1e999\"/>", true, nullptr},
        {"<SKIN width=\"32767\" height=\"10\"/>", true, nullptr},
        // Content that outgrows any window, in a window that follows it.
        {"<SKIN><IMAGE image=\"red.png\" width=\"40000\" height=\"10\"/></SKIN>", false,
         "The skin's window is 40000 x 10 pixels: larger than the 32767 x 32767"},
        {"<SKIN><COLUMN margin=\"2147483647\"><IMAGE image=\"red.png\"/></COLUMN></SKIN>", false,
         "The skin's window is 2147483647 x 2147483647 pixels"},
        {"<SKIN><IMAGE image=\"red.png\" width=\"2147483647\" height=\"2147483647\" system_widget=\"true\"/></SKIN>",
         false, "The skin's window is 2147483647 x 2147483647 pixels"},
        // The same inside a window of a fixed size: laid out (far outside the window), no failure.
        {"<SKIN width=\"100\" height=\"100\"><COLUMN margin=\"2147483647\" spacing=\"-2147483648\">"
         "<IMAGE image=\"red.png\" h_position=\"2147483647\" v_position=\"99999999999\"/>"
         "<IMAGE image=\"red.png\" width=\"2147483647\" height=\"-2147483648\" system_widget=\"true\"/>"
         "<TABLE h_margin=\"-2147483648\" v_spacing=\"2147483647\"><TABLE_ROW height=\"2147483647\">"
         "<IMAGE image=\"blue.png\"/></TABLE_ROW></TABLE></COLUMN></SKIN>",
         true, nullptr},
        // The area: at most 4096 x 2048 pixels, in any shape.
        {"<SKIN width=\"4096\" height=\"2048\"/>", true, nullptr},
        {"<SKIN width=\"32767\" height=\"256\"/>", true, nullptr},
        {"<SKIN width=\"4096\" height=\"2049\"/>", false,
         "The skin's window of 4096 x 2049 pixels has more than the 8388608 pixels a skin's window may have."},
        {"<SKIN width=\"32767\" height=\"32767\"/>", false, "The skin's window of 32767 x 32767 pixels"},
        {"<SKIN><IMAGE image=\"red.png\" width=\"32767\" height=\"257\"/></SKIN>", false,
         "The skin's window of 32767 x 257 pixels has more than"},
        {"<SKIN width=\"4096\"><IMAGE image=\"red.png\" width=\"10\" height=\"5000\"/></SKIN>", false,
         "The skin's window of 4096 x 5000 pixels"},
        // Texts: at most 256 pixels high, however the height is reached.
        {"<SKIN width=\"100\" height=\"100\"><TEXT text=\"t\" font_size=\"256\"/></SKIN>", true, nullptr},
        {"<SKIN width=\"100\" height=\"100\"><TEXT text=\"t\" font_size=\"32000\"/></SKIN>", false,
         "A text of 32000 pixels is higher than the 256 a skin's text may be."},
        {"<SKIN width=\"100\" height=\"100\" font_size=\"200\"><TEXT text=\"t\" font_size=\"+56\"/></SKIN>", true,
         nullptr},
        {"<SKIN width=\"100\" height=\"100\" font_size=\"200\"><TEXT text=\"t\" font_size=\"+57\"/></SKIN>", false,
         "A text of 257 pixels"},
        {"<SKIN width=\"100\" height=\"100\" font_size=\"20\"><TEXT text=\"t\" font_height=\"1280%\"/></SKIN>", true,
         nullptr},
        {"<SKIN width=\"100\" height=\"100\" font_size=\"20\"><TEXT text=\"t\" font_height=\"1285%\"/></SKIN>", false,
         "A text of 257 pixels"},
        {"<SKIN width=\"100\" height=\"100\"><COLUMN font_height=\"+2147483647\"><TEXT text=\"a\"/>"
         "<TEXT text=\"b\" font_size=\"+1\"/></COLUMN></SKIN>",
         false, "A text of 2147483647 pixels"},
        {"<SKIN width=\"100\" height=\"100\"><TOOLTIP text=\"t\" font_size=\"2048\"/></SKIN>", false,
         "A text of 2048 pixels"},
    };
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.skin);
        CreateReporting(c.skin, c.loads, c.message);
        if (skin->IsCreated())
            skin->Destroy();
    }
}

// Drawing that asks too much: a drawer evaluates at most a few samples per pixel (fewer for a
// long formula), and is held there with a word in the report; the drawers' samples, the 3D views'
// points and their buffers' pixels are each taken from the load's one account, and past it the
// skin is refused.
TEST_F(SkinWindow, DrawingIsHeldToItsPixelsAndRefusedPastTheLoadsAccount)
{
    std::string longFormula;
    while (longFormula.size() < 3000)
        longFormula += "(x*y+x*y+x*y+x*y+x*y+x*y+x*y+x*y)+";
    longFormula += "1";
    auto repeated = [](const std::string& text, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += text;
        return out;
    };
    const std::string productSurface = "<MODEL><FORMULA_SURFACE id=\"s\" formula=\"x*y\"/></MODEL>";
    const std::string longSurface = "<MODEL><FORMULA_SURFACE id=\"s\" formula=\"" + longFormula + "\"/></MODEL>";
    const std::string squareCurve = "<MODEL><FORMULA_CURVE id=\"c\" formula=\"x*x\"/></MODEL>";
    std::string longCurveFormula = longFormula;
    std::replace(longCurveFormula.begin(), longCurveFormula.end(), 'y', 'x');
    const std::string longCurve = "<MODEL><FORMULA_CURVE id=\"c\" formula=\"" + longCurveFormula + "\"/></MODEL>";
    const std::string tinyXY = "<XY_CURVES_GRAPH x_curve_id=\"c\" y_curve_id=\"c\" positions_count=\"1048576\""
                               " width=\"4\" height=\"4\"/>";
    const std::string tinyMap = "<SURFACE_COLORMAP_2DPLOT surface_id=\"s\" sample_rate=\"1024\" width=\"4\" height=\"4\"/>";
    struct SCase
    {
        std::string skin;
        bool loads;
        const char* message;  // once in the report
        size_t samples;       // held to, per drawer, when it loads
    };
    const SCase cases[] = {
        {"<LAYER_STACK>" + repeated("<VIEW_3D width=\"2048\" height=\"2048\"/>", 40) + "</LAYER_STACK>", false,
         "VIEW_3D: the skin's 3D views have more than 1048576 pixels in all", 0},
        {"<VIEW_3D width=\"1024\" height=\"1024\"/>", true, nullptr, 0},
        {"<VIEW_3D width=\"1024\" height=\"1025\"/>", false, "VIEW_3D: the skin's 3D views have more than", 0},
        {"<ROW><VIEW_3D width=\"1024\" height=\"512\"/><VIEW_3D width=\"512\" height=\"1025\"/></ROW>", false,
         "VIEW_3D: the skin's 3D views have more than", 0},
        // 4096 x 4096 samples of a 3 KB formula asked on 16 pixels: not one sample's worth.
        {longSurface + tinyMap, true, "SURFACE_COLORMAP_2DPLOT: 16777216 samples per draw asked, held to 0", 0},
        {productSurface + "<LAYER_STACK>" + repeated(tinyMap, 1990) + "</LAYER_STACK>", true,
         "SURFACE_COLORMAP_2DPLOT: 16777216 samples per draw asked, held to 64", 64},
        {squareCurve + "<LAYER_STACK>" +
             repeated("<CURVE_GRAPH curve_id=\"c\" sample_rate=\"262144\" width=\"4\" height=\"4\"/>", 1990) +
             "</LAYER_STACK>",
         true, "CURVE_GRAPH: 1048576 samples per draw asked, held to 16", 16},
        // The factory's kind of graph at its own rate is not held.
        {squareCurve + "<CURVE_GRAPH curve_id=\"c\" width=\"560\" height=\"180\"/>", true, nullptr, 2240},
        {productSurface + "<VIEW_3D width=\"64\" height=\"64\">" +
             repeated("<COLOR_SURFACE_3D surface_id=\"s\" x_positions_count=\"1024\" y_positions_count=\"1024\"/>",
                      1990) +
             "</VIEW_3D>",
         false, "COLOR_SURFACE_3D: the skin's drawing asks more than 32768 points of 3D views", 0},
        {squareCurve + "<VIEW_3D width=\"64\" height=\"64\">" +
             repeated("<XY_CURVES_3D x_curve_id=\"c\" y_curve_id=\"c\" positions_count=\"1048576\"/>", 1990) +
             "</VIEW_3D>",
         false, "XY_CURVES_3D: the skin's drawing asks more than 32768 points of 3D views", 0},
        // An XY graph's positions are samples of both its curves, each weighed by its formula.
        {longCurve + "<XY_CURVES_GRAPH x_curve_id=\"c\" y_curve_id=\"c\" positions_count=\"1048576\" width=\"4\""
                     " height=\"4\"/>",
         true, "XY_CURVES_GRAPH: 1048576 samples per draw asked, held to 0", 0},
        {squareCurve + "<LAYER_STACK>" + repeated(tinyXY, 1990) + "</LAYER_STACK>", true,
         "XY_CURVES_GRAPH: 1048576 samples per draw asked, held to 32", 32},
        // Its default count on a small graph is held without a word.
        {squareCurve + "<XY_CURVES_GRAPH x_curve_id=\"c\" y_curve_id=\"c\" width=\"10\" height=\"10\"/>", true,
         nullptr, 200},
        {squareCurve + "<LAYER_STACK>" +
             repeated("<XY_CURVES_GRAPH x_curve_id=\"c\" y_curve_id=\"c\" positions_count=\"1048576\""
                      " width=\"1024\" height=\"1024\"/>",
                      2) +
             "</LAYER_STACK>",
         false, "XY_CURVES_GRAPH: the skin's drawing asks more than 1048576 samples", 0},
        // Each kind within its own limit, together past the load's memory: the histories of 64
        // recorders of the longest, the largest view with the most points and a colour map of a
        // million samples. The memory is named, not the kind that asked last.
        {"<MODEL><PARAM id=\"level\" max=\"1\"/>" +
             [] {
                 std::string recorders;
                 for (int i = 0; i < 64; ++i)
                     recorders += "<CURVE_FROM_PARAM_OVER_TIME id=\"h" + std::to_string(i) +
                                  "\" param_id=\"level\" duration_ms=\"2000000000\" refresh_time_ms=\"1\" "
                                  "persistent=\"true\"/>";
                 return recorders;
             }() +
             "<FORMULA_SURFACE id=\"s\" formula=\"x*y\"/></MODEL><ROW><SURFACE_COLORMAP_2DPLOT surface_id=\"s\" "
             "width=\"512\" height=\"512\"/><VIEW_3D width=\"1024\" height=\"1024\"><COLOR_SURFACE_3D "
             "surface_id=\"s\" x_positions_count=\"181\" y_positions_count=\"181\"/></VIEW_3D></ROW>",
         false, "the skin makes more than 134217728 bytes of memory", 0},
    };
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.skin.substr(0, 200));
        CreateReporting("<SKIN>" + c.skin + "</SKIN>", c.loads, c.message);
        if (c.loads && c.samples != 0)
        {
            for (GUI::ILightWidget* widget : skin->GetData().GetLightWidgets())
            {
                if (auto* map = dynamic_cast<DataModel::GUIWidgets::CGUISurfaceColorMap*>(widget))
                {
                    EXPECT_EQ(c.samples, map->GetDrawer().GetAllowance().GetSamples());
                }
                if (auto* graph = dynamic_cast<DataModel::GUIWidgets::CGUICurveViewer*>(widget))
                {
                    EXPECT_EQ(c.samples, graph->GetCurveGraphics().GetAllowance().GetSamples());
                }
                if (auto* graph = dynamic_cast<DataModel::GUIWidgets::CXYCurvesViewer*>(widget))
                {
                    EXPECT_EQ(c.samples, graph->GetXYGraphics().GetAllowance().GetSamples());
                }
            }
        }
        if (skin->IsCreated())
            skin->Destroy();
    }
}

// A curve graph or colour map whose drawing the account refuses refuses the skin, and goes with
// it: nothing of it stays behind (the leak checker sees to that), whichever of the two it is.
TEST_F(SkinWindow, ARefusedCurveGraphOrColourMapGoesWithItsSkin)
{
    const std::string model = "<MODEL><FORMULA_CURVE id=\"c\" formula=\"x*x\"/>"
                              "<FORMULA_SURFACE id=\"s\" formula=\"x*y\"/></MODEL>";
    const struct
    {
        const char* element;
        const char* drawer;
    } cases[] = {
        {"CURVE_GRAPH", "<CURVE_GRAPH curve_id=\"c\" width=\"100\" height=\"10\"/>"},
        {"SURFACE_COLORMAP_2DPLOT", "<SURFACE_COLORMAP_2DPLOT surface_id=\"s\" width=\"20\" height=\"20\"/>"},
    };
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.element);
        // The first drawer is held to the whole account; the second finds it spent.
        skin->GetParser().SetLimit(Core::CLoadAccount::eDrawSamples, 100);
        ExpectRefused(model + "<ROW>" + c.drawer + c.drawer + "</ROW>",
                      (std::string(c.element) + ": the skin's drawing asks more than 100 samples").c_str());
        if (skin->IsCreated())
            skin->Destroy();
    }
}

// The pixels of each light widget of the skin in a snapshot of its window, row by row.
std::vector<std::vector<uint32_t>> WidgetPictures(CGUISkinWindow& skin, id window)
{
    const std::unique_ptr<Graphics::CDIBBitmap> snapshot = WidgetTest::Snapshot(window);
    std::vector<std::vector<uint32_t>> pictures;
    for (GUI::ILightWidget* widget : skin.GetData().GetLightWidgets())
    {
        const C2DPoint at = widget->GetAbsolutePosition();
        const C2DSize size = widget->GetSize();
        std::vector<uint32_t> pixels;
        for (int y = at.y; y < at.y + size.height; ++y)
            for (int x = at.x; x < at.x + size.width; ++x)
                pixels.push_back(GraphicsTest::Pixel32(*snapshot, x, y));
        pictures.push_back(pixels);
    }
    return pictures;
}

// A buffered widget's bitmap is paid from its load's account when the widget is first drawn and
// given back when the skin goes. Those the account cannot pay are not made: their widgets draw
// as they would unbuffered, the others as buffered ones, and the skin loads (the account is not
// spent for them). Seven buffered texts of the largest window make no more bitmaps than the
// account pays.
TEST_F(SkinWindow, BufferedWidgetsPayTheirBitmapsAndPastTheAccountDrawWithoutThem)
{
    auto boxes = [](const char* buffered) {
        std::string row = "<ROW spacing=\"2\">";
        for (int i = 0; i < 4; ++i)
            row += std::string("<TEXT text=\"Ab") + std::to_string(i) + "\" text_color=\"#F0E060\" font_size=\"14\"" +
                   buffered + " width=\"40\" height=\"30\"/>";
        return row + "</ROW>";
    };
    ASSERT_TRUE(Load(boxes("")));
    WidgetTest::TurnRunLoop();
    const auto plain = WidgetPictures(*skin, window);
    EXPECT_EQ(0u, skin->GetLoadAccount()->GetUsed(Core::CLoadAccount::eBitmapBytes));
    skin->Destroy();
    ASSERT_TRUE(Load(boxes(" buffered=\"true\"")));
    WidgetTest::TurnRunLoop();
    const auto buffered = WidgetPictures(*skin, window);
    skin->Destroy();
    ASSERT_EQ(4u, plain.size());
    ASSERT_EQ(4u, buffered.size());
    EXPECT_NE(plain[0], buffered[0]);  // a text drawn on a cleared bitmap blends its glyphs there

    const size_t bitmap = 40 * 30 * 4;
    skin->GetParser().SetLimit(Core::CLoadAccount::eBitmapBytes, 2 * bitmap + bitmap / 2);
    ASSERT_TRUE(Load(boxes(" buffered=\"true\"")));
    const Core::CLoadAccountPtr account = skin->GetLoadAccount();
    ASSERT_NE(nullptr, account);
    EXPECT_EQ(2 * bitmap, account->GetUsed(Core::CLoadAccount::eBitmapBytes));
    EXPECT_FALSE(account->IsSpent());
    // Drawn again while the editor stays open, the paid bitmaps stay and the others are not made
    // later.
    for (int round = 0; round < 2; ++round)
    {
        WidgetTest::TurnRunLoop();
        const auto limited = WidgetPictures(*skin, window);
        ASSERT_EQ(4u, limited.size());
        EXPECT_EQ(buffered[0], limited[0]);
        EXPECT_EQ(buffered[1], limited[1]);
        EXPECT_EQ(plain[2], limited[2]);
        EXPECT_EQ(plain[3], limited[3]);
        EXPECT_EQ(2 * bitmap, account->GetUsed(Core::CLoadAccount::eBitmapBytes));
    }
    skin->UnloadSkin();
    EXPECT_EQ(0u, account->GetUsed(Core::CLoadAccount::eBitmapBytes));
    skin->Destroy();

    skin->GetParser().SetLimit(Core::CLoadAccount::eBitmapBytes,
                               Core::CLoadAccount::kDefaultLimits[Core::CLoadAccount::eBitmapBytes]);
    std::string largest = "<LAYER_STACK>";
    for (int i = 0; i < 7; ++i)
        largest += "<TEXT buffered=\"true\" width=\"4096\" height=\"2048\"/>";
    ASSERT_TRUE(Load(largest + "</LAYER_STACK>", "width=\"4096\" height=\"2048\""));
    WidgetTest::TurnRunLoop();
    EXPECT_EQ(size_t(2) * 4096 * 2048 * 4, skin->GetLoadAccount()->GetUsed(Core::CLoadAccount::eBitmapBytes));
}

// A skin is weighed by what its frames draw. Its first frame belongs to its load: past the
// budget, the skin is refused with the reason in the load's one report. A later frame past it
// stops drawing, says so once on the plug-in's log, and the window goes on.
TEST_F(SkinWindow, AFrameDrawsNoMoreThanItsBudget)
{
    GraphicsTest::WriteLargePNG(folder.Path("big.png"), 1024, 1024);
    auto stacked = [](int images) {
        std::string skin = "<SKIN width=\"1024\" height=\"1024\"><LAYER_STACK>";
        for (int i = 0; i < images; ++i)
            skin += "<IMAGE image=\"big.png\"/>";
        return skin + "</LAYER_STACK></SKIN>";
    };
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    const std::string refusal = CGUISkinWindow::FirstFrameError(Graphics::CDrawFrame::kDefaultBudget);
    // 80 layers of a million pixels each pass the budget of a frame; 16 are far inside it.
    CreateReporting(stacked(80), false, refusal.c_str());
    EXPECT_FALSE(skin->IsLoaded());
    EXPECT_TRUE(skin->GetData().GetLightWidgets().empty());
    if (skin->IsCreated())
        skin->Destroy();
    CreateReporting(stacked(16), true, nullptr);
    if (skin->IsCreated())
        skin->Destroy();
    // A few hundred bytes asking 1990 fills of the largest window a skin may have.
    CreateReporting("<SKIN><MODEL><PARAM id=\"p\"/></MODEL><LAYER_STACK><REPEAT count=\"1990\">"
                    "<COLOR_SCALE param_info_id=\"p.info\" width=\"4096\" height=\"2048\"/></REPEAT></LAYER_STACK></SKIN>",
                    false, refusal.c_str());
    if (skin->IsCreated())
        skin->Destroy();

    std::vector<std::string> logged;
    Platform::SetLogSink([&logged](const char* text) { logged.push_back(text); });
    ASSERT_TRUE(Load(kLayoutSkin));
    auto whole = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, whole);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*whole, "skin-window-layout-images-text"));
    EXPECT_TRUE(logged.empty());
    // Room for a few calls: the background and some images, not the rest.
    Graphics::CDrawFrame::SetFrameBudget(4 * Graphics::CDrawFrame::kCallWeight);
    for (int frame = 0; frame < 3; ++frame)
    {
        auto cut = WidgetTest::Snapshot(window);
        ASSERT_NE(nullptr, cut);
        EXPECT_FALSE(GraphicsTest::MatchesSnapshot(*cut, "skin-window-layout-images-text"));
        WidgetTest::TurnRunLoop();
    }
    Graphics::CDrawFrame::SetFrameBudget(0);
    ASSERT_EQ(1u, logged.size());
    EXPECT_NE(std::string::npos, logged[0].find("the rest of the frame was left undrawn")) << logged[0];
    // The window goes on: it still answers, and draws whole again within the budget.
    EXPECT_TRUE(skin->IsLoaded());
    auto again = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, again);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*again, "skin-window-layout-images-text"));
    // A new load may say so once again.
    skin->Destroy();
    ASSERT_TRUE(Load(kLayoutSkin));
    Graphics::CDrawFrame::SetFrameBudget(4 * Graphics::CDrawFrame::kCallWeight);
    WidgetTest::Snapshot(window);
    Graphics::CDrawFrame::SetFrameBudget(0);
    EXPECT_EQ(2u, logged.size());
    Platform::SetLogSink(nullptr);
}

// Each draw weighs what it costs. Many stretched images of one large image share one scaled copy,
// charged to the load while it is shown and given back with the skin; a text of many large
// glyphs weighs their boxes, and its first frame refuses it.
TEST_F(SkinWindow, StretchesShareOneCopyAndLargeGlyphsWeighTheirBoxes)
{
    GraphicsTest::WriteLargePNG(folder.Path("big.png"), 1024, 1024);
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    // 400 stretched copies of a million pixels, drawn one by one, would pass the frame's budget.
    CreateReporting("<SKIN width=\"256\" height=\"256\"><LAYER_STACK><REPEAT count=\"400\"><IMAGE image=\"big.png\" "
                    "stretch=\"true\" width=\"64\" height=\"64\"/></REPEAT></LAYER_STACK></SKIN>",
                    true, nullptr);
    ASSERT_TRUE(skin->IsLoaded());
    // Shown and kept open, the window draws the copy again and makes no other.
    WidgetTest::TurnRunLoop();
    ASSERT_NE(nullptr, WidgetTest::Snapshot(window));
    const Core::CLoadAccountPtr account = skin->GetLoadAccount();
    ASSERT_NE(nullptr, account);
    EXPECT_EQ(64u * 64u * 4u, account->GetUsed(Core::CLoadAccount::eBitmapBytes));
    skin->Destroy();
    EXPECT_EQ(0u, account->GetUsed(Core::CLoadAccount::eBitmapBytes));

    const std::string refusal = CGUISkinWindow::FirstFrameError(Graphics::CDrawFrame::kDefaultBudget);
    CreateReporting("<SKIN><TEXT font_size=\"256\" width=\"256\" height=\"256\" text=\"" + std::string(4000, 'x') +
                        "\"/></SKIN>",
                    false, refusal.c_str());
    if (skin->IsCreated())
        skin->Destroy();
    CreateReporting("<SKIN><TEXT font_size=\"256\" width=\"256\" height=\"256\" text=\"" + std::string(400, 'x') +
                        "\"/></SKIN>",
                    true, nullptr);
    if (skin->IsCreated())
        skin->Destroy();
}

// Weights are estimates; a load and a frame are held to their thread's CPU time too (bounds a
// test sets low here). A load past its time is refused with the load's one message, naming the
// time; a frame past it stops as one past its weight does, and says so once per load; a first
// frame past it refuses the skin.
TEST_F(SkinWindow, ALoadOrAFramePastItsTimeStopsAndIsSaid)
{
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    skin->GetParser().SetLimit(Core::CLoadAccount::eLoadTime, 1);
    ExpectRefused(kLayoutSkin, "SKIN: the skin's load took more than 1e-06 s of its thread's CPU time");
    skin->GetParser().SetLimit(Core::CLoadAccount::eLoadTime,
                               Core::CLoadAccount::kDefaultLimits[Core::CLoadAccount::eLoadTime]);

    // Five layers of a quarter of a million pixels: the clock is read as each is drawn.
    GraphicsTest::WriteLargePNG(folder.Path("big.png"), 512, 512);
    std::string layers = "<LAYER_STACK>";
    for (int i = 0; i < 5; ++i)
        layers += "<IMAGE image=\"big.png\"/>";
    layers += "</LAYER_STACK>";
    const char* size = "width=\"512\" height=\"512\"";
    // The first frame's time is the load's: a frame's time far below it holds later frames only.
    Graphics::CDrawFrame::SetFrameTimeLimit(1);
    ASSERT_TRUE(Load(layers, size));
    skin->Destroy();
    Graphics::CDrawFrame::SetFrameTimeLimit(0);
    skin->SetReportEnabled(false);
    std::vector<std::string> logged;
    Platform::SetLogSink([&logged](const char* text) { logged.push_back(text); });
    ASSERT_TRUE(Load(layers, size));
    auto whole = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, whole);
    Graphics::CDrawFrame::SetFrameTimeLimit(1);
    for (int frame = 0; frame < 3; ++frame)
    {
        auto cut = WidgetTest::Snapshot(window);
        ASSERT_NE(nullptr, cut);
        EXPECT_NE(GraphicsTest::Pixel32(*whole, 250, 150), GraphicsTest::Pixel32(*cut, 250, 150));
        WidgetTest::TurnRunLoop();
    }
    Graphics::CDrawFrame::SetFrameTimeLimit(0);
    Platform::SetLogSink(nullptr);
    ASSERT_EQ(1u, logged.size());
    EXPECT_EQ("One frame of the skin took more than the 0.001 ms of CPU time a frame may take: the rest of the "
              "frame was left undrawn.",
              logged[0]);
    EXPECT_TRUE(skin->IsLoaded());
    auto again = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(GraphicsTest::Pixel32(*whole, 250, 150), GraphicsTest::Pixel32(*again, 250, 150));
}

// Thread clocks a test moves by hand: one on which each draw of a counted text costs what the
// test says, one on which each byte of pixels made costs a microsecond (a machine that hands out
// and first touches pages very dearly). Both in microseconds of a Release build.
uint64_t gDrawCost = 0;
uint64_t DrawsCostClock() { return uint64_t(gDraws) * gDrawCost * Core::GetBuildSlowdown(); }
uint64_t DearPixelsClock() { return Platform::GetThreadPixelBytesMade() * Core::GetBuildSlowdown(); }

// The first frame belongs to its load: it may take what is left of the load's time, not only
// what a later frame may. One that takes the load past its time refuses the skin with the
// load's one message, which names the load's time.
TEST_F(SkinWindow, AFirstFrameTakesWhatIsLeftOfTheLoadsTime)
{
    UseCountedTexts();
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    // After the counted texts, enough pixels for the frame to read its clock.
    GraphicsTest::WriteLargePNG(folder.Path("big.png"), 512, 512);
    auto layers = [](int counted) {
        std::string body = "<SKIN width=\"512\" height=\"512\"><LAYER_STACK>";
        for (int i = 0; i < counted; ++i)
            body += "<TEXT counted=\"\" width=\"40\" height=\"30\"/>";
        return body + "<IMAGE image=\"big.png\"/><IMAGE image=\"big.png\"/></LAYER_STACK></SKIN>";
    };
    Platform::SetThreadCPUSource(DrawsCostClock);
    gDrawCost = 600000;
    gDraws = 0;
    CreateReporting(layers(1), true, nullptr);
    EXPECT_EQ(1, gDraws);
    EXPECT_TRUE(skin->IsLoaded());
    gDrawCost = 0;
    skin->Destroy();
    gDrawCost = 600000;
    CreateReporting(layers(2), false, "SKIN: the skin's load took more than 1 s of its thread's CPU time");
    EXPECT_FALSE(skin->IsLoaded());
    Platform::SetThreadCPUSource(nullptr);
    gDrawCost = 0;
    if (skin->IsCreated())
        skin->Destroy();
}

// The pixels a frame draws into are paid by what a skin may hold (the window's area, the
// bitmaps it keeps), not by the clocks of its load and frames: on a machine where making them
// is dearer than any drawing, a skin of a large window, a buffered text, a translucent image and
// a stretched copy opens, and stays whole while it is kept open and drawn again.
TEST_F(SkinWindow, ThePixelsFramesDrawIntoAreNotCountedByTheirClocks)
{
    GraphicsTest::WriteLargePNG(folder.Path("big.png"), 512, 512);
    std::vector<std::string> logged;
    Platform::SetLogSink([&logged](const char* text) { logged.push_back(text); });
    Platform::SetThreadCPUSource(DearPixelsClock);
    const uint64_t before = Platform::GetThreadPixelBytesMade();
    ASSERT_TRUE(Load("<LAYER_STACK><IMAGE image=\"big.png\" stretch=\"true\" width=\"1024\" height=\"512\"/>"
                     "<TEXT text=\"Ab\" buffered=\"true\" width=\"1024\" height=\"512\"/>"
                     "<IMAGE image=\"big.png\" opacity=\"50%\"/></LAYER_STACK>",
                     "width=\"1024\" height=\"512\""));
    for (int round = 0; round < 3; ++round)
    {
        WidgetTest::TurnRunLoop();
        skin->InvalidateRectangle(Core::C2DRectangle(0, 0, 1024, 512));
        ASSERT_NE(nullptr, WidgetTest::Snapshot(window));
    }
    Platform::SetThreadCPUSource(nullptr);
    Platform::SetLogSink(nullptr);
    // The window's pixels, its cache, the copy and the widgets' bitmaps: on that clock, seconds.
    EXPECT_GT(Platform::GetThreadPixelBytesMade() - before, uint64_t(8) << 20);
    EXPECT_TRUE(skin->IsLoaded());
    EXPECT_TRUE(logged.empty()) << logged.front();
    EXPECT_EQ(2u * 1024 * 512 * 4 + 512u * 512 * 4, skin->GetLoadAccount()->GetUsed(Core::CLoadAccount::eBitmapBytes));
}

// A load draws its first frame once: off-screen, weighed within the load, and the window's
// first paint shows that picture as it was drawn. A paint after it, or one after a redraw was
// asked for, draws again.
TEST_F(SkinWindow, ALoadDrawsItsFirstFrameOnce)
{
    UseCountedTexts();
    skin->SetReportEnabled(false);
    const std::string body =
        std::string("<LAYER_STACK>") + kLayoutSkin + "<TEXT counted=\"\" width=\"40\" height=\"30\"/></LAYER_STACK>";
    for (bool invalidated : {false, true})
    {
        SCOPED_TRACE(invalidated ? "a redraw asked for before the first paint" : "as loaded");
        gDraws = 0;
        ASSERT_TRUE(Load(body));
        WidgetTest::TurnRunLoop();
        EXPECT_EQ(1, gDraws) << "the load's frame";
        if (invalidated)
            LightWidget(0)->InvalidateRectangle(Core::C2DRectangle(0, 0, 4, 4));
        auto shown = WidgetTest::Snapshot(window);
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(invalidated ? 2 : 1, gDraws);
        auto redrawn = WidgetTest::Snapshot(window);
        ASSERT_NE(nullptr, redrawn);
        EXPECT_EQ(invalidated ? 3 : 2, gDraws);
        int differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                differing += GraphicsTest::Pixel32(*shown, x, y) != GraphicsTest::Pixel32(*redrawn, x, y) ? 1 : 0;
        EXPECT_EQ(0, differing);
        skin->Destroy();
    }
    // The skin's picture is the one it always was.
    ASSERT_TRUE(Load(kLayoutSkin));
    auto shown = WidgetTest::Snapshot(window);
    ASSERT_NE(nullptr, shown);
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(*shown, "skin-window-layout-images-text"));
}

TEST_F(SkinWindow, WindowOpacityIsReadAsAFractionOrInPercentAndExposed)
{
    EXPECT_FLOAT_EQ(1.0f, CSkinUIElementsHandler::ReadOpacity("150%"));
    EXPECT_FLOAT_EQ(0.3f, CSkinUIElementsHandler::ReadOpacity("0.3"));
    EXPECT_FLOAT_EQ(0.5f, CSkinUIElementsHandler::ReadOpacity("50%"));
    EXPECT_FLOAT_EQ(0.0f, CSkinUIElementsHandler::ReadOpacity("-1"));
    ISkinModelExposure* registry = skin->PreParseSkin(Write("pre.xml", "<SKIN/>").c_str());
    ASSERT_NE(nullptr, registry);
    registry->AddReference("window.opacity");
    registry->AddReference("window.loaded");
    ASSERT_TRUE(Load("<IMAGE id=\"i\" image=\"red.png\" opacity=\"0.3\"/>",
                     "width=\"50\" height=\"50\" window.opacity=\"40%\""));
    EXPECT_FLOAT_EQ(0.3f, LightWidget(0)->GetOpacity());
    ISkinParam* opacity = FindSkinObject<ISkinParam>(Model().GetObjects(), "window.opacity", false);
    ASSERT_NE(nullptr, opacity);
    EXPECT_FLOAT_EQ(0.4f, opacity->GetInfo().GetDefault());
    EXPECT_STREQ("Window Opacity", opacity->GetInfo().GetName());
    IConstSkinParam* loaded = FindSkinObject<IConstSkinParam>(Model().GetObjects(), "window.loaded", false);
    ASSERT_NE(nullptr, loaded);
    EXPECT_FLOAT_EQ(1.0f, loaded->GetValue());
}

TEST(SkinWindowAlpha, StaysWithinTheHostRange)
{
    EXPECT_FLOAT_EQ(35.5f / 255.0f, CGUISkinWindow::HostAlpha(0.0f));
    EXPECT_FLOAT_EQ(145.5f / 255.0f, CGUISkinWindow::HostAlpha(0.5f));
    // Full opacity is exactly opaque, not 255.5 / 255.
    EXPECT_FLOAT_EQ(1.0f, CGUISkinWindow::HostAlpha(1.0f));
    EXPECT_LE(CGUISkinWindow::HostAlpha(7.0f), 1.0f);
}

TEST_F(SkinWindow, LoadFontRegistersTheFontWithTheSkin)
{
    std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    if (!font)
        GTEST_SKIP() << "no font file on this machine";
    std::ofstream(folder.Path("face.ttf"), std::ios::binary) << font.rdbuf();
    skin->SetReportEnabled(true);
    ASSERT_TRUE(Load("<LOAD_FONT file=\"face.ttf\"/>"));
    EXPECT_TRUE(AppKitDriver::ModalRequests().empty());
    ASSERT_EQ(1u, skin->GetData().GetFontFiles().size());
    EXPECT_EQ(folder.Path("face.ttf"), skin->GetData().GetFontFiles()[0]);
    skin->UnloadSkin();
    EXPECT_TRUE(skin->GetData().GetFontFiles().empty());
}

TEST_F(SkinWindow, LoadFontTriesNothingOutsideTheSkinsFolders)
{
    // Refused by the parser, the file's text is not tried as a path of its own either (from the
    // process's folder, where it could reach anything).
    skin->SetReportEnabled(true);
    Load("<LOAD_FONT file=\"../../../../../../../../tmp/elsewhere/face.ttf\"/><IMAGE image=\"red.png\"/>");
    EXPECT_TRUE(skin->GetData().GetFontFiles().empty());
    const std::vector<AppKitDriver::CModalRequest> reports = AppKitDriver::ModalRequests();
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(std::string::npos, reports[0].informativeText.find("refused, the file is outside the skin's folder"))
        << reports[0].informativeText;
    EXPECT_EQ(std::string::npos, reports[0].informativeText.find("Could not load font")) << reports[0].informativeText;
}

TEST_F(SkinWindow, LoadFontGoesOnWhenTheFontCannotBeLoaded)
{
    Write("face.ttf", "not a font");
    skin->SetReportEnabled(true);
    ASSERT_TRUE(Load("<LOAD_FONT file=\"face.ttf\"/><IMAGE image=\"red.png\"/>"));
    EXPECT_EQ(1u, skin->GetData().GetLightWidgets().size());
    skin->UnloadSkin();
    skin->Destroy();
    EXPECT_FALSE(Load("<LOAD_FONT/>"));
    // The first load reported its warning, the second its error.
    const std::vector<AppKitDriver::CModalRequest> reports = AppKitDriver::ModalRequests();
    ASSERT_EQ(2u, reports.size());
    EXPECT_NE(std::string::npos, reports[0].informativeText.find("Could not load font " + folder.Path("face.ttf")));
    EXPECT_NE(std::string::npos, reports[1].informativeText.find("Cannot load font. \"file\" attribute missing."));
}

// Nothing a skin names can keep the editor waiting: a FIFO, a link to one or a folder in place
// of any file the skin reads is refused at once, with the message the skin gets for that file
// (none for an image: the widget shows without it, as with any image that cannot be loaded).
TEST_F(SkinWindow, FilesThatAreNotRegularFilesAreRefusedAtOnce)
{
    enum EKind
    {
        eFifo,
        eLinkToFifo,
        eFolder
    };
    const std::string notRegular = ": refused, not a regular file";
    const struct
    {
        const char* file;  // made in the skin's folder, named by the element
        EKind kind;
        std::string skinAttributes;
        std::string body;
        // The report names the file's path between these; none is made when both are empty.
        std::string before, after;
    } cases[] = {
        {"fifo.xml", eFifo, "", "<INCLUDE file=\"fifo.xml\"/>", "", notRegular},
        {"once.xml", eFifo, "", "<INCLUDE_ONCE file=\"once.xml\"/>", "", notRegular},
        {"link.xml", eLinkToFifo, "", "<INCLUDE file=\"link.xml\"/>", "", notRegular},
        {"folder.xml", eFolder, "", "<INCLUDE file=\"folder.xml\"/>", "", notRegular},
        {"fifo.png", eFifo, "", "<IMAGE image=\"fifo.png\"/>", "", ""},
        {"fifo.jpg", eFifo, "", "<IMAGE image=\"fifo.jpg\"/>", "", ""},
        {"link.png", eLinkToFifo, "", "<IMAGE image=\"link.png\"/>", "", ""},
        {"folder.png", eFolder, "", "<IMAGE image=\"folder.png\"/>", "", ""},
        {"mask.png", eFifo, "", "<IMAGE image=\"red.png\" image_mask=\"mask.png\"/>", "", ""},
        {"mouse.png", eFifo, "", "<IMAGE image=\"red.png\" image_mouse_mask=\"mouse.png\"/>", "", ""},
        {"back.png", eFifo, " background_image=\"back.png\"", "", "", ""},
        {"fifo.ttf", eFifo, "", "<LOAD_FONT file=\"fifo.ttf\"/>", "Could not load font ", ""},
        {"link.ttf", eLinkToFifo, "", "<LOAD_FONT file=\"link.ttf\"/>", "Could not load font ", ""},
        {"fifo.cur", eFifo, "", "<IMAGE image=\"red.png\" cursor=\"fifo.cur\"/>", "'", "': could not load cursor"},
    };
    ASSERT_EQ(0, mkfifo(folder.Path("target").c_str(), 0600));
    skin->SetReportEnabled(true);
    for (const auto& entry : cases)
    {
        const std::string path = folder.Path(entry.file);
        const int made = entry.kind == eFifo         ? mkfifo(path.c_str(), 0600)
                         : entry.kind == eLinkToFifo ? symlink("target", path.c_str())
                                                     : mkdir(path.c_str(), 0700);
        ASSERT_EQ(0, made) << entry.file;
        const size_t reported = AppKitDriver::ModalRequests().size();
        bool loaded = false;
        {
            const TestSupport::CHangGuard guard(std::string("a skin naming ") + entry.file);
            loaded = Load(entry.body, ("width=\"240\" height=\"160\"" + entry.skinAttributes).c_str());
        }
        // Only an include that cannot be read fails the skin; the rest shows without the file.
        EXPECT_EQ(entry.after != notRegular, loaded) << entry.file;
        const std::vector<AppKitDriver::CModalRequest> reports = AppKitDriver::ModalRequests();
        const bool report = !entry.before.empty() || !entry.after.empty();
        ASSERT_EQ(reported + (report ? 1 : 0), reports.size()) << entry.file;
        if (report)
        {
            EXPECT_NE(std::string::npos, reports.back().informativeText.find(entry.before + path + entry.after))
                << entry.file << ": " << reports.back().informativeText;
        }
        skin->UnloadSkin();
        skin->Destroy();
    }

    // The skin itself, and a model file.
    ASSERT_EQ(0, mkfifo(folder.Path("skin-fifo.xml").c_str(), 0600));
    const TestSupport::CHangGuard guard("a FIFO as the skin or a model file");
    EXPECT_FALSE(skin->Create(host.get(), folder.Path("skin-fifo.xml").c_str(), true));
    ASSERT_FALSE(AppKitDriver::ModalRequests().empty());
    EXPECT_NE(std::string::npos, AppKitDriver::ModalRequests().back().informativeText.find(
                                     folder.Path("skin-fifo.xml") + ": refused, not a regular file"));
    CoreUtilities::CMemMessageLog log;
    CSkinModel model(nullptr, nullptr, nullptr);
    EXPECT_FALSE(ParseSkinModel(folder.Path("fifo.xml").c_str(), &model, &log));
    ASSERT_LE(2, log.GetEntriesCount());
    EXPECT_EQ(folder.Path("fifo.xml") + ": refused, not a regular file", log.GetMessageText(1));
}

// A name longer than the system takes is refused before anything looks it up, whatever
// element gives it; the deepest name the system could take is looked up as usual.
TEST_F(SkinWindow, NamesLongerThanTheSystemTakesAreRefusedAtOnce)
{
    std::string deepest, deep;
    while (folder.Path(deepest.c_str()).size() + 2 < 4095)
        deepest += "a/";
    // As deep as an attribute may be long.
    while (deep.size() + 2 + std::strlen("x.xml") <= CSkinParser::kMaxAttributeLength)
        deep += "a/";
    const std::string refused = ": refused, the file name is longer than the system allows";
    const struct
    {
        std::string body;
        std::string message;
    } cases[] = {
        {"<INCLUDE file=\"" + deep + "x.xml\"/>", refused},
        {"<INCLUDE_ONCE file=\"" + deep + "x.xml\"/>", refused},
        {"<IMAGE image=\"" + deep + "x.png\"/>", refused},
        {"<IMAGE image=\"red.png\" image_mask=\"" + deep + "x.png\"/>", refused},
        {"<LOAD_FONT file=\"" + deep + "x.ttf\"/>", refused},
        {"<IMAGE image=\"red.png\" cursor=\"" + deep + "x.cur\"/>", refused},
        {"<INCLUDE file=\"" + deepest + "x\"/>", ": file does not exist"},
    };
    skin->SetReportEnabled(true);
    for (const auto& entry : cases)
    {
        const size_t before = AppKitDriver::ModalRequests().size();
        {
            const TestSupport::CHangGuard guard("a skin naming a long file: " + entry.body.substr(0, 40));
            Load(entry.body);
        }
        const std::vector<AppKitDriver::CModalRequest> reports = AppKitDriver::ModalRequests();
        ASSERT_EQ(before + 1, reports.size()) << entry.body.substr(0, 40);
        const std::string& text = reports.back().informativeText;
        EXPECT_NE(std::string::npos, text.find(entry.message)) << text.substr(0, 400);
        // The report shows the start of a name too long to open, not all of it.
        EXPECT_LT(text.size(), 10000u) << entry.body.substr(0, 40);
        skin->UnloadSkin();
        skin->Destroy();
    }
}

// Counts the snapshots stored.
struct CHistory : Serialization::IHistoryManager
{
    bool CanRedo() const override { return false; }
    bool CanUndo() const override { return false; }
    void Redo() override {}
    void Undo() override {}
    void Store() override { ++stored; }
    void Update() override {}
    void Clear() override {}
    Core::IEventProvider& GetRedoStateEvent() override { return redo; }
    Core::IEventProvider& GetUndoStateEvent() override { return undo; }
    Core::CEventProvider redo, undo;
    int stored = 0;
};

TEST_F(SkinWindow, OneUndoSnapshotPerGestureThatChangedTheSkin)
{
    CHistory history;
    skin->SetHistoryManager(&history);
    DataModel::Objects::CCaptureParam* page = AddParam("page", 0.0f);
    ASSERT_TRUE(Model().MakePersistent("page", true));
    ASSERT_TRUE(Load(""));
    Core::CCapture control;
    skin->GetData().WatchCapture(&control);

    control.BeginCapture();
    page->SetValue(1.0f);
    page->SetValue(2.0f);
    control.EndCapture();
    EXPECT_EQ(1, history.stored);

    control.BeginCapture();
    control.EndCapture();
    EXPECT_EQ(1, history.stored);

    // Restored values are not the user's edits.
    CSkinModel::CState state;
    state.AddParamState("page", 5.0f);
    Serialization::CMemDataObject stream;
    stream.WriteInt("version", 2);
    stream.WriteObject("state", state);
    EXPECT_TRUE(skin->DeSerialize(stream));
    EXPECT_FLOAT_EQ(5.0f, page->GetValue());
    control.BeginCapture();
    control.EndCapture();
    EXPECT_EQ(1, history.stored);
    skin->GetData().UnwatchCapture(&control);
}

// A restore that memory cuts short anywhere still leaves the window marking the user's next
// edits: each gesture that changes the skin after it is one undo snapshot.
TEST_F(SkinWindow, ARestoreCutShortByMemoryStillMarksTheUsersNextEdits)
{
    CHistory history;
    skin->SetHistoryManager(&history);
    DataModel::Objects::CCaptureParam* page = AddParam("page", 0.0f);
    ASSERT_TRUE(Model().MakePersistent("page", true));
    ASSERT_TRUE(Load(""));
    Core::CCapture control;
    skin->GetData().WatchCapture(&control);
    CSkinModel::CState state;
    state.AddParamState("page", 5.0f);
    Serialization::CMemDataObject stream;
    stream.WriteInt("version", 2);
    stream.WriteObject("state", state);
    bool reached = true;
    int stored = 0;
    for (std::size_t nth = 1; reached && nth < 10000; ++nth)
    {
        {
            Quarn::Testing::CAllocationFailure failure(nth);
            try
            {
                skin->DeSerialize(stream);
            }
            catch (const std::bad_alloc&)
            {
            }
            reached = failure.HasFailed();
        }
        // Another value than the last gesture's and the restore's.
        control.BeginCapture();
        page->SetValue(nth % 2 != 0 ? 1.0f : 2.0f);
        control.EndCapture();
        EXPECT_EQ(++stored, history.stored) << nth;
    }
    EXPECT_FALSE(reached);
    skin->GetData().UnwatchCapture(&control);
}

TEST_F(SkinWindow, StateRoundTripsInItsEnvelopeAndOlderDataStillReads)
{
    DataModel::Objects::CCaptureParam* page = AddParam("page", 0.0f);
    ASSERT_TRUE(Model().MakePersistent("page", false));
    ASSERT_TRUE(Load(""));
    page->SetValue(7.0f);
    Serialization::CMemDataObject saved;
    ASSERT_TRUE(skin->Serialize(saved));
    int version = 0;
    ASSERT_TRUE(saved.ReadInt("version", version));
    EXPECT_EQ(2, version);

    // Written while no skin is shown: the state of the last capture.
    skin->Destroy();
    Serialization::CMemDataObject again;
    ASSERT_TRUE(skin->Serialize(again));
    CSkinModel::CState read;
    ASSERT_TRUE(again.ReadObject("state", read));
    ASSERT_EQ(1u, read.GetParamStates().size());
    EXPECT_FLOAT_EQ(7.0f, read.GetParamStates().front().GetValue());

    // Version 1 kept the values at the top level.
    Serialization::CMemDataObject old;
    CSkinModel::CState oldState;
    oldState.AddParamState("page", 3.0f);
    oldState.Serialize(old);
    old.WriteInt("version", 1);
    EXPECT_TRUE(skin->DeSerialize(old));
    ASSERT_EQ(1u, skin->GetState().GetParamStates().size());
    EXPECT_FLOAT_EQ(3.0f, skin->GetState().GetParamStates().front().GetValue());

    // Version 2 without a state empties it; no version at all reads inline and says so.
    Serialization::CMemDataObject empty;
    empty.WriteInt("version", 2);
    EXPECT_TRUE(skin->DeSerialize(empty));
    EXPECT_TRUE(skin->GetState().GetParamStates().empty());
    Serialization::CMemDataObject none;
    EXPECT_FALSE(skin->DeSerialize(none));
}

TEST_F(SkinWindow, AStateWithADamagedListKeepsTheValuesReadBeforeTheDamage)
{
    DataModel::Objects::CCaptureParam* page = AddParam("page", 0.0f);
    ASSERT_TRUE(Model().MakePersistent("page", false));
    ASSERT_TRUE(Load(""));
    // A curve entry whose value cannot be rebuilt (here: none at all) fails the curve list.
    const char* const text =
        "<GUI><version>2</version><state><version>2</version>"
        "<paramStates><paramCount>1</paramCount><param0><name>page</name><value>7</value></param0></paramStates>"
        "<curveStates><curveCount>1</curveCount><curve0><name>shape</name></curve0></curveStates>"
        "<surfaceStates><surfaceCount>0</surfaceCount></surfaceStates>"
        "<stringStates><stringCount>0</stringCount></stringStates>"
        "<collectionCountStates><collectionCount>0</collectionCount></collectionCountStates></state></GUI>";
    Serialization::CXmlDataObject stream("GUI", Serialization::XmlLayoutElements);
    ASSERT_TRUE(stream.LoadFromBuffer(text, int(std::strlen(text))));
    skin->DeSerialize(stream);
    EXPECT_FLOAT_EQ(7.0f, page->GetValue());
    ASSERT_EQ(1u, skin->GetState().GetParamStates().size());
}

TEST_F(SkinWindow, TeardownWithAModelChangeInFlightIsSafe)
{
    DataModel::Objects::CCaptureParam* page = AddParam("page", 0.0f);
    ASSERT_TRUE(Model().MakePersistent("page", true));
    ASSERT_TRUE(Load(""));
    page->SetValue(3.0f);
    skin.reset();
    // The relay posted to the GUI thread finds the window gone and does nothing.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
}

TEST_F(SkinWindow, ModelChangesReachListenersOnTheGUIThread)
{
    DataModel::Objects::CCaptureParam* page = AddParam("page", 0.0f);
    ASSERT_TRUE(Model().MakePersistent("page", true));
    ASSERT_TRUE(Load(""));
    GraphicsTest::CEventCount changes(skin->GetRefreshEvent());
    page->SetValue(3.0f);
    EXPECT_EQ(0, changes.count);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    EXPECT_EQ(1, changes.count);
}

TEST_F(SkinWindow, ControlClickAndRightClickOpenTheMenu)
{
    struct CCount : Core::ICommand
    {
        void Execute() override { ++count; }
        int count = 0;
    } menu;
    skin->SetMenuCommand(&menu);
    ASSERT_TRUE(Load("", "width=\"50\" height=\"50\" light_mode=\"false\""));
    Mouse(NSLeftMouseDown, 10, 10);
    Mouse(NSLeftMouseUp, 10, 10);
    EXPECT_EQ(0, menu.count);
    Mouse(NSLeftMouseDown, 10, 10, 1, NSControlKeyMask);
    Mouse(NSLeftMouseUp, 10, 10, 1, NSControlKeyMask);
    EXPECT_EQ(1, menu.count);
    Mouse(NSRightMouseDown, 10, 10);
    Mouse(NSRightMouseUp, 10, 10);
    EXPECT_EQ(2, menu.count);
}

}  // namespace

namespace {

// The pushed flag of a pushable widget.
struct CPushable
{
    bool IsPushed() const { return pushed; }
    void SetPushed(bool value)
    {
        if (value == pushed)
            return;
        pushed = value;
        changed.Notify();
    }
    bool pushed = false;
    Core::CEventProvider changed;
};

TEST_F(SkinWindow, PushedStateIsExposedAsUpOrDown)
{
    CPushable pushable;
    Model().GetReferenceRegistry()->AddReference("b.pushed");
    Containers::CNamedAttributes attributes;
    attributes.SetValue("id", "b");
    CSkinUIElementsHandler& handler = skin->GetUIFactory().GetHandler();
    ASSERT_TRUE(handler.ExposePushedState(pushable, &CPushable::IsPushed, pushable.changed, attributes));
    IConstSkinParam* pushed = FindSkinObject<IConstSkinParam>(Model().GetObjects(), "b.pushed", false);
    ASSERT_NE(nullptr, pushed);
    // Two states, up and down: the range ends at 1.
    EXPECT_FLOAT_EQ(0.0f, pushed->GetInfo().GetMin());
    EXPECT_FLOAT_EQ(1.0f, pushed->GetInfo().GetMax());
    EXPECT_STREQ("Pushed", pushed->GetInfo().GetName());
    {
        GraphicsTest::CEventCount changes(pushed->GetValueChangedEvent());
        pushable.SetPushed(true);
        EXPECT_FLOAT_EQ(1.0f, pushed->GetValue());
        EXPECT_EQ(1, changes.count);
    }
    // Published read-only, so a writable lookup finds nothing.
    EXPECT_EQ(nullptr, FindSkinObject<ISkinParam>(Model().GetObjects(), "b.pushed", false));
    skin->GetData().GetModel().Clear();
}

// ---------------------------------------------------------------------------------------------
// The MODEL part and UI collections

// A text label that records which ones exist, in the order they were built.
class CCountedText : public CTextLightWidget
{
public:
    CCountedText() : CTextLightWidget(true) { live.push_back(this); }
    ~CCountedText() override { live.erase(std::find(live.begin(), live.end(), this)); }

    std::string Text() { return GetText().GetValue(); }
    // Every layout that reaches the widget places it.
    void SetPosition(const Core::C2DPoint& value) override
    {
        ++placements;
        CTextLightWidget::SetPosition(value);
    }

    static std::vector<CCountedText*> live;
    static int placements;
};

std::vector<CCountedText*> CCountedText::live;
int CCountedText::placements = 0;

class SkinWindowWithModel : public SkinWindow
{
protected:
    void SetUp() override
    {
        SkinWindow::SetUp();
        CSkinUIElementsHandler::RegisterElementBuilder("TEXT", [](CSkinUIElementsHandler& h, const Attributes& a) {
            return BuildText(h, a, new CCountedText());
        });
    }

    // The texts of the live labels, left to right.
    std::string Row()
    {
        std::vector<CCountedText*> labels = CCountedText::live;
        std::sort(labels.begin(), labels.end(), [](CCountedText* a, CCountedText* b) {
            return a->GetPosition().x < b->GetPosition().x;
        });
        std::string row;
        for (CCountedText* label : labels)
            row += (row.empty() ? "" : " ") + label->Text();
        return row;
    }
    ISkinParam* Writable(const char* id) { return FindSkinObject<ISkinParam>(Model().GetObjects(), id, false); }
    IConstSkinParam* Param(const char* id)
    {
        return FindSkinObject<IConstSkinParam>(Model().GetObjects(), id, false);
    }
};

TEST_F(SkinWindowWithModel, AModelPartIsBuiltAndLinkedAndItsWidgetsBoundByIdInTheModelEndsOrder)
{
    skin->SetReportEnabled(true);
    std::vector<std::string> reports;
    AppKitDriver::SetModalResponder([&reports](const AppKitDriver::CModalRequest& request) {
        reports.push_back(request.informativeText);
        return NSInteger(1000);
    });
    ASSERT_TRUE(Load("<MODEL>"
                     "  <PARAM id=\"gain\" min=\"0\" max=\"100\" default=\"10\"/>"
                     "  <FORMULA_PARAM id=\"double\" formula=\"gain*2\"/>"
                     "  <PARAM id=\"mirror\" min=\"0\" max=\"200\"/>"
                     "  <PARAM_LINK from=\"double\" to=\"mirror\"/>"
                     "  <STRING id=\"title\" default=\"Trilune\" persistent=\"true\"/>"
                     "  <PARAM id=\"unused\" max=\"5\"/>"
                     "</MODEL>"
                     "<COLUMN><PARAM_TEXT param_id=\"mirror\"/><PARAM_TEXT param_id=\"gain\"/>"
                     "<PARAM_TEXT param_id=\"alive\"/></COLUMN>",
                     "width=\"240\" height=\"160\" show_info=\"true\""));
    EXPECT_TRUE(skin->IsLoaded());
    // Only what something refers to (or keeps) was built.
    EXPECT_EQ(nullptr, Param("unused"));
    ASSERT_NE(nullptr, FindSkinObject<ISkinString>(Model().GetObjects(), "title", false));
    EXPECT_STREQ("Trilune", FindSkinObject<ISkinString>(Model().GetObjects(), "title", false)->GetValue());
    ASSERT_EQ(3u, gConnections.size());
    EXPECT_EQ(Param("mirror"), gConnections[0]);
    EXPECT_EQ(Param("gain"), gConnections[1]);
    // The model began at SKIN and again at MODEL; it has one "alive", alive once loaded.
    EXPECT_EQ(Param("alive"), gConnections[2]);
    EXPECT_FLOAT_EQ(1.0f, Param("alive")->GetValue());
    EXPECT_FLOAT_EQ(20.0f, Param("mirror")->GetValue());
    Writable("gain")->SetValue(30.0f);
    EXPECT_FLOAT_EQ(60.0f, Param("mirror")->GetValue());

    // The report lists the passes and the stages of the model's end in their order.
    ASSERT_EQ(1u, reports.size());
    size_t at = 0;
    for (const char* stage : {"Pre-Parsing the model...", "Parsing the skin...",
                              "Pre-Linking objects (managing dynamic collections)...", "Setting up collections count...",
                              "Linking objects...", "Storing objects information...", "Cleaning...",
                              "Building widgets..."})
    {
        const size_t found = reports[0].find(stage, at);
        ASSERT_NE(std::string::npos, found) << stage << " in\n" << reports[0];
        at = found;
    }
}

TEST_F(SkinWindowWithModel, AUIForEachFollowsItsSourceAndItemsBuiltLaterOpenTheirOwnNativeWidgets)
{
    ASSERT_TRUE(Load("<ROW spacing=\"2\" h_align=\"left\" v_align=\"top\">"
                     "  <COLLECTION id=\"a\" count=\"2\"><TEXT text=\"$item_id$\" width=\"40\"/></COLLECTION>"
                     "</ROW>"
                     "<FOREACH id=\"f\" collection_id=\"a\" item_name=\"it\">"
                     "  <TEXT text=\"f:$a_it$\" system_widget=\"true\" width=\"40\"/>"
                     "</FOREACH>",
                     "width=\"400\" height=\"100\""));
    auto texts = [] {
        std::vector<std::string> all;
        for (CCountedText* label : CCountedText::live)
            all.push_back(label->Text());
        std::sort(all.begin(), all.end());
        return all;
    };
    auto allOpen = [] {
        for (CCountedText* label : CCountedText::live)
        {
            GUI::IWidget* host = label->GetHostWidget();
            if (host == nullptr || !host->IsCreated())
                return false;
        }
        return true;
    };
    EXPECT_EQ((std::vector<std::string>{"a[0]", "a[1]", "f:a[0]", "f:a[1]"}), texts());
    EXPECT_TRUE(allOpen());
    DataModel::ICollection* a = FindSkinObject<DataModel::ICollection>(Model().GetObjects(), "a", false);
    ASSERT_NE(nullptr, a);
    a->SetCount(3);
    EXPECT_EQ((std::vector<std::string>{"a[0]", "a[1]", "a[2]", "f:a[0]", "f:a[1]", "f:a[2]"}), texts());
    // The new FOREACH item's adapter was opened by the item itself, after the load.
    EXPECT_TRUE(allOpen());
    a->SetCount(0);
    EXPECT_TRUE(CCountedText::live.empty());
    a->SetCount(1);
    EXPECT_EQ((std::vector<std::string>{"a[0]", "f:a[0]"}), texts());
    EXPECT_TRUE(allOpen());
}

TEST_F(SkinWindowWithModel, NestedUICollectionsBuildAndRemoveTheirItems)
{
    ASSERT_TRUE(Load("<COLUMN h_align=\"left\" v_align=\"top\">"
                     "  <COLLECTION id=\"rows\" item_name=\"r\" count=\"2\">"
                     "    <ROW><COLLECTION id=\"$r$.cells\" count=\"2\"><TEXT text=\"$item_id$\" width=\"90\"/>"
                     "    </COLLECTION></ROW>"
                     "  </COLLECTION>"
                     "</COLUMN>",
                     "width=\"400\" height=\"100\""));
    std::vector<std::pair<Core::C2DPoint, std::string>> cells;
    for (CCountedText* label : CCountedText::live)
    {
        Core::C2DPoint at = label->GetPosition();
        for (GUI::ILightWidget* p = label->GetParent(); p != nullptr; p = p->GetParent())
            at = Core::C2DPoint(at.x + p->GetPosition().x, at.y + p->GetPosition().y);
        cells.emplace_back(at, label->Text());
    }
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
    });
    ASSERT_EQ(4u, cells.size());
    EXPECT_EQ("rows[0].cells[0]", cells[0].second);
    EXPECT_EQ("rows[0].cells[1]", cells[1].second);
    EXPECT_EQ("rows[1].cells[0]", cells[2].second);
    EXPECT_EQ("rows[1].cells[1]", cells[3].second);
    EXPECT_EQ(cells[0].first.y, cells[1].first.y);
    EXPECT_LT(cells[1].first.y, cells[2].first.y);
    ASSERT_NE(nullptr, FindSkinObject<DataModel::ICollection>(Model().GetObjects(), "rows[1].cells", false));
    FindSkinObject<DataModel::ICollection>(Model().GetObjects(), "rows", false)->SetCount(1);
    EXPECT_EQ(2u, CCountedText::live.size());
    EXPECT_EQ(nullptr, FindSkinObject<DataModel::ICollection>(Model().GetObjects(), "rows[1].cells", false));
    skin->UnloadSkin();
    EXPECT_TRUE(CCountedText::live.empty());
}

// A skin's collections, among its widgets or in its MODEL part, are weighed as a model file's
// are: nested counts past the skin's bound build nothing and fail the load with the reason.
TEST_F(SkinWindowWithModel, NestedUICollectionsPastTheBoundBuildNothing)
{
    const auto nested = [](const std::vector<int>& counts, const std::string& item) {
        std::string open, close, id = "c";
        for (size_t i = 0; i < counts.size(); ++i)
        {
            open += "<COLLECTION id=\"" + id + "\" item_name=\"i" + std::to_string(i) + "\" count=\"" +
                    std::to_string(counts[i]) + "\">";
            close = "</COLLECTION>" + close;
            id = "$i" + std::to_string(i) + "$.c";
        }
        return open + item + close;
    };
    const std::string text = "<TEXT text=\"x\" width=\"4\" height=\"4\"/>";
    const std::string param = "<PARAM id=\"$item_id$.p\"/>";
    struct SCase
    {
        int bound;
        std::string body;
        int items;  // built; 0 with the message when refused
        size_t texts;
        const char* message;
    };
    const SCase cases[] = {
        {CSkinModel::kMaxCollectionItems, nested({64, 64, 64}, text), 0, 0,
         "A collection of 64 items making 4161 items each asks for 266304 items"},
        {CSkinModel::kMaxCollectionItems, "<MODEL>" + nested({64, 64, 64}, param) + "</MODEL>", 0, 0,
         "asks for 266304 items"},
        {100, nested({4, 24}, text), 100, 96, nullptr},
        {100, nested({4, 25}, text), 0, 0, "A collection of 4 items making 26 items each asks for 104 items"},
        {100, "<MODEL>" + nested({2, 3, 15}, param) + "</MODEL>", 98, 0, nullptr},
    };
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.body);
        skin->GetData().GetModel().SetMaxCollectionItems(c.bound);
        const size_t before = AppKitDriver::ModalRequests().size();
        EXPECT_EQ(c.message == nullptr, Load("<COLUMN>" + c.body + "</COLUMN>", "width=\"400\" height=\"400\""));
        EXPECT_EQ(c.items, skin->GetData().GetModel().GetCollectionItemsCount());
        EXPECT_EQ(c.texts, CCountedText::live.size());
        const std::vector<AppKitDriver::CModalRequest> reports = AppKitDriver::ModalRequests();
        ASSERT_EQ(before + (c.message != nullptr ? 1 : 0), reports.size());
        if (c.message != nullptr)
        {
            EXPECT_NE(std::string::npos, reports.back().informativeText.find(c.message)) << reports.back().informativeText;
        }
        skin->UnloadSkin();
        if (skin->IsCreated())
            skin->Destroy();
    }
}

TEST_F(SkinWindowWithModel, AWidgetBoundToARemovedItemsObjectGoesBackToThePlaceholder)
{
    ASSERT_TRUE(Load("<MODEL>"
                     "  <COLLECTION id=\"bands\" item_name=\"band\" count=\"2\">"
                     "    <PARAM id=\"$band$.gain\" max=\"10\" default=\"3\"/>"
                     "  </COLLECTION>"
                     "</MODEL>"
                     "<COLUMN><PARAM_TEXT param_id=\"bands[0].gain\"/><PARAM_TEXT param_id=\"bands[1].gain\"/></COLUMN>"));
    ASSERT_EQ(2u, gConnections.size());
    EXPECT_EQ(Param("bands[1].gain"), gConnections[1]);
    FindSkinObject<DataModel::ICollection>(Model().GetObjects(), "bands", false)->SetCount(1);
    ASSERT_EQ(3u, gConnections.size());
    EXPECT_EQ(&Model().GetPlaceholderParam(), gConnections[2]);
    skin->UnloadSkin();
    EXPECT_EQ(5u, gConnections.size());
}

TEST_F(SkinWindowWithModel, AUICollectionFollowsItsParameterAndContinuesTheLayoutWhereItStands)
{
    ASSERT_TRUE(Load("<ROW spacing=\"4\" h_align=\"left\" v_align=\"top\">"
                     "  <TEXT text=\"head\" width=\"30\"/>"
                     "  <COLLECTION id=\"strip\" item_name=\"band\" count=\"1\" max_count=\"8\">"
                     "    <TEXT text=\"$band$\" width=\"50\"/>"
                     "    <MODEL><PARAM id=\"$band$.level\" max=\"5\" persistent=\"true\"/></MODEL>"
                     "  </COLLECTION>"
                     "  <TEXT text=\"tail\" width=\"30\"/>"
                     "</ROW>"
                     "<MODEL>"
                     "  <PARAM id=\"bands\" type=\"integer\" min=\"0\" max=\"8\" default=\"3\"/>"
                     "  <PARAM_LINK from=\"bands\" to=\"strip.count\"/>"
                     "</MODEL>",
                     "width=\"400\" height=\"100\""));
    const DataModel::IConstCollection* strip =
        FindSkinObject<DataModel::IConstCollection>(Model().GetObjects(), "strip", false);
    ASSERT_NE(nullptr, strip);
    EXPECT_EQ(3, strip->GetCount());
    EXPECT_EQ("head strip[0] strip[1] strip[2] tail", Row());
    // Each item's own model objects join the skin's model while the item exists.
    EXPECT_NE(nullptr, Param("strip[2].level"));
    // Every item follows the one before it in the row, with the row's spacing.
    std::vector<CCountedText*> labels = CCountedText::live;
    std::sort(labels.begin(), labels.end(),
              [](CCountedText* a, CCountedText* b) { return a->GetPosition().x < b->GetPosition().x; });
    EXPECT_EQ(34, labels[1]->GetPosition().x);
    EXPECT_EQ(88, labels[2]->GetPosition().x);
    EXPECT_EQ(196, labels[4]->GetPosition().x);

    Writable("bands")->SetValue(5.0f);
    EXPECT_EQ(5, strip->GetCount());
    EXPECT_EQ("head strip[0] strip[1] strip[2] strip[3] strip[4] tail", Row());
    Writable("bands")->SetValue(1.0f);
    EXPECT_EQ("head strip[0] tail", Row());
    EXPECT_EQ(nullptr, Param("strip[2].level"));
    EXPECT_EQ(3u, CCountedText::live.size());
    skin->UnloadSkin();
    EXPECT_TRUE(CCountedText::live.empty());
}

// Everything a load makes is taken from one account, however the skin spreads it: flat, over
// the items of a UI COLLECTION, or over those of a FOREACH. Each collection item counts as an
// element, and a recorded body's elements count once as read besides each replay. Every layout
// opens at the limit and is refused one past it, with the reason in the one report.
TEST_F(SkinWindowWithModel, TheSameSkinFlatOrSpreadOverCollectionItemsIsRefusedAtTheSameSize)
{
    const int limit = CSkinParser::kDefaultElementsLimit;
    const auto texts = [](int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += "<TEXT text=\"t\" width=\"2\" height=\"1\"/>";
        return out;
    };
    // The skin of `total` elements: SKIN, COLUMN, the layout's own and TEXTs to fill up.
    struct SLayout
    {
        const char* name;
        int items, perItem;
        int own;  // the elements of the layout, its items and replays included
        std::string body;
    };
    std::vector<SLayout> layouts;
    layouts.push_back({"flat", 0, 0, 0, ""});
    for (const int items : {4, 50, 400})
    {
        const int perItem = 1000 / items;
        // COLLECTION, its recorded body, and per item the item and its TEXTs.
        layouts.push_back({"collection", items, perItem, 1 + perItem + items * (1 + perItem),
                           "<COLLECTION id=\"c\" count=\"" + std::to_string(items) + "\">" + texts(perItem) +
                               "</COLLECTION>"});
        // An empty UI COLLECTION as the source: COLLECTION and its items, FOREACH, its recorded
        // body, and per item the item and its TEXTs.
        layouts.push_back({"foreach", items, perItem, 1 + items + 1 + perItem + items * (1 + perItem),
                           "<COLLECTION id=\"s\" count=\"" + std::to_string(items) + "\"></COLLECTION>"
                           "<FOREACH id=\"f\" collection_id=\"s\">" +
                               texts(perItem) + "</FOREACH>"});
    }
    skin->SetReportEnabled(true);
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
    for (const SLayout& layout : layouts)
    {
        for (const int extra : {0, 1})
        {
            SCOPED_TRACE(std::string(layout.name) + " of " + std::to_string(layout.items) + " items, " +
                         (extra == 0 ? "at the limit" : "one past it"));
            const int filler = limit - 2 - layout.own + extra;
            ASSERT_GE(filler, 0);
            const size_t before = AppKitDriver::ModalRequests().size();
            const bool loaded =
                Load("<COLUMN>" + layout.body + texts(filler) + "</COLUMN>", "width=\"400\" height=\"4000\"");
            EXPECT_EQ(extra == 0, loaded);
            const std::vector<AppKitDriver::CModalRequest> reports = AppKitDriver::ModalRequests();
            ASSERT_EQ(before + size_t(extra), reports.size());
            if (extra == 0)
            {
                EXPECT_EQ(size_t(filler + layout.items * layout.perItem), CCountedText::live.size());
            }
            else
            {
                EXPECT_NE(std::string::npos, reports.back().informativeText.find("more than 2000 elements"))
                    << reports.back().informativeText;
            }
            skin->UnloadSkin();
            if (skin->IsCreated())
                skin->Destroy();
            EXPECT_TRUE(CCountedText::live.empty());
        }
    }
}

// What an item took is given back when it goes: a collection grown and shrunk again and again
// is never refused, while a growth past what the account has left is, once, without spending
// the account for the growths that fit.
TEST_F(SkinWindowWithModel, CollectionItemsGiveBackWhatTheyTookAndAGrowthPastTheAccountIsRefusedOnce)
{
    skin->GetParser().SetElementsLimit(200);
    std::string body;
    for (int i = 0; i < 10; ++i)
        body += "<TEXT text=\"$band$\" width=\"2\" height=\"1\"/>";
    ASSERT_TRUE(Load("<COLUMN><COLLECTION id=\"strip\" item_name=\"band\" count=\"0\" max_count=\"40\">" + body +
                         "</COLLECTION></COLUMN>"
                         "<MODEL><PARAM id=\"bands\" type=\"integer\" min=\"0\" max=\"40\" default=\"0\"/>"
                         "<PARAM_LINK from=\"bands\" to=\"strip.count\"/></MODEL>",
                     "width=\"400\" height=\"400\""));
    size_t reports = 0;
    AppKitDriver::SetModalResponder([&reports](const AppKitDriver::CModalRequest&) {
        ++reports;
        return NSInteger(1000);
    });
    // 15 items of 11 elements each: most of what the load left, so that a second growth would
    // not fit if the first were not given back.
    ASSERT_NE(nullptr, skin->GetLoadAccount());
    Core::CLoadAccount& account = *skin->GetLoadAccount();
    const size_t loaded = account.GetUsed(Core::CLoadAccount::eElements);
    for (int round = 0; round < 5; ++round)
    {
        Writable("bands")->SetValue(15.0f);
        ASSERT_EQ(150u, CCountedText::live.size()) << round;
        EXPECT_EQ(loaded + 15 * 11, account.GetUsed(Core::CLoadAccount::eElements)) << round;
        Writable("bands")->SetValue(0.0f);
        ASSERT_TRUE(CCountedText::live.empty()) << round;
        EXPECT_EQ(loaded, account.GetUsed(Core::CLoadAccount::eElements)) << round;
    }
    EXPECT_EQ(0u, reports);
    // Past the account: the items that fit are built, the rest refused in one report.
    Writable("bands")->SetValue(40.0f);
    EXPECT_EQ(1u, reports);
    const size_t built = CCountedText::live.size();
    EXPECT_GT(built, 150u);
    EXPECT_LT(built, 200u);
    EXPECT_EQ(0u, built % 10);
    // The account was not spent by the refusal: what fits still grows.
    Writable("bands")->SetValue(0.0f);
    Writable("bands")->SetValue(15.0f);
    EXPECT_EQ(150u, CCountedText::live.size());
    EXPECT_EQ(1u, reports);
    skin->UnloadSkin();
    EXPECT_EQ(nullptr, skin->GetLoadAccount());
}

// Widgets leaving a laid-out skin do not lay it out again one by one: the items of a FOREACH
// whose source shrinks, and a whole skin unloaded, leave with at most one layout.
TEST_F(SkinWindowWithModel, WidgetsComeDownWithOneLayoutAtMost)
{
    std::string body;
    for (int i = 0; i < 50; ++i)
        body += "<TEXT text=\"$s_item_id$\" width=\"2\" height=\"1\"/>";
    ASSERT_TRUE(Load("<COLUMN h_align=\"left\" v_align=\"top\">"
                     "  <COLLECTION id=\"s\" count=\"6\"></COLLECTION>"
                     "  <FOREACH id=\"f\" collection_id=\"s\">" + body + "</FOREACH>"
                     "  <TEXT text=\"tail\" width=\"2\" height=\"1\"/>"
                     "</COLUMN>",
                     "width=\"400\" height=\"1000\""));
    ASSERT_EQ(301u, CCountedText::live.size());
    DataModel::ICollection* source = FindSkinObject<DataModel::ICollection>(Model().GetObjects(), "s", false);
    ASSERT_NE(nullptr, source);
    CCountedText::placements = 0;
    source->SetCount(2);
    EXPECT_EQ(101u, CCountedText::live.size());
    // One layout places what is left: the remaining 100 texts and the tail.
    EXPECT_LE(CCountedText::placements, 101);
    CCountedText::placements = 0;
    skin->UnloadSkin();
    EXPECT_TRUE(CCountedText::live.empty());
    EXPECT_EQ(0, CCountedText::placements);
}

}  // namespace
