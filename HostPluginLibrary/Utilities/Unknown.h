#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/Host/HostABI.h"

namespace DOA {

// A host interface id from its usual written form {d1-d2-d3-d4[0]d4[1]-d4[2..7]}, laid out as the
// host keeps it in memory (the first three fields little-endian).
constexpr SHostGUID MakeGUID(uint32_t d1, uint16_t d2, uint16_t d3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3,
                             uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7)
{
    return SHostGUID{{static_cast<uint8_t>(d1), static_cast<uint8_t>(d1 >> 8), static_cast<uint8_t>(d1 >> 16),
                      static_cast<uint8_t>(d1 >> 24), static_cast<uint8_t>(d2), static_cast<uint8_t>(d2 >> 8),
                      static_cast<uint8_t>(d3), static_cast<uint8_t>(d3 >> 8), b0, b1, b2, b3, b4, b5, b6, b7}};
}

bool EqualGUIDs(const SHostGUID& a, const SHostGUID& b);

// {00000000-0000-0000-C000-000000000046}
constexpr SHostGUID kUnknownInterfaceID = MakeGUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
const int32_t kNoInterface = static_cast<int32_t>(0x80004002u);

// The host's object model (query an interface, add a reference, release), as the host ABI
// defines it.
typedef ::IHostUnknown IUnknown;

class INondelegatingUnknown
{
public:
    virtual int32_t NonDelegatingQueryInterface(const SHostGUID& id, void** out) = 0;
    virtual uint32_t NonDelegatingAddRef() = 0;
    virtual uint32_t NonDelegatingRelease() = 0;
    virtual ~INondelegatingUnknown() {}
};

// The reference-counted root of the library's groups, types and processes. The creator holds the
// first reference; the release that takes the count to 0 deletes the object. Derived classes
// answer their own interface ids first (through AnswerInterface) and fall back on this query.
class CUnknown : public INondelegatingUnknown
{
public:
    CUnknown();
    ~CUnknown() override;

    // The unknown id answers this object (with a reference added); any other id answers null
    // and kNoInterface.
    int32_t NonDelegatingQueryInterface(const SHostGUID& id, void** out) override;
    uint32_t NonDelegatingAddRef() override;
    uint32_t NonDelegatingRelease() override;

    // Stores the interface part in *out and adds a reference through it; answers 0.
    int32_t AnswerInterface(IUnknown* part, void** out);
    INondelegatingUnknown* GetOuterUnknown() const { return outer; }
    int32_t GetReferenceCount() const { return referenceCount.load(std::memory_order_relaxed); }

private:
    // Atomic, although the host calls from one thread: releases from the audio and main threads
    // must not lose a count.
    std::atomic<int32_t> referenceCount;
    INondelegatingUnknown* outer;  // the object itself: no aggregation is used
};

}  // namespace DOA
