// The clocks of loads and frames hold a skin to what its building and drawing cost; the accounts
// hold it to what it may make. No skin the accounts let through may be refused by a clock on a
// slow or busy machine: every skin that opens with no clock at all (the fuzz corpus's, the
// heaviest the tests and the benchmark open, the largest window) opens with both clocks at a
// quarter of their bounds, and then, kept open and drawn again, draws whole within a frame's own
// bound. So do skins of as many widgets as the element account allows, all bound to one model
// object or each to its own: a widget's cost must not grow with the others that share its object
// (nor with the others that shared its placeholder while the skin was built). The clocks count at
// a Release build's speed, and a sanitized build counts only a
// fraction of its time, so the margin is measured here on the Release build only; each skin's
// load time and its longest later frame are printed beside the bounds' margins over them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Platform/Carbon/Log.h"
#include "Plugins/Trilune/Skins/SkinDriving.h"
#include "Quarn/Core/LoadAccount.h"
#include "Quarn/Core/ThreadClock.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/SkinEngine/GUISkinWindow.h"
#include "Quarn/SkinEngine/TextAndViewerElements.h"
#include "fuzz/SkinFuzzSupport.h"
#include "tests/BoundWidgetSkins.h"

namespace {

using namespace Quarn;
using namespace Quarn::SkinEngine;
using SkinDriving::CClockBounds;

const int kLargestWidth = 4096;
const int kLargestHeight = 2048;

std::string Repeated(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

std::string OneText(int width, int height)
{
    return "<SKIN><TEXT value=\"t\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\"/></SKIN>";
}

// The heaviest skins within the accounts that the tests and the benchmark open, beside the fuzz
// corpus: large windows, bitmaps kept, shared stretched copies, native widgets, 3D views.
struct CSkin
{
    std::string name;
    std::string text;
};

std::vector<CSkin> HeavySkins()
{
    return {
        {"one TEXT of 1920 x 1080", OneText(1920, 1080)},
        {"one TEXT of 2048 x 2048", OneText(2048, 2048)},
        {"one TEXT of 4096 x 2048", OneText(kLargestWidth, kLargestHeight)},
        {"one native TEXT of 4096 x 2048",
         "<SKIN><TEXT value=\"t\" system_widget=\"true\" width=\"4096\" height=\"2048\"/></SKIN>"},
        {"one COLOR_SCALE of 4096 x 2048",
         "<SKIN><MODEL><PARAM id=\"p\"/></MODEL><COLOR_SCALE param_info_id=\"p.info\" width=\"4096\" "
         "height=\"2048\"/></SKIN>"},
        {"1990 buffered TEXTs of 181 x 181",
         "<SKIN><LAYER_STACK>" + Repeated("<TEXT buffered=\"true\" width=\"181\" height=\"181\"/>", 1990) +
             "</LAYER_STACK></SKIN>"},
        {"1990 translucent TEXTs of 181 x 181",
         "<SKIN><LAYER_STACK>" + Repeated("<TEXT opacity=\"0.5\" width=\"181\" height=\"181\"/>", 1990) +
             "</LAYER_STACK></SKIN>"},
        {"seven buffered TEXTs of 4096 x 2048",
         "<SKIN><LAYER_STACK>" + Repeated("<TEXT buffered=\"true\" width=\"4096\" height=\"2048\"/>", 7) +
             "</LAYER_STACK></SKIN>"},
        {"1990 IMAGEs of 128 x 128 stretched from one 2048 x 2048 PNG",
         "<SKIN><LAYER_STACK>" + Repeated("<IMAGE image=\"large.png\" stretch=\"true\" width=\"128\" height=\"128\"/>", 1990) +
             "</LAYER_STACK></SKIN>"},
        {"a 256 x 16640 COLUMN of 65 stretched collection items",
         "<SKIN><COLUMN><COLLECTION id=\"c\" count=\"65\"><IMAGE image=\"large.png\" stretch=\"true\" width=\"256\" "
         "height=\"256\"/></COLLECTION></COLUMN></SKIN>"},
        {"a VIEW_3D of 1024 x 1023", "<SKIN><VIEW_3D width=\"1024\" height=\"1023\"/></SKIN>"},
    };
}

class ClockMargin : public WidgetTest::CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        AppKitDriver::KeepBackingStore(window);
        RegisterTextAndViewerElements();
        host.reset(new WidgetTest::CTestWidget(false));
        host->SetSize(Core::C2DSize(kLargestWidth, kLargestHeight));
        ASSERT_TRUE(host->CreateIn(content));
        AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest&) { return NSInteger(1000); });
        Platform::SetLogSink([this](const char* text) { logged.push_back(text); });
        QuarnFuzz::CopyImages(QUARN_TEST_DATA_DIR "/../fuzz/images");
        ASSERT_TRUE(GraphicsTest::WriteLargePNG(QuarnFuzz::ScratchFolder() + "/large.png", 2048, 2048));
    }
    void TearDown() override
    {
        Platform::SetLogSink(nullptr);
        host.reset();
        CWindowFixture::TearDown();
    }

    // Opens the skin file as the editor does, with the clocks' bounds divided by divisor (none at
    // all for 0) while it loads, then keeps it open at their own bounds while the run loop turns
    // and its window is drawn whole three times more (the CPU time of the longest such frame in
    // laterFrame). The load's time in microseconds, or -1 when it was refused (its report in
    // refusal).
    long Open(const std::string& path, uint64_t divisor, std::string& refusal, uint64_t& laterFrame)
    {
        logged.clear();
        const size_t reports = AppKitDriver::ModalRequests().size();
        CGUISkinWindow skin;
        skin.SetReportEnabled(true);
        long spent = -1;
        bool opened = false;
        {
            const CClockBounds bounds(divisor);
            opened = skin.Create(host.get(), path.c_str(), true) && skin.IsLoaded();
        }
        laterFrame = 0;
        if (opened)
        {
            spent = long(skin.GetLoadAccount()->GetUsed(Core::CLoadAccount::eLoadTime));
            // The host fits its window to the editor.
            const Core::C2DSize size = skin.GetSize();
            ObjCSend(window, "setFrame:display:", NSMakeRect(0, 0, size.width, size.height), NO);
            for (int round = 0; round < 3; ++round)
            {
                WidgetTest::TurnRunLoop();
                host->Invalidate();
                const uint64_t start = Core::GetThreadCPUMicroseconds();
                ObjCSend(window, "display");
                laterFrame = std::max(laterFrame, Core::GetThreadCPUMicroseconds() - start);
            }
            EXPECT_NE(nullptr, WidgetTest::Snapshot(window));
        }
        const std::vector<AppKitDriver::CModalRequest> shown = AppKitDriver::ModalRequests();
        refusal.clear();
        for (size_t i = reports; i < shown.size(); ++i)
            refusal += shown[i].informativeText + "\n";
        if (skin.IsCreated())
            skin.Destroy();
        return spent;
    }

    // The skin, without clocks and then at a quarter of their bounds: it opens in both or in
    // neither (in both when it must open), and a frame after its load, at the frames' own bound,
    // is never cut by its clock.
    void Expect(const std::string& name, const std::string& path, bool mustOpen)
    {
        SCOPED_TRACE(name);
        std::string refusal;
        uint64_t laterFrame = 0;
        const long unbounded = Open(path, 0, refusal, laterFrame);
        const long spent = Open(path, 4, refusal, laterFrame);
        EXPECT_EQ(unbounded >= 0, spent >= 0) << refusal;
        if (mustOpen)
        {
            EXPECT_GE(unbounded, 0) << refusal;
        }
        for (const std::string& text : logged)
            EXPECT_EQ(std::string::npos, text.find("took more than")) << text;
        if (spent >= 0)
        {
            std::printf("%-62s load %6.1f ms (%6.1f x), later frame %5.1f ms (%6.1f x)\n", name.c_str(),
                        spent / 1000.0, double(Core::CLoadAccount::kDefaultLoadTime) / double(std::max(spent, 1L)),
                        laterFrame / 1000.0,
                        double(Graphics::CDrawFrame::kDefaultTimeLimit) / double(std::max<uint64_t>(laterFrame, 1)));
        }
    }

    std::unique_ptr<WidgetTest::CTestWidget> host;
    std::vector<std::string> logged;
};

TEST_F(ClockMargin, EverySkinThatOpensWithoutClocksOpensOnAQuarterOfTheirBounds)
{
    if (Core::GetBuildSlowdown() != 1)
        GTEST_SKIP() << "the clocks' margin is measured at a Release build's speed";
    const std::filesystem::path corpus = std::filesystem::path(QUARN_TEST_DATA_DIR) / ".." / "fuzz" / "corpus";
    std::vector<std::filesystem::path> inputs;
    for (const char* target : {"SkinWindow", "SkinParser"})
        for (const auto& entry : std::filesystem::directory_iterator(corpus / target))
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_GT(inputs.size(), 20u);
    for (const std::filesystem::path& input : inputs)
    {
        std::ifstream in(input, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        const std::string path = QuarnFuzz::WriteSkinFiles(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                                           "skin.xml");
        ASSERT_FALSE(path.empty());
        Expect(input.parent_path().filename().string() + "/" + input.filename().string(), path, false);
    }
    for (const CSkin& heavy : HeavySkins())
    {
        const std::string path = QuarnFuzz::ScratchFolder() + "/heavy.xml";
        ASSERT_TRUE(QuarnFuzz::WriteFile(path, heavy.text.data(), heavy.text.size()));
        Expect(heavy.name, path, true);
    }
}

TEST_F(ClockMargin, EverySkinOfWidgetsBoundToModelObjectsOpensOnAQuarterOfTheirBounds)
{
    if (Core::GetBuildSlowdown() != 1)
        GTEST_SKIP() << "the clocks' margin is measured at a Release build's speed";
    for (const TestSupport::CBoundWidgetKind& kind : TestSupport::BoundWidgetKinds())
    {
        for (const bool own : {false, true})
        {
            // Own formulas cost their compiles, not their bindings, and are not what this holds.
            if (own && kind.formulas)
                continue;
            const int copies = own ? kind.mostOwn : kind.most;
            const std::string text = "<SKIN>" + TestSupport::BoundWidgetSkin(kind, copies, own) + "</SKIN>";
            const std::string path = QuarnFuzz::ScratchFolder() + "/bound.xml";
            ASSERT_TRUE(QuarnFuzz::WriteFile(path, text.data(), text.size()));
            Expect(std::to_string(copies) + " " + kind.element + (own ? " each on its own object" : " on one object"),
                   path, true);
        }
    }
}

}  // namespace
