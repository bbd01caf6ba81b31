// The skin window's saved state (the envelope of "version" and "state" with the model's
// parameters, curves, surfaces, strings and collection counts) as an XML data document, read into
// a skin window before its skin loads and again while it is shown, then written out, over the
// skin of SkinFuzzSupport.h with one persistent object of each kind and a collection.
//
// QUARN_FUZZ_SAVE_STATE=FILE writes the state of the freshly loaded skin to FILE and exits: the
// seeds are made that way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/SkinEngine/GUISkinWindow.h"
#include "fuzz/SkinFuzzSupport.h"
#include "tests/LeakSuppressions.h"

using namespace Quarn;
using namespace Quarn::SkinEngine;
using Serialization::CXmlDataObject;

namespace {

const std::string& SkinPath()
{
    static const std::string path = [] {
        const std::string written = QuarnFuzz::ScratchFolder() + "/state-skin.xml";
        QuarnFuzz::WriteFile(written, QuarnFuzz::kPersistentSkin, std::char_traits<char>::length(QuarnFuzz::kPersistentSkin));
        return written;
    }();
    return path;
}

std::string Saved(const CGUISkinWindow& skin)
{
    CXmlDataObject written("GUI", Serialization::XmlLayoutElements);
    return skin.Serialize(written) ? QuarnFuzz::SavedText(written) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return -1;
    const id content = QuarnFuzz::HeadlessContent(QUARN_FUZZ_IMAGES);
    WidgetTest::CTestWidget host(false);
    host.SetSize(Core::C2DSize(300, 200));
    if (!host.CreateIn(content))
        return 0;

    CXmlDataObject document("GUI", Serialization::XmlLayoutElements);
    const bool read = document.LoadFromBuffer(reinterpret_cast<const char*>(data), static_cast<int>(size));
    CGUISkinWindow skin;
    skin.SetReportEnabled(false);
    if (read)
        skin.DeSerialize(document);
    const bool loaded = skin.Create(&host, SkinPath().c_str(), true);
    if (const char* seed = std::getenv("QUARN_FUZZ_SAVE_STATE"); seed != nullptr && !loaded)
    {
        for (int i = 0; i < skin.GetLog().GetEntriesCount(); ++i)
            std::fprintf(stderr, "%s\n", skin.GetLog().GetMessageText(i));
        std::exit(1);
    }
    if (loaded)
    {
        if (const char* seed = std::getenv("QUARN_FUZZ_SAVE_STATE"))
        {
            // Unloading captures the model's state.
            skin.UnloadSkin();
            const std::string text = Saved(skin);
            QuarnFuzz::WriteFile(seed, text.data(), text.size());
            std::exit(0);
        }
        if (read)
            skin.DeSerialize(document);
        Saved(skin);
        skin.UnloadSkin();
    }
    Saved(skin);
    return 0;
}
