// The global settings file, read into the settings the equalizer instance shares.
#include "fuzz/PluginFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Quarn::Audio::Plugin::CAudioPluginDefaultSettings* settings = &QuarnFuzz::DefaultSettings();
    Quarn::Serialization::CXmlDataObject document(settings->GetClassId(), Quarn::Serialization::XmlLayoutElements);
    if (!QuarnFuzz::Load(document, data, size))
        return 0;
    settings->DeSerialize(document);
    Quarn::Serialization::CXmlDataObject written(settings->GetClassId(), Quarn::Serialization::XmlLayoutElements);
    settings->Serialize(written);
    return 0;
}
