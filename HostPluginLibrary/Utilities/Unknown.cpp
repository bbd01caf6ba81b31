/*
 * The reference-counted base of the host object model: GUID comparison, the query answering the
 * unknown interface, atomic add and release, and a helper handing out an interface part with a
 * reference.
 */
#include "HostPluginLibrary/Utilities/Unknown.h"

#include <cstring>

namespace DOA {

bool EqualGUIDs(const SHostGUID& a, const SHostGUID& b)
{
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

CUnknown::CUnknown() : referenceCount(1), outer(this) {}

CUnknown::~CUnknown() {}

int32_t CUnknown::NonDelegatingQueryInterface(const SHostGUID& id, void** out)
{
    if (!out)
    {
        return kNoInterface;
    }
    if (EqualGUIDs(id, kUnknownInterfaceID))
    {
        *out = static_cast<CUnknown*>(this);
        NonDelegatingAddRef();
        return 0;
    }
    *out = nullptr;
    return kNoInterface;
}

uint32_t CUnknown::NonDelegatingAddRef()
{
    return static_cast<uint32_t>(referenceCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32_t CUnknown::NonDelegatingRelease()
{
    // acq_rel on the decrement makes other releasers' earlier writes visible before the delete.
    int32_t left = referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
    {
        delete this;
        return 0;
    }
    return static_cast<uint32_t>(left);
}

int32_t CUnknown::AnswerInterface(IUnknown* part, void** out)
{
    *out = part;
    part->AddRef();
    return 0;
}

}  // namespace DOA
