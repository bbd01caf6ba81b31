// The variables a skin loaded by the editor is parsed with: the plug-in's name and the build's
// channel counts, by which a skin picks its layout (the default skin includes its meters by the
// output count).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "Platform/AppKit/Driver.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"
#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Quarn/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Quarn/Core/FilePath.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"

namespace {

using namespace Quarn;
using namespace Quarn::Audio::Plugin;

// Each test gets fresh "data" and "user" folders, paths and default settings built on them. Every
// modal request is appended to messages as "message: informative" and cancelled, so a problem
// reported during a skin load shows up as non-empty text instead of blocking the test.
class EditorSkinVariables : public WidgetTest::CWindowFixture
{
protected:
    // The folders are created before the paths object that names them, and settings are made from
    // *paths, so they come after it.
    void SetUp() override
    {
        CWindowFixture::SetUp();
        data = folder.Path("data");
        Core::CFilePath::CreateFolder(data.c_str());
        Core::CFilePath::CreateFolder(folder.Path("user").c_str());
        paths.reset(new CAudioPluginFilePathsBase(data.c_str(), folder.Path("user").c_str()));
        settings.reset(new CAudioPluginDefaultSettings(*paths));
        AppKitDriver::SetModalResponder([this](const AppKitDriver::CModalRequest& request) {
            messages += request.messageText + ": " + request.informativeText + "\n";
            return NSInteger(NSCancelButton);
        });
    }
    void TearDown() override
    {
        // Settings are made from *paths, so they are released first.
        settings.reset();
        paths.reset();
        CWindowFixture::TearDown();
    }

    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete when the next line uses it.
    void Write(const std::string& relative, const std::string& text) { std::ofstream(data + "/" + relative) << text; }

    GraphicsTest::CTempFolder folder;
    std::string data;
    std::unique_ptr<CAudioPluginFilePathsBase> paths;
    std::unique_ptr<CAudioPluginDefaultSettings> settings;
    std::string messages;
};

TEST_F(EditorSkinVariables, SkinSeesTheNameAndTheChannelCounts)
{
    // The size follows the counts; the included file exists only under the output counts 1 and 2.
    Write("skin.xml", "<SKIN name=\"$PLUGIN_NAME$\" width=\"$PLUGIN_AUDIO_OUTPUTS_COUNT$0\" "
                      "height=\"$PLUGIN_AUDIO_INPUTS_COUNT$5\"><INCLUDE file=\"row_$PLUGIN_AUDIO_OUTPUTS_COUNT$.xml\"/></SKIN>");
    // Only output counts 1 and 2 have a row file; every case below uses one of them.
    Write("row_1.xml", "<ROW/>");
    Write("row_2.xml", "<ROW/>");
    settings->SetSkinFile((data + "/skin.xml").c_str());
    const DataModel::Objects::CProductInfo product("Equalizer (Stereo)", "1.0", "", "");

    // Width is the output count followed by "0" and height the input count followed by "5", so {1,
    // 2} gives "20" by "15".
    const struct
    {
        int inputs, outputs;
        Core::C2DSize size;
    } cases[] = {{2, 2, Core::C2DSize(20, 25)}, {1, 1, Core::C2DSize(10, 15)}, {1, 2, Core::C2DSize(20, 15)}};
    for (const auto& c : cases)
    {
        // Labels any failure with the case that produced it.
        SCOPED_TRACE(std::to_string(c.inputs) + " in, " + std::to_string(c.outputs) + " out");
        const Audio::DSP::CProcessInfo process(c.inputs, c.outputs);
        // The connections point at locals of this iteration; the editor is declared after them, so
        // it is destroyed first.
        CGUIConnections connections;
        connections.productInfo = &product;
        connections.processInfo = &process;
        connections.defaultSettings = settings.get();
        connections.dataPaths = paths.get();
        CAudioPluginSkinGUI editor(data.c_str());
        editor.GetSkinWindow().SetReportEnabled(true);
        editor.SetConnections(&connections);
        ASSERT_TRUE(editor.Attach(content));
        // No modal request was recorded, so the skin and its include loaded without a reported
        // problem.
        EXPECT_EQ("", messages);
        EXPECT_TRUE(editor.GetSkinWindow().IsLoaded());
        EXPECT_EQ(c.size, editor.GetSize());
        EXPECT_STREQ("Equalizer (Stereo)", editor.GetSkinWindow().GetName());
        // Cleared so the next case's check sees only its own messages.
        messages.clear();
    }
}

}  // namespace
