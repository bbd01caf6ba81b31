#pragma once

#include <cstring>
#include <memory>

namespace Quarn {
namespace DataModel {

// Owned copy of a NUL-terminated text; null stays null. Descriptions that keep raw texts
// hand them out as given, so a missing text reads back as null.
inline std::unique_ptr<char[]> CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

}  // namespace DataModel
}  // namespace Quarn
