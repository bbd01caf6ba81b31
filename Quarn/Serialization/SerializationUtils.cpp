/*
 * Builds the item keys and count keys used by list serializers. It also probes a stream for an
 * object or float value without keeping it, and counts how deeply object reads are nested on each
 * thread.
 */
#include "Quarn/Serialization/SerializationUtils.h"

namespace Quarn {
namespace Serialization {

namespace {
// Because this is thread_local, reads running on different threads keep separate depths.
thread_local int nestingDepth = 0;

// Reads nothing: succeeds as soon as the stream hands it a nested value.
class CPresenceProbe : public virtual IDeSerialize
{
public:
    bool DeSerialize(const IReadDataStream&) override { return true; }
};
}  // namespace

std::string MakeItemKey(const char* prefix, int index)
{
    std::string key(prefix != nullptr ? prefix : "");
    key += std::to_string(index);
    return key;
}

std::string MakeCountKey(const char* prefix)
{
    std::string key(prefix != nullptr ? prefix : "");
    key += "Count";
    return key;
}

bool HasObjectValue(const IReadDataStream& stream, const char* name)
{
    CPresenceProbe probe;
    // Succeeds for any object value whatever its content, since the probe reads nothing.
    return stream.ReadObject(name, probe);
}

bool HasFloatValue(const IReadDataStream& stream, const char* name)
{
    float value = 0.0f;
    return stream.ReadFloat(name, value);
}

CNestingGuard::CNestingGuard()
{
    ++nestingDepth;
}

CNestingGuard::~CNestingGuard()
{
    --nestingDepth;
}

bool CNestingGuard::IsTooDeep() const
{
    // The depth already includes this guard, so the 1001st nested guard is the first one reported
    // as too deep.
    return nestingDepth > kMaxNestingDepth;
}

int CNestingGuard::GetDepth()
{
    return nestingDepth;
}

}  // namespace Serialization
}  // namespace Quarn
