#pragma once

// The binary interface between a plug-in bundle and its host, shared by the host plug-in library
// and the test host. The original host runs 32-bit code, where a "long" and a pointer are both 32
// bits; here every host long, four-character code and control value is int32_t / uint32_t, the
// host's data formats keep their exact bytes (little-endian), and whatever carries a pointer is
// widened to a machine word. This header is the one place that decides those widths.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Platform/Carbon/Carbon.h"
#include "Platform/CoreFoundation/CoreFoundation.h"

// Functions a bundle exports to its host.
#define QUARN_HOST_EXPORT extern "C" __attribute__((visibility("default")))

// A four-character code: the characters in reading order, most significant byte first
// (FourCharCode("Ctrl") is 0x4374726C).
constexpr uint32_t FourCharCode(const char (&text)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

// One argument or result of a selector entry. The original passes every argument as one 32-bit
// value; a machine word carries both the 32-bit values (sign-extended longs and shorts,
// zero-extended unsigned values, narrowed again by the entry) and the pointers whole. Results are
// words too, since two entries answer a pointer.
typedef intptr_t HostWord;

template <typename T>
inline HostWord ToHostWord(T value)
{
    if constexpr (std::is_pointer<T>::value || std::is_null_pointer<T>::value)
    {
        return reinterpret_cast<HostWord>(value);
    }
    else
    {
        return static_cast<HostWord>(value);
    }
}

// A selector's entry function, stored under one type; callers cast it to the selector's arity
// (every parameter a HostWord), as CallHostEntry does.
typedef HostWord (*HostSelectorEntry)();

template <typename... Args>
inline HostWord CallHostEntry(HostSelectorEntry entry, Args... args)
{
    using Exact = HostWord (*)(decltype(ToHostWord(args))...);
    return reinterpret_cast<Exact>(entry)(ToHostWord(args)...);
}

// The exported entry points: NewMachOPlugIn, CloseMachOPlugIn and the variable
// _PI_GetRoutineDescriptor, which holds a GetRoutineDescriptorProc.
typedef int32_t (*NewMachOPlugInProc)(CFBundleRef bundle);
typedef void (*CloseMachOPlugInProc)();
typedef int32_t (*GetRoutineDescriptorProc)(uint32_t selector, HostSelectorEntry* outEntry);

// The host's component call, through which the DSP-card operations reach the host.
struct ComponentRecord;
typedef int16_t (*HostComponentCallProc)(int16_t selector, ComponentRecord* record, char** handle);

// The host's 16-byte interface ids, compared byte for byte.
struct SHostGUID
{
    uint8_t bytes[16];
};

// Records the host passes by pointer. Field widths as the host defines them; 32-bit fields are
// int32_t / uint32_t.
struct SFicPlugInStemFormats
{
    int32_t formats[3];
};

#pragma pack(push, 2)
struct SFicTimeCodeInfo
{
    int8_t format;
    int8_t reserved;
    int32_t rate;
};
#pragma pack(pop)

struct SFicPlugInSpec
{
    int32_t values[13];
};

struct SFicPlugInStemInfo
{
    uint32_t present;
    int32_t a;
    int32_t b;
    char name[256];
};

// The chunk record: a 56-byte header, then the data.
struct SFicPlugInChunk
{
    int32_t fSize;  // header included
    int32_t fProductID;
    uint32_t fManufacturerID;
    uint32_t fPlugInID;
    uint32_t fTypeID;
    uint32_t fChunkID;
    unsigned char fName[32];
    unsigned char fData[1];  // the data area starts here and runs to fSize - 56 bytes
};
const int32_t kChunkHeaderSize = 56;

static_assert(sizeof(SFicPlugInStemFormats) == 12, "three longs");
static_assert(sizeof(SFicTimeCodeInfo) == 6 && offsetof(SFicTimeCodeInfo, rate) == 2, "the long at byte 2");
static_assert(sizeof(SFicPlugInSpec) == 52, "thirteen longs");
static_assert(offsetof(SFicPlugInStemInfo, name) == 12, "three longs, then the name");
static_assert(offsetof(SFicPlugInChunk, fChunkID) == 20 && offsetof(SFicPlugInChunk, fData) == kChunkHeaderSize,
              "the 56-byte chunk header");
static_assert(sizeof(Point) == 4 && sizeof(Rect) == 8, "QuickDraw shorts");
