// The bundles' editors as a host opens them: the view's size asked, a host window of that size,
// the port handed over; the editor shows the factory default skin there without a message box,
// closes with a null port and opens again.

#include "tests/Validation/ValidationSupport.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"

namespace Validation {
namespace {

class Editor : public ValidationTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        ValidationTest::SetUp();
        AppKitDriver::Reset();
        pool = objc_alloc_init(NSAutoreleasePoolClass());
        // Any box or panel is a failure here: the transcript must stay empty.
        AppKitDriver::SetModalResponder([this](const AppKitDriver::CModalRequest& request) -> NSInteger {
            transcript.push_back(request.messageText + ": " + request.informativeText);
            return NSAlertFirstButtonReturn;
        });
    }
    void TearDown() override
    {
        objc_release(pool);
        AppKitDriver::Reset();
        ValidationTest::TearDown();
    }

    // Pixels of the picture that are not the host window's white.
    static int CountDrawn(const OpenGLDriver::CImage& image)
    {
        int drawn = 0;
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
            drawn += image.rgba[i] != 255 || image.rgba[i + 1] != 255 || image.rgba[i + 2] != 255;
        return drawn;
    }

    id pool = nullptr;
    std::vector<std::string> transcript;
};

TEST_P(Editor, OpensWithTheDefaultSkinClosesAndOpensAgain)
{
    CBundle bundle(GetParam());
    ASSERT_TRUE(bundle.IsOpen());
    CInstance instance(bundle);
    ASSERT_TRUE(instance.IsValid());
    Platform::CTestHostEditor& editor = *instance.GetEditor();

    ASSERT_TRUE(editor.Open());
    const int16_t width = editor.GetWidth(), height = editor.GetHeight();
    EXPECT_GT(width, 100);
    EXPECT_GT(height, 100);
    Platform::CTestHostEditor::RunFor(0.1);
    ASSERT_TRUE(editor.Fit());
    EXPECT_EQ(width, editor.GetWidth());
    OpenGLDriver::CImage picture;
    ASSERT_TRUE(editor.Capture(picture));
    EXPECT_EQ(width, picture.width);
    EXPECT_EQ(height, picture.height);
    // The skin covers the window.
    EXPECT_GT(CountDrawn(picture), width * height * 9 / 10);

    editor.Close();
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_FALSE(editor.Capture(picture));
    ASSERT_TRUE(editor.Open("Plug-in", 300, 40));
    EXPECT_EQ(width, editor.GetWidth());
    EXPECT_EQ(height, editor.GetHeight());
    OpenGLDriver::CImage again;
    ASSERT_TRUE(editor.Capture(again));
    EXPECT_EQ(0, OpenGLDriver::MaxDifference(picture, again));
    EXPECT_TRUE(transcript.empty()) << transcript.front();
}

// A host may let an instance go with its window still open: the instance closes it first.
TEST_P(Editor, AnInstanceDeletedWithItsEditorOpenClosesIt)
{
    CBundle bundle(GetParam());
    ASSERT_TRUE(bundle.IsOpen());
    {
        CInstance instance(bundle);
        ASSERT_TRUE(instance.GetEditor()->Open());
    }
    EXPECT_TRUE(NSApp_orderedWindows().empty());
    CInstance another(bundle);
    ASSERT_TRUE(another.GetEditor()->Open());
    EXPECT_TRUE(transcript.empty());
}

// The tool's picture of the editor: a PNG of the editor's size with the skin drawn; a path that
// cannot be written fails with a message naming it and a non-zero exit.
TEST_P(Editor, TheToolSavesTheEditorAsPNG)
{
    int16_t width = 0, height = 0;
    {
        CBundle bundle(GetParam());
        CInstance instance(bundle);
        ASSERT_TRUE(instance.GetEditor()->Open());
        width = instance.GetEditor()->GetWidth();
        height = instance.GetEditor()->GetHeight();
    }
    char folder[] = "/tmp/editor-png-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string picture = std::string(folder) + "/editor.png";
    const std::string channels = GetParam() == std::string(kStereoBundle) ? "2" : "1";
    std::ostringstream out, err;
    {
        Platform::HostTool::CTestHostSession session;
        EXPECT_EQ(Platform::HostTool::eExitDone,
                  Platform::HostTool::RunTool({"--list", "--channels", channels, "--editor-png", picture}, out, err, session,
                                              TRILUNE_BUNDLE_DIR))
            << err.str();
    }
    OpenGLDriver::CImage image;
    ASSERT_TRUE(OpenGLDriver::LoadPNG(picture, image));
    EXPECT_EQ(width, image.width);
    EXPECT_EQ(height, image.height);
    EXPECT_GT(CountDrawn(image), width * height * 9 / 10);
    std::remove(picture.c_str());
    rmdir(folder);

    const std::string bad = std::string(folder) + "/missing/editor.png";
    {
        Platform::HostTool::CTestHostSession session;
        EXPECT_EQ(Platform::HostTool::eExitFile,
                  Platform::HostTool::RunTool({"--list", "--channels", channels, "--editor-png", bad}, out, err, session,
                                              TRILUNE_BUNDLE_DIR));
    }
    EXPECT_NE(std::string::npos, err.str().find("cannot write " + bad)) << err.str();
    EXPECT_TRUE(transcript.empty()) << transcript.front();
}

INSTANTIATE_TEST_SUITE_P(Bundles, Editor, ::testing::Values(kStereoBundle, kMonoBundle));

}  // namespace
}  // namespace Validation
