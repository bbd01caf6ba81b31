// The stereo bundle, copied with its data folder into a scratch folder, with model files written
// to get around the limits of one parse: each is refused within the load's one account, the
// instance goes on processing audio without it, and its editor tells why.

#include "tests/Validation/ValidationSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Platform/Host/TestHost.h"
#include "tests/HostileModels.h"
#include "tests/ScratchFolder.h"

namespace Validation {
namespace {

class HostileModelFiles : public ValidationTest
{
protected:
    void SetUp() override
    {
        ValidationTest::SetUp();
        AppKitDriver::Reset();
        folder = TestSupport::MakeScratchFolderRemovedAtExit("hostile-model-files");
        ASSERT_FALSE(folder.empty());
        bundle = folder + "/" + kStereoBundle + ".so";
        std::error_code error;
        ASSERT_TRUE(std::filesystem::copy_file(BundlePath(kStereoBundle), bundle, error)) << error.message();
        const std::string data = std::string(TRILUNE_BUNDLE_DIR) + "/" + kStereoBundle + " data";
        dataCopy = folder + "/" + kStereoBundle + " data";
        std::filesystem::copy(data, dataCopy, std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        std::filesystem::create_directories(dataCopy + "/Model");
    }
    void TearDown() override
    {
        AppKitDriver::Reset();
        ValidationTest::TearDown();
    }

    std::string folder, bundle, dataCopy;
};

TEST_F(HostileModelFiles, AreRefusedAndThePlugInProcessesAudioAndItsEditorSaysWhy)
{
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
        for (const char* file : {"model.model", "shared.model"})
        {
            SCOPED_TRACE(std::string(model.what) + " in " + file);
            std::filesystem::remove(dataCopy + "/Model/model.model");
            std::filesystem::remove(dataCopy + "/Model/shared.model");
            std::ofstream(dataCopy + "/Model/" + file) << "<MODEL id=\"m\">" << model.body << "</MODEL>";
            AppKitDriver::Reset();
            {
                Platform::CTestHostBundle plugIn(bundle);
                ASSERT_TRUE(plugIn.IsOpen());
                CInstance instance(plugIn);
                ASSERT_TRUE(instance.IsValid());
                SChannels output(instance.GetChannels(), 512);
                ASSERT_TRUE(RenderNoise(instance, 8192, 512, output));
                const SAudioFaults faults = Inspect(output, 512);
                EXPECT_EQ(0, faults.nonFinite);
                EXPECT_EQ(0, faults.denormal);
                EXPECT_GT(Peak(output, 512), 0.0f);

                ASSERT_TRUE(instance.GetEditor()->Open());
                Platform::CTestHostEditor::RunFor(0.05);
                int told = 0;
                for (const AppKitDriver::CModalRequest& request : AppKitDriver::ModalRequests())
                {
                    const std::string text = request.messageText + "\n" + request.informativeText;
                    const bool why =
                        text.find("elements") != std::string::npos || text.find("formulas") != std::string::npos;
                    told += why && text.find(std::string("/Model/") + file + " was refused") != std::string::npos;
                }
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

}  // namespace
}  // namespace Validation
