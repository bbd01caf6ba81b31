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
    const std::string saved = folder + "/saved.state";
    ASSERT_EQ(eExitDone, Run({"--list", "--save-state", saved})) << err.str();
    std::ifstream file(saved, std::ios::binary);
    const std::string chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string text = chunk.substr(kChunkHeaderSize, chunk.size() - kChunkHeaderSize - 1);
    const std::string globalSkin = "<GUI><useDefault>1</useDefault>";
    ASSERT_NE(std::string::npos, text.find(globalSkin)) << text;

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
        std::string refused = text;
        refused.replace(refused.find(globalSkin), globalSkin.size(),
                        "<GUI><useDefault>0</useDefault><skinFile>" + folder + "/" + c.skin + "</skinFile>");
        // Under the header the instance filled: it checks its ids.
        std::vector<uint8_t> bytes = MakeStateChunk(refused);
        std::copy(chunk.begin() + 4, chunk.begin() + kChunkHeaderSize, bytes.begin() + 4);
        const std::string state = folder + "/refused.state", picture = folder + "/editor.png";
        std::ofstream(state, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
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
    EXPECT_EQ(eExitDone, Run({"--list", "--load-state", saved, "--editor-png", folder + "/editor.png"})) << err.str();
    EXPECT_EQ("", err.str());
}

}  // namespace
}  // namespace Validation
