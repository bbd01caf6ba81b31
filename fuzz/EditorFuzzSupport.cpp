/*
 * Builds, once per process, a skin editor attached to the headless window and bound to the run's
 * shared instance, plus a modal responder so alerts, file panels and menus finish without a user.
 * Editor() makes it lazily through MakeEditor, which writes two copies of the persistent skin,
 * names one as the global skin and attaches. EditorProcess() calls Editor() first so the instance
 * is built around this editor. File panels return whatever SetFileDialogAnswer last stored in
 * Answer().
 */
#include "fuzz/EditorFuzzSupport.h"

#include <cstdlib>

#include "Platform/AppKit/Controls.h"
#include "Platform/AppKit/Driver.h"
#include "Quarn/Audio/Plugin/AudioPluginConfig.h"
#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "fuzz/InstanceFuzzSupport.h"
#include "fuzz/SkinFuzzSupport.h"

namespace QuarnFuzz {

namespace {

std::string& Answer()
{
    static std::string answer;
    return answer;
}

Quarn::Audio::Plugin::CAudioPluginSkinGUI* MakeEditor()
{
    const id content = HeadlessContent(QUARN_FUZZ_IMAGES);
    Quarn::GUI::CAutoreleasePool pool;
    AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest& request) -> NSInteger {
        switch (request.kind)
        {
        case AppKitDriver::CModalRequest::eAlert:
            return 1000;
        case AppKitDriver::CModalRequest::eOpenPanel:
        case AppKitDriver::CModalRequest::eSavePanel:
            // An empty answer cancels the panel, so after a reset no dialog picks a file.
            if (Answer().empty())
                return NSCancelButton;
            // The panel gets the stored path as its filename before it reports OK.
            AppKitDriver::SetPanelFilename(request.object, Answer().c_str());
            return NSOKButton;
        case AppKitDriver::CModalRequest::eMenu:
            return -1;
        default:
            return 0;
        }
    });
    const std::string& folder = ScratchFolder();
    const size_t length = std::char_traits<char>::length(kPersistentSkin);
    if (!WriteFile(folder + "/editor-default.xml", kPersistentSkin, length) ||
        !WriteFile(folder + "/editor-other.xml", kPersistentSkin, length))
        abort();
    auto* editor = new Quarn::Audio::Plugin::CAudioPluginSkinGUI(folder.c_str());
    editor->GetSkinWindow().SetReportEnabled(false);
    QuarnExt::RTASPlugin::CRTASEffectProcess& process = Process(editor);
    // Process keeps the editor of its first call only; if the instance was made earlier, it holds
    // another editor and the run aborts.
    if (process.GetInternals().GetEditor() != editor)
        abort();
    // The global skin must be named before Attach, which must leave the skin window loaded or the
    // run aborts.
    Quarn::Audio::Plugin::GetPluginStaticSettings().GetDefaultSettings().SetSkinFile(
        (folder + "/editor-default.xml").c_str());
    if (!editor->Attach(content) || !editor->GetSkinWindow().IsLoaded())
        abort();
    return editor;
}

}  // namespace

Quarn::Audio::Plugin::CAudioPluginSkinGUI& Editor()
{
    static Quarn::Audio::Plugin::CAudioPluginSkinGUI* editor = MakeEditor();
    return *editor;
}

QuarnExt::RTASPlugin::CRTASEffectProcess& EditorProcess()
{
    // Builds the editor, and with it the instance, before Process() with no editor returns that
    // same instance.
    Editor();
    return Process();
}

void SetFileDialogAnswer(const std::string& path)
{
    Answer() = path;
}

const char* SeedFile()
{
    // Null when the variable is unset.
    return std::getenv("QUARN_FUZZ_SAVE");
}

}  // namespace QuarnFuzz
