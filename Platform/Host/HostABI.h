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

// A selector's entry function. Every entry takes seven words (the most any selector uses); the
// host passes 0 for the ones a selector does not read, so every entry is called through one type.
const int kHostEntryArguments = 7;
typedef HostWord (*HostSelectorEntry)(HostWord, HostWord, HostWord, HostWord, HostWord, HostWord, HostWord);

template <typename... Args>
inline HostWord CallHostEntry(HostSelectorEntry entry, Args... args)
{
    static_assert(sizeof...(Args) <= kHostEntryArguments, "at most seven arguments");
    HostWord words[kHostEntryArguments] = {ToHostWord(args)...};
    return entry(words[0], words[1], words[2], words[3], words[4], words[5], words[6]);
}

// The exported entry points: NewMachOPlugIn, CloseMachOPlugIn and the variable
// _PI_GetRoutineDescriptor, which holds a GetRoutineDescriptorProc.
typedef int32_t (*NewMachOPlugInProc)(CFBundleRef bundle);
typedef void (*CloseMachOPlugInProc)();
typedef int32_t (*GetRoutineDescriptorProc)(uint32_t selector, HostSelectorEntry* outEntry);

// The host's component call, through which the DSP-card operations reach the host.
struct ComponentRecord;
typedef int16_t (*HostComponentCallProc)(int16_t selector, ComponentRecord* record, char** handle);

// Host records that this library only passes on.
struct SFicAutoTimeRampData;
struct SFicTDMAutoElem;
struct SASPRegion;
struct SFileList;
struct IACFUnknown;

// The host's 16-byte interface ids, compared byte for byte.
struct SHostGUID
{
    uint8_t bytes[16];
};

// The host's COM-style object model: query an interface, add a reference, release.
class IHostUnknown
{
public:
    virtual int32_t QueryInterface(const SHostGUID& id, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual ~IHostUnknown() {}
};

// The DSP manager's interface {27B87CA0-2294-11D2-817A-0160089A8916}: the DSP-manager value of a
// process group (the group passes its own interface part) and its setter.
class IHostDSPManager : public IHostUnknown
{
public:
    virtual int32_t GetDSPManagerValue(IHostUnknown* group, int32_t* out) = 0;
    virtual int32_t SetDSPManagerValue(int32_t value) = 0;
};

// The host's plug-in interface object, answered by the engine's gestalt 'pisi': whether the host
// supports critical sections for plug-ins (a positive answer), and a try-enter of one.
class IHostPlugInInterface
{
public:
    virtual int32_t GetCriticalSectionSupport() = 0;
    virtual bool TryEnterCriticalSection(HostWord section) = 0;
    virtual ~IHostPlugInInterface() {}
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

// DSP cards, their chips and shells as the host describes them. Older hosts let the plug-in read
// these records directly; newer ones only through DSP-interface functions.
struct SHostDSPCard
{
    SHostDSPCard* next;
    int32_t cardType;
};

struct SHostDSPChip
{
    SHostDSPChip* next;
    SHostDSPCard* card;
    int32_t chipNumber;
    uint32_t flags;  // bit 9: a DSP321 chip
    HostWord client;
    HostWord clientValue;
    void* shell;
    int32_t coreType;
    uint8_t info[78];  // the information block; its long at byte 68 is the chip's clock
};

// A DSP shell: 290 bytes, the fields the plug-in sets first.
struct SHostDSPShell
{
    HostWord id;
    void* dspCode;
    void* hostCodeHandler;
    HostWord maxLocation;
    uint8_t isStandard;
    uint8_t reserved[290 - 4 * sizeof(HostWord) - 1];
};
static_assert(sizeof(SHostDSPShell) >= 290, "the host's shell size");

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
