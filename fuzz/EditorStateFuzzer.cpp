// The editor's "GUI" entry of the plug-in state ("useDefault", "skinFile" and the skin window's
// state) as an XML data document, read by the attached editor of a real instance, which reloads
// the skin it names. Whatever it left, the state the editor writes then must parse and read
// back to the same state. Each input starts from the global skin.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "fuzz/EditorFuzzSupport.h"
#include "fuzz/SkinFuzzSupport.h"
#include "tests/LeakSuppressions.h"

using Quarn::Serialization::CXmlDataObject;

namespace {

std::string Saved(const Quarn::Audio::Plugin::CAudioPluginSkinGUI& editor)
{
    CXmlDataObject written("GUI", Quarn::Serialization::XmlLayoutElements);
    editor.Serialize(written);
    return QuarnFuzz::SavedText(written);
}

void BackToTheGlobalSkin(Quarn::Audio::Plugin::CAudioPluginSkinGUI& editor)
{
    CXmlDataObject global("GUI", Quarn::Serialization::XmlLayoutElements);
    global.WriteBool("useDefault", true);
    editor.DeSerialize(global);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return -1;
    // What Cocoa calls autorelease goes with each input, as with each event of a run loop.
    Quarn::GUI::CAutoreleasePool pool;
    Quarn::Audio::Plugin::CAudioPluginSkinGUI& editor = QuarnFuzz::Editor();
    if (const char* seed = QuarnFuzz::SeedFile())
    {
        const std::string text = Saved(editor);
        std::exit(QuarnFuzz::WriteFile(seed, text.data(), text.size()) ? 0 : 1);
    }

    CXmlDataObject document("GUI", Quarn::Serialization::XmlLayoutElements);
    if (document.LoadFromBuffer(reinterpret_cast<const char*>(data), static_cast<int>(size)))
        editor.DeSerialize(document);

    const std::string first = Saved(editor);
    CXmlDataObject back("GUI", Quarn::Serialization::XmlLayoutElements);
    if (!back.LoadFromBuffer(first.data(), static_cast<int>(first.size())))
    {
        std::fprintf(stderr, "the editor wrote a state that does not parse:\n%s\n", first.c_str());
        abort();
    }
    // Reading it back changes nothing.
    editor.DeSerialize(back);
    const std::string second = Saved(editor);
    if (second != first)
    {
        std::fprintf(stderr, "the state read back differs:\n%s\n%s\n", first.c_str(), second.c_str());
        abort();
    }
    BackToTheGlobalSkin(editor);
    return 0;
}
