#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "Quarn/Core/CharString.h"

namespace Quarn {
namespace CoreUtilities {

// Key equality of hash maps keyed by NUL-terminated texts. Keys are never null; a null one
// still compares without a crash (equal only to another null).
class CCharEquals
{
public:
    virtual ~CCharEquals() {}
    virtual bool operator()(const char* a, const char* b) const
    {
        if (a == nullptr || b == nullptr)
            return a == b;
        return std::strcmp(a, b) == 0;
    }
};

// Standard hash of the NUL-terminated text (not of the pointer), the companion of CCharEquals.
class CCharHash
{
public:
    size_t operator()(const char* text) const
    {
        return std::hash<std::string_view>()(text != nullptr ? std::string_view(text) : std::string_view());
    }
};

using Quarn::Core::CCharStringEquals;
using Quarn::Core::CCharStringHash;

}  // namespace CoreUtilities
}  // namespace Quarn
