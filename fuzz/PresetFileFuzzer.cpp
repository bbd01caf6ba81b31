// A preset file as the editor of a real instance loads it: the file chosen in the editor's
// "Load Preset" dialog, read into an XML document with the root "Preset" and then by the
// plug-in state (its "GUI" entry by the attached editor, which may reload its skin). Whatever
// it left, a block renders to finite samples and the instance's state chunk reads back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "fuzz/EditorFuzzSupport.h"
#include "fuzz/InstanceFuzzSupport.h"
#include "fuzz/SkinFuzzSupport.h"
#include "tests/LeakSuppressions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return -1;
    // What Cocoa calls autorelease goes with each input, as with each event of a run loop.
    Quarn::GUI::CAutoreleasePool pool;
    Quarn::Audio::Plugin::CAudioPluginSkinGUI& editor = QuarnFuzz::Editor();
    if (const char* seed = QuarnFuzz::SeedFile())
    {
        QuarnFuzz::SetFileDialogAnswer(seed);
        editor.SavePresetFile();
        std::exit(0);
    }

    const std::string path = QuarnFuzz::ScratchFolder() + "/input.preset";
    if (!QuarnFuzz::WriteFile(path, reinterpret_cast<const char*>(data), size))
        return 0;
    QuarnFuzz::SetFileDialogAnswer(path);
    editor.LoadPresetFile();
    QuarnFuzz::SetFileDialogAnswer(std::string());

    QuarnExt::RTASPlugin::CRTASEffectProcess& process = QuarnFuzz::EditorProcess();
    QuarnFuzz::RenderFinite(process);
    QuarnFuzz::CheckStateChunkRoundTrip(process);
    return 0;
}
