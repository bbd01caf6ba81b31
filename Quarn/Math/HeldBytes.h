#pragma once

#include <cstddef>

#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Math {

// A function object that holds more than a plain object of its own: the samples of a recording,
// the nodes of a compiled formula, the curves of a history, the functions a proxy stands for.
// Whoever keeps copies of function objects for a while (a history over time) weighs each copy by
// this figure before it is made.
class IHeldBytes
{
public:
    // The heap a clone of this object takes, the object itself, everything it owns and, as a
    // clone owns a copy of every part, what it only borrows; each block as the allocator keeps
    // it (its header and rounding included), so the figure never falls short of the heap used.
    virtual size_t GetHeldBytes() const = 0;
    virtual ~IHeldBytes() {}
};

// The heap block one allocation of that many bytes takes: the C library's allocator adds an
// 8-byte header, rounds to 16 bytes and keeps at least 32; from 128 KB on it maps the block
// apart, a 16-byte header and whole pages of 4 KB. Nothing for none.
constexpr size_t kHeapMappedBytes = size_t(128) << 10;
constexpr size_t HeapBlockBytes(size_t requested)
{
    return requested == 0                          ? 0
           : requested + 8 >= kHeapMappedBytes     ? (requested + 16 + 4095) / 4096 * 4096
           : (requested + 8 + 15) / 16 * 16 < 32 ? 32
                                                   : (requested + 8 + 15) / 16 * 16;
}

// What a clone of a plain function object takes (a constant, a library function, a curve of a
// few coefficients): one block of the largest such object.
constexpr size_t kPlainFunctionBytes = 64;

// The heap a clone of object takes: its own figure when it gives one, else that of a plain
// function object; nothing for null.
size_t HeldBytesOf(const Serialization::ITypeSerializable* object);

}  // namespace Math
}  // namespace Quarn
