#pragma once

#include <string>

#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Serialization {

// Stored counts above this are taken as damaged data: no state of the system comes near it,
// and honouring it would mean a huge allocation or an endless series of failing reads.
const int kMaxItemCount = 1 << 20;

// Nested objects deeper than this are taken as damaged (or hostile) data: the read fails
// instead of running out of stack. Real states nest a few levels, function trees a few dozen;
// each level of a stored object may count up to three times (member, type, content).
const int kMaxNestingDepth = 1000;

// The key of item index under a prefix: the prefix followed by the plain decimal index
// ("item" gives item0, item1, ..., item10).
std::string MakeItemKey(const char* prefix, int index);
// The count key of a prefix: the prefix followed by "Count" ("item" gives itemCount).
std::string MakeCountKey(const char* prefix);

// Whether a count read back from a stream can be honoured: not negative and not absurdly large.
inline bool IsValidCount(int count)
{
    return count >= 0 && count <= kMaxItemCount;
}

// Whether the stream holds an object value of that name (read without looking at its content).
bool HasObjectValue(const IReadDataStream& stream, const char* name);
// Whether the stream holds a value of that name readable as a float.
bool HasFloatValue(const IReadDataStream& stream, const char* name);

// Counts the nesting of object reads on the current thread for as long as it lives. Every
// reader that descends into a nested value holds one around the descent and gives up when
// IsTooDeep.
class CNestingGuard
{
public:
    CNestingGuard();
    ~CNestingGuard();

    CNestingGuard(const CNestingGuard&) = delete;
    CNestingGuard& operator=(const CNestingGuard&) = delete;

    bool IsTooDeep() const;
    // The current nesting of the calling thread.
    static int GetDepth();
};

}  // namespace Serialization
}  // namespace Quarn
