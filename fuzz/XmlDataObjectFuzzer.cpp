// An XML data document in each of the three layouts, read as a whole into a memory data object
// and written out again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/XmlDataObject.h"

using Quarn::Serialization::CMemDataObject;
using Quarn::Serialization::CXmlDataObject;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return -1;
    const int layouts[] = {Quarn::Serialization::XmlLayoutElements, Quarn::Serialization::XmlLayoutTypedElements,
                           Quarn::Serialization::XmlLayoutAttributes};
    for (int layout : layouts)
    {
        CXmlDataObject document("Preset", layout);
        if (!document.LoadFromBuffer(reinterpret_cast<const char*>(data), static_cast<int>(size)))
            continue;
        CMemDataObject values;
        values.DeSerialize(document);
        CXmlDataObject written("Preset", layout);
        values.Serialize(written);
        char* text = nullptr;
        written.SaveToString(text);
        std::unique_ptr<char[]> owned(text);
    }
    return 0;
}
