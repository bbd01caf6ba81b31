// The tool over the stereo bundle with a state whose skin the editor refuses: the run still saves
// the editor as it falls back, and what the editor showed its user reaches the error output once.

#include "tests/Validation/ValidationSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Platform/Host/Tool/StateFile.h"
#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"
#include "tests/ScratchFolder.h"

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace Validation {
namespace {

using namespace Platform::HostTool;

class ToolEditorMessages : public ValidationTest
{
protected:
    void SetUp() override
    {
        ValidationTest::SetUp();
        AppKitDriver::Reset();
        folder = TestSupport::MakeScratchFolderRemovedAtExit("tool-editor-messages");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        AppKitDriver::Reset();
        ValidationTest::TearDown();
    }

    int Run(const std::vector<std::string>& arguments)
    {
        out.str("");
        err.str("");
        CTestHostSession session;
        return RunTool(arguments, out, err, session, TRILUNE_BUNDLE_DIR);
    }

    // A state file, in the folder, that shows the skin file given instead of the global skin.
    std::string WriteStateWithSkin(const std::string& skin)
    {
        const std::string saved = folder + "/saved.state";
        EXPECT_EQ(eExitDone, Run({"--list", "--save-state", saved})) << err.str();
        std::ifstream file(saved, std::ios::binary);
        const std::string chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::string text = chunk.substr(kChunkHeaderSize, chunk.size() - kChunkHeaderSize - 1);
        const size_t global = text.find(kGlobalSkin);
        EXPECT_NE(std::string::npos, global) << text;
        if (global == std::string::npos)
            return saved;
        text.replace(global, kGlobalSkin.size(), "<GUI><useDefault>0</useDefault><skinFile>" + skin + "</skinFile>");
        // Under the header the instance filled: it checks its ids.
        std::vector<uint8_t> bytes = MakeStateChunk(text);
        std::copy(chunk.begin() + 4, chunk.begin() + kChunkHeaderSize, bytes.begin() + 4);
        const std::string state = folder + "/skin.state";
        std::ofstream(state, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return state;
    }

    const std::string kGlobalSkin = "<GUI><useDefault>1</useDefault>";
    std::string folder;
    std::ostringstream out, err;
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(ToolEditorMessages, ARefusedSkinIsToldOnceAndTheFallbackIsSaved)
{
    std::ofstream(folder + "/malformed.xml") << "<SKIN><unclosed";
    std::string deep;
    for (int level = 0; level < 600; ++level)
        deep += "<LAYER>";
    std::ofstream(folder + "/deep.xml") << "<SKIN>" << deep;
    struct Case
    {
        const char* skin;
        const char* report;  // the parse report the editor shows, if any
    };
    const Case cases[] = {
        {"missing.xml", nullptr},
        {"malformed.xml", "There were errors while parsing the skin"},
        {"deep.xml", "There were errors while parsing the skin"},
    };
    for (const Case& c : cases)
    {
        const std::string state = WriteStateWithSkin(folder + "/" + c.skin), picture = folder + "/editor.png";
        EXPECT_EQ(eExitDone, Run({"--list", "--load-state", state, "--editor-png", picture})) << c.skin << ": " << err.str();
        EXPECT_EQ(1u, Count(err.str(), "quarnhost: warning: the instance showed: Error: Could not load skin. Please choose a valid "
                                       "skin file.\n"))
            << c.skin << ": " << err.str();
        if (c.report)
        {
            EXPECT_EQ(1u, Count(err.str(), c.report)) << c.skin << ": " << err.str();
        }
        OpenGLDriver::CImage image;
        EXPECT_TRUE(OpenGLDriver::LoadPNG(picture, image)) << c.skin;
        EXPECT_GT(image.width, 0) << c.skin;
        std::filesystem::remove(picture);
    }

    // The state as saved shows the global skin without a word.
    EXPECT_EQ(eExitDone, Run({"--list", "--load-state", folder + "/saved.state", "--editor-png", folder + "/editor.png"})) << err.str();
    EXPECT_EQ("", err.str());
}

// The copies a skin's stretched images share are listed while they live, by a list the bundle
// keeps: when the bundle is unloaded after the tool's run nothing of it is left on the heap.
TEST_F(ToolEditorMessages, AStretchedImageLeavesNothingBehindItsBundle)
{
    OpenGLDriver::CImage image;
    image.width = 8;
    image.height = 8;
    image.rgba.assign(8 * 8 * 4, 128);
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    ASSERT_TRUE(OpenGLDriver::SavePNG(image, folder + "/small.png"));
    std::ofstream(folder + "/stretch.xml")
        << "<SKIN width=\"64\" height=\"64\"><IMAGE image=\"small.png\" stretch=\"true\" width=\"64\" "
           "height=\"64\"/></SKIN>";
    const std::string state = WriteStateWithSkin(folder + "/stretch.xml"), picture = folder + "/editor.png";
    ASSERT_EQ(eExitDone, Run({"--list", "--load-state", state, "--editor-png", picture})) << err.str();
    EXPECT_EQ("", err.str());
    ASSERT_TRUE(OpenGLDriver::LoadPNG(picture, image));
    // The picture shows the stretched image.
    int grey = 0;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        grey += image.rgba[i] == 128 && image.rgba[i + 1] == 128 && image.rgba[i + 2] == 128;
    EXPECT_GE(grey, 64 * 64 / 2);
    // The tool has unloaded the bundle: what only the bundle pointed at is lost now.
    if (__lsan_do_recoverable_leak_check != nullptr)
    {
        EXPECT_EQ(0, __lsan_do_recoverable_leak_check());
    }
}

}  // namespace
}  // namespace Validation
