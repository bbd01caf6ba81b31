// The stereo bundle, copied with its data folder into a scratch folder, with model files written
// to get around the limits of one parse: each is refused within the load's one account, the
// instance goes on processing audio without it, and its editor tells why.

#include "tests/Validation/ValidationSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Platform/Host/TestHost.h"
#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"
#include "Platform/Host/Tool/ToolTestSupport.h"
#include "tests/HostileModels.h"
#include "tests/ScratchFolder.h"

namespace Validation {
namespace {

// Each test gets a scratch folder holding a copy of the stereo bundle and its data folder, so
// model files can be written into the copy without touching the built bundle.
class HostileModelFiles : public ValidationTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first; the AppKit driver is then reset, so modal requests left over
        // from an earlier test are not counted here.
        ValidationTest::SetUp();
        AppKitDriver::Reset();
        folder = TestSupport::MakeScratchFolderRemovedAtExit("hostile-model-files");
        ASSERT_FALSE(folder.empty());
        bundle = folder + "/" + kStereoBundle + ".so";
        std::error_code error;
        // The error_code overload reports failure through its return value and error instead of
        // throwing, so the message reaches the failure output.
        ASSERT_TRUE(std::filesystem::copy_file(BundlePath(kStereoBundle), bundle, error)) << error.message();
        const std::string data = std::string(TRILUNE_BUNDLE_DIR) + "/" + kStereoBundle + " data";
        dataCopy = folder + "/" + kStereoBundle + " data";
        // copy clears error when it succeeds, so the check below reflects this copy alone.
        std::filesystem::copy(data, dataCopy, std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        // Makes Model if the copied data lacks it, so the ofstream writes below can open their
        // file.
        std::filesystem::create_directories(dataCopy + "/Model");
    }
    void TearDown() override
    {
        AppKitDriver::Reset();
        ValidationTest::TearDown();
    }

    // The tool over the copied bundle.
    int Run(const std::vector<std::string>& arguments)
    {
        // Both streams are emptied, so each run's checks see only that run's text.
        out.str("");
        err.str("");
        Platform::HostTool::CTestHostSession session;
        return Platform::HostTool::RunTool(arguments, out, err, session, folder);
    }

    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        // The search resumes one past each match, so overlapping matches count: "aa" in "aaa"
        // gives 2.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    std::string folder, bundle, dataCopy;
    std::ostringstream out, err;
};

TEST_F(HostileModelFiles, AreRefusedAndThePlugInProcessesAudioAndItsEditorSaysWhy)
{
    // Each body is built to exceed the limits of one parse in its own way; what labels the trace.
    const struct
    {
        const char* what;
        std::string body;
    } models[] = {
        {"a collection of 256 items each repeating 1990 persistent params", TestSupport::CollectionOfRepeatedParams()},
        {"four collections of 4096 of 3 persistent params", TestSupport::CollectionsOfPersistentParams(4, 4096, 3)},
        {"a collection of 4096 items of 50 formulas of 4 KB", TestSupport::CollectionOfLongFormulas()},
    };
    for (const auto& model : models)
    {
        // Every body is tried in each of the two model files in turn.
        for (const char* file : {"model.model", "shared.model"})
        {
            SCOPED_TRACE(std::string(model.what) + " in " + file);
            // Both files are removed first, so exactly one hostile file is present in each case.
            std::filesystem::remove(dataCopy + "/Model/model.model");
            std::filesystem::remove(dataCopy + "/Model/shared.model");
            // The temporary stream is flushed and closed at the end of this statement, before the
            // bundle is opened.
            std::ofstream(dataCopy + "/Model/" + file) << "<MODEL id=\"m\">" << model.body << "</MODEL>";
            // Reset before each load, so the modal requests counted below come from this case.
            AppKitDriver::Reset();
            {
                // This scope closes the instance and the bundle before the next case rewrites the
                // files.
                Platform::CTestHostBundle plugIn(bundle);
                ASSERT_TRUE(plugIn.IsOpen());
                CInstance instance(plugIn);
                ASSERT_TRUE(instance.IsValid());
                SChannels output(instance.GetChannels(), 512);
                // 8192 samples in blocks of 512 make 16 blocks; the output must be finite, free of
                // denormals and not silent, showing the instance processes without the model.
                ASSERT_TRUE(RenderNoise(instance, 8192, 512, output));
                const SAudioFaults faults = Inspect(output, 512);
                EXPECT_EQ(0, faults.nonFinite);
                EXPECT_EQ(0, faults.denormal);
                EXPECT_GT(Peak(output, 512), 0.0f);

                ASSERT_TRUE(instance.GetEditor()->Open());
                // The run loop is turned for 0.05 s so the editor can post its box.
                Platform::CTestHostEditor::RunFor(0.05);
                int told = 0;
                for (const AppKitDriver::CModalRequest& request : AppKitDriver::ModalRequests())
                {
                    const std::string text = request.messageText + "\n" + request.informativeText;
                    const bool why =
                        text.find("elements") != std::string::npos || text.find("formulas") != std::string::npos;
                    // A request counts only if it names the file as refused and gives a reason
                    // mentioning elements or formulas; told must be exactly 1, so a missing or
                    // repeated report fails.
                    told += why && text.find(std::string("/Model/") + file + " was refused") != std::string::npos;
                }
                // The lambda is called at once and lists every request, shown only when the count
                // is wrong.
                EXPECT_EQ(1, told) << [] {
                    std::string all;
                    for (const AppKitDriver::CModalRequest& request : AppKitDriver::ModalRequests())
                        all += request.messageText + ": " + request.informativeText + "\n";
                    return all;
                }();
                instance.GetEditor()->Close();
            }
        }
    }
}

// Without an editor the platform log is all a user sees: the plug-in says there once why a model
// file was refused, the tool prints it, and the run processes the audio. With an editor, which shows
// the same report, the tool still says it once.
TEST_F(HostileModelFiles, AreSaidOnceByTheToolWithOrWithoutAnEditor)
{
    // 4800 frames at 48000 Hz make 0.1 s of a sine of amplitude 0.25 on both channels.
    const std::string in = folder + "/in.wav", out = folder + "/out.wav";
    std::vector<std::vector<float>> signal(2, std::vector<float>(4800));
    for (size_t i = 0; i < signal[0].size(); ++i)
        signal[0][i] = signal[1][i] = 0.25f * std::sin(0.05f * static_cast<float>(i));
    ASSERT_TRUE(ToolTest::WriteAudio(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, signal));
    const struct
    {
        const char* what;
        const char* file;
        std::string body;  // what goes inside MODEL; every case's own, so each report is new to the process
        bool editor;
    } cases[] = {
        {"past the account", "model.model", TestSupport::CollectionOfRepeatedParams(), false},
        {"past the account", "shared.model", TestSupport::CollectionsOfPersistentParams(4, 4096, 3), false},
        {"malformed", "model.model", "<PARAM id=\"a\"/><PARAM", false},
        {"malformed", "shared.model", "<PARAM id=\"b\"/><PARAM", false},
        {"malformed, with an editor", "model.model", "<PARAM id=\"c\"/><PARAM", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + " in " + c.file);
        std::filesystem::remove(dataCopy + "/Model/model.model");
        std::filesystem::remove(dataCopy + "/Model/shared.model");
        std::ofstream(dataCopy + "/Model/" + c.file) << "<MODEL id=\"m\">" << c.body << "</MODEL>";
        AppKitDriver::Reset();
        std::vector<std::string> arguments = {"--no-progress", in, out};
        if (c.editor)
            arguments.insert(arguments.begin(), {"--editor-png", folder + "/editor.png"});
        ASSERT_EQ(Platform::HostTool::eExitDone, Run(arguments)) << err.str();
        // The exact line the tool prints for the plug-in's log; counting it, and " was refused"
        // overall, once each shows the report is neither lost nor repeated, with or without the
        // editor.
        const std::string said = "quarnhost: warning: the plug-in logged: The model file " + dataCopy + "/Model/" +
                                 c.file + " was refused; the plug-in runs without it:\n  ";
        EXPECT_EQ(1u, Count(err.str(), said)) << err.str();
        EXPECT_EQ(1u, Count(err.str(), " was refused")) << err.str();
        const std::vector<std::vector<float>> output = ToolTest::ReadAudio(out);
        ASSERT_EQ(2u, output.size());
        ASSERT_EQ(4800u, output[0].size());
        float peak = 0.0f;
        for (const std::vector<float>& channel : output)
            for (float sample : channel)
                peak = std::max(peak, std::isfinite(sample) ? std::fabs(sample) : 1e9f);
        // Between 0.1 and 1.0: the 0.25 sine came through processed, neither silenced nor blown
        // up.
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(peak, 1.0f);
    }
}

}  // namespace
}  // namespace Validation
