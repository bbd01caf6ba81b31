/*
 * Tests the open and save file dialogs with a scripted modal responder. The responder records each
 * panel request; it either cancels or puts a chosen path into the panel and confirms it. Show
 * starts its out-pointer non-null and frees the returned string. The tests check what the dialogs
 * pass to the panel (kind, title, allowed types, starting folder and name) and what path they hand
 * back, including paths full of shell characters.
 */
#include <memory>

#include "Quarn/GUI/OSX/ControlsTestSupport.h"
#include "Quarn/GUI/OSX/FileDialog.h"

namespace {

using namespace Quarn::GUI::Dialogs;

class FileDialogFixture : public WidgetTest::CWindowFixture
{
protected:
    // Every panel run is answered by picking the path (null: cancel).
    void Pick(const char* path)
    {
        picked = path != nullptr ? path : "";
        // A null path means cancel; picked becomes empty because it is not used then.
        cancel = path == nullptr;
        // Each panel run is recorded before it is answered, so tests can read the request even
        // when it is cancelled.
        AppKitDriver::SetModalResponder([this](const AppKitDriver::CModalRequest& request) -> NSInteger {
            requests.push_back(request);
            if (cancel)
                return NSCancelButton;
            AppKitDriver::SetPanelFilename(request.object, picked.c_str());
            return NSOKButton;
        });
    }
    // Shows the dialog; the path it hands back, or "(none)".
    static std::string Show(CFileDialog& dialog, bool expected = true)
    {
        // Starts non-null, so a "(none)" result shows that Show itself wrote null into it.
        char* path = reinterpret_cast<char*>(1);
        const bool ok = dialog.Show(nullptr, &path);
        EXPECT_EQ(expected, ok);
        // The returned buffer is freed with delete[] as soon as it has been copied.
        std::unique_ptr<char[]> owned(path);
        return path != nullptr ? std::string(path) : std::string("(none)");
    }

    std::string picked;
    bool cancel = false;
    std::vector<AppKitDriver::CModalRequest> requests;
};

TEST_F(FileDialogFixture, CancellingHandsBackNothing)
{
    Pick(nullptr);
    CFileSaveDialog save;
    save.SetDefaultExtension("preset");
    EXPECT_EQ("(none)", Show(save, false));
    CFileOpenDialog open;
    EXPECT_EQ("(none)", Show(open, false));
    // With nowhere to put the path, Show returns false without running a panel, so only two
    // requests are recorded.
    EXPECT_FALSE(open.Show(nullptr, nullptr));
    EXPECT_EQ(2u, requests.size());
}

TEST_F(FileDialogFixture, ChosenPathIsHandedOnAsItIs)
{
    // Nothing in a path is interpreted: spaces, quotes, variables and patterns stay.
    const char* const odd = "/tmp/my dir/it's \"quoted\" $HOME `id` *?[a]~";
    CFileSaveDialog save;
    save.SetTitle("Save Preset");
    save.AddFileType("Presets Files (*.preset)", "preset");
    save.SetDefaultExtension("preset");
    Pick(odd);
    // The name has no extension, so the default .preset is appended to it.
    EXPECT_EQ(std::string(odd) + ".preset", Show(save));
    Pick("/tmp/my.folder/Bright");
    EXPECT_EQ("/tmp/my.folder/Bright", Show(save));
    // A name already ending in .preset comes back unchanged.
    Pick("/tmp/a b/$x*.preset");
    EXPECT_EQ("/tmp/a b/$x*.preset", Show(save));
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(AppKitDriver::CModalRequest::eSavePanel, requests[0].kind);
    EXPECT_EQ("Save Preset", requests[0].messageText);
    // The allowed types come from the extension of the file type that was added, not from its
    // description.
    EXPECT_EQ(std::vector<std::string>{"preset"}, requests[0].allowedTypes);
}

TEST_F(FileDialogFixture, OpenPanelOffersTheAllowedTypesOnly)
{
    CFileOpenDialog any;
    Pick("/tmp/sound.wav");
    EXPECT_EQ("/tmp/sound.wav", Show(any));
    EXPECT_TRUE(requests.back().allowedTypes.empty());

    CFileOpenDialog skins;
    skins.AddFileType("Skin Files (*.xml)", "xml");
    skins.AddFileType("Preset Files (*.preset)", "preset");
    // A type with no extension is left out of the allowed types.
    skins.AddFileType("Ignored", nullptr);
    // The responder still picks the earlier .wav path, and the test expects this dialog to refuse
    // it.
    EXPECT_EQ("(none)", Show(skins, false));
    EXPECT_EQ((std::vector<std::string>{"xml", "preset"}), requests.back().allowedTypes);
    Pick("/tmp/dark skin.xml");
    EXPECT_EQ("/tmp/dark skin.xml", Show(skins));
}

TEST_F(FileDialogFixture, InitialPathGivesTheStartingFolderAndName)
{
    struct CCase
    {
        const char* initial;
        const char* folder;
        const char* file;
    };
    // A doubled slash collapses and a backslash splits the path: "/Users/me//Presets\Warm.preset"
    // starts in "/Users/me/Presets/" with the name "Warm.preset"; a path ending in a slash gives
    // no name, and a bare name gives no folder.
    const CCase cases[] = {
        {"/Users/me//Presets\\Warm.preset", "/Users/me/Presets/", "Warm.preset"},
        {"/Users/me/Presets/", "/Users/me/Presets/", ""},
        {"Warm.preset", "", "Warm.preset"},
        {nullptr, "", ""},
    };
    // Every panel is cancelled; only the recorded folder and name are checked.
    Pick(nullptr);
    for (const CCase& c : cases)
    {
        CFileOpenDialog open;
        open.SetInitialPath(c.initial);
        Show(open, false);
        EXPECT_EQ(c.folder, requests.back().directory);
        EXPECT_EQ(c.file, requests.back().fileName);
    }
}

}  // namespace
