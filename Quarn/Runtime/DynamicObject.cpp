#include "Quarn/Runtime/DynamicObject.h"

#include <memory>

#include "Quarn/Core/Ownership.h"

namespace Quarn {
namespace Runtime {

namespace {
const size_t kInitialBuckets = 193;

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
}  // namespace

CDynamicObject::CDynamicObject()
{
    holders.reserve(kInitialBuckets);
}

CDynamicObject::~CDynamicObject()
{
    for (auto& entry : holders)
        delete entry.second;
    holders.clear();
}

bool CDynamicObject::AddInterface(Core::IVoid* holder, const char* interfaceId)
{
    // The holder is ours from here: the first publication wins, and a refused holder (and an
    // object it owns) must not leak, nor one whose filing ran out of memory.
    std::unique_ptr<Core::IVoid> owned(holder);
    const bool inserted = holders.emplace(OrEmpty(interfaceId), holder).second;
    if (inserted)
        owned.release();
    return inserted;
}

const IRTTypeInfo& CDynamicObject::GetTypeInfo() const
{
    return TTypeInfo<CDynamicObject>::Instance();
}

const void* CDynamicObject::GetInterface(const char* interfaceId) const
{
    const auto found = holders.find(OrEmpty(interfaceId));
    if (found == holders.end() || found->second == nullptr)
        return nullptr;
    const Core::IVoid* holder = found->second;
    return holder->GetVoid();
}

void* CDynamicObject::GetInterface(const char* interfaceId)
{
    const auto found = holders.find(OrEmpty(interfaceId));
    if (found == holders.end() || found->second == nullptr)
        return nullptr;
    return found->second->GetVoid();
}

}  // namespace Runtime
}  // namespace Quarn
