// The plug-in's state document, read into the equalizer instance.
#include "fuzz/PluginFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Quarn::Serialization::CXmlDataObject document("Preset", Quarn::Serialization::XmlLayoutElements);
    if (!QuarnFuzz::Load(document, data, size))
        return 0;
    QuarnFuzz::Instance().DeSerialize(document);
    QuarnFuzz::CheckStateRoundTrip();
    return 0;
}
