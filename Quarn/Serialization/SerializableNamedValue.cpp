/*
 * Copies a stored string value into a std::string and releases the buffer that ReadString handed
 * out.
 */
#include "Quarn/Serialization/SerializableNamedValue.h"

namespace Quarn {
namespace Serialization {
namespace Private {

bool ReadText(const IReadDataStream& stream, const char* key, std::string& into)
{
    char* text = nullptr;
    if (!stream.ReadString(key, text))
        return false;
    into = text != nullptr ? text : "";
    delete[] text;
    return true;
}

}  // namespace Private
}  // namespace Serialization
}  // namespace Quarn
