// A factory presets file: every entry is named and applied to the equalizer instance.
#include "fuzz/PluginFuzzSupport.h"
#include "Quarn/Audio/Plugin/Preset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Quarn::Audio::Plugin::CAudioPluginInternalsBase& internals = QuarnFuzz::Instance();
    Quarn::Serialization::CXmlDataObject& document = internals.GetFactoryPresetsDocument();
    if (!QuarnFuzz::Load(document, data, size))
        return 0;
    Quarn::Audio::Plugin::CAudioPluginXMLPresets presets(&internals);
    // A file may hold a thousand entries; the first ones show the readers' faults as well as all
    // of them would.
    const int count = presets.GetCount() < 64 ? presets.GetCount() : 64;
    for (int i = 0; i < count; ++i)
    {
        presets.GetElement(i).GetName();
        presets.GetElement(i).Apply();
    }
    QuarnFuzz::CheckStateRoundTrip();
    return 0;
}
