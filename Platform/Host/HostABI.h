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

// The DSP manager's interface {27B87CA0-2294-11D2-817A-0160089A8916}: the registration of a process
// (its process interface part: added, started, stopped, removed), the DSP-manager value of a
// process group (the group passes its own interface part) and its setter.
class IHostDSPManager : public IHostUnknown
{
public:
    virtual int32_t AddProcess(IHostUnknown* process) = 0;
    virtual int32_t RemoveProcess(IHostUnknown* process) = 0;
    virtual int32_t StartProcess(IHostUnknown* process) = 0;
    virtual int32_t StopProcess(IHostUnknown* process) = 0;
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
    // The card's sync register, read between host-port accesses; null: the chip's own at byte 15.
    volatile uint8_t* syncRegister;
};

struct SHostDSPChip
{
    SHostDSPChip* next;
    SHostDSPCard* card;
    int32_t chipNumber;
    uint32_t flags;  // bit 9: a DSP321 chip; bit 10: a Presto chip (as the driver reports it)
    HostWord client;
    HostWord clientValue;
    void* shell;
    int32_t coreType;
    uint8_t info[78];  // the information block; its long at byte 68 is the chip's clock
    // The chip's host-port registers, for hosts that let the plug-in reach the chip directly:
    // 8-bit registers on 32-bit boundaries (each at byte 4n+3), or 32-bit registers on the
    // chips that have them.
    volatile uint8_t* hostPort;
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

// Blocks the DSP-card operations hand to the host callback. Fields that carry addresses are
// whole machine words, so a host that writes its answers through them reaches the plug-in's
// variables, not an address cut to its low half.
struct SHostDSPCardAnswerBlock  // operation A: where the host writes its two answers
{
    HostWord out;
    HostWord out2;
    HostWord hostContext;
    int16_t values[4];  // d, c, b, a: only for hosts with the 'fshw' feature
};

struct SHostDSPCardPairBlock  // operation B: a chip and its driver value
{
    HostWord chip;
    int32_t value;
    int32_t reserved;  // 0
    HostWord hostContext;
};

// The other DSP-card requests hand the host four words: chips and the addresses the host writes
// through are whole, values sign-extended.
struct SHostDSPCardWordBlock
{
    HostWord words[4];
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
static_assert(offsetof(SHostDSPCardAnswerBlock, values) == 3 * sizeof(HostWord) && offsetof(SHostDSPCardPairBlock, hostContext) == 2 * sizeof(HostWord),
              "addresses whole, after the 32-bit values");

// A token of the host's control data service: a 38-byte header, then a payload whose length the
// kind fixes. Little-endian like every host value; written and read byte by byte, so a token can
// sit anywhere in memory.
namespace HostToken {

constexpr size_t kDestination = 0;
constexpr size_t kType = 4;
constexpr size_t kSubType = 8;
constexpr size_t kManufacturer = 12;
constexpr size_t kProtocol = 16;
constexpr size_t kDestinationAgain = 20;
constexpr size_t kReserved = 32;
constexpr size_t kSize = 36;
constexpr size_t kPayload = 38;

constexpr uint32_t kManufacturerCode = FourCharCode("DGDN");
constexpr uint32_t kProtocolCode = FourCharCode("Ctrl");

constexpr uint32_t kCurrentValue = FourCharCode("CURV");
constexpr uint32_t kSetValue = FourCharCode("SETV");
constexpr uint32_t kGetValue = FourCharCode("GETV");
constexpr uint32_t kControlValue = FourCharCode("CAVL");
constexpr uint32_t kTouch = FourCharCode("CTCH");
constexpr uint32_t kAutomation = FourCharCode("GIAC");
constexpr uint32_t kHighlight = FourCharCode("CHIL");
// The plug-in asks the host to fit its window to the plug-in's view again ('SETV' / 'WNRS'), a
// bare header addressed to the process under the process protocol.
constexpr uint32_t kWindowResize = FourCharCode("WNRS");
constexpr uint32_t kProcessProtocolCode = FourCharCode("Proc");

constexpr int16_t kHeaderSize = 38;
constexpr int16_t kValueSize = 42;
constexpr int16_t kTouchSize = 44;
constexpr int16_t kAutomationSize = 38;
// A highlight token carries its last value at bytes 54 to 55.
constexpr int16_t kHighlightSize = 56;
// The largest token this library sends.
constexpr size_t kMaxSentSize = 44;

inline void PutLong(uint8_t* token, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
    {
        token[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline void PutShort(uint8_t* token, size_t offset, uint16_t value)
{
    token[offset] = static_cast<uint8_t>(value);
    token[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline uint32_t GetLong(const uint8_t* token, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        value |= static_cast<uint32_t>(token[offset + i]) << (8 * i);
    }
    return value;
}

inline uint16_t GetShort(const uint8_t* token, size_t offset)
{
    return static_cast<uint16_t>(token[offset] | (token[offset + 1] << 8));
}

// Clears the token's first size bytes and writes its header.
inline void WriteHeader(uint8_t* token, int32_t destination, uint32_t type, uint32_t subType, int16_t size)
{
    for (int16_t i = 0; i < size; ++i)
    {
        token[i] = 0;
    }
    PutLong(token, kDestination, static_cast<uint32_t>(destination));
    PutLong(token, kType, type);
    PutLong(token, kSubType, subType);
    PutLong(token, kManufacturer, kManufacturerCode);
    PutLong(token, kProtocol, kProtocolCode);
    PutLong(token, kDestinationAgain, static_cast<uint32_t>(destination));
    PutShort(token, kSize, static_cast<uint16_t>(size));
}

}  // namespace HostToken

// ---------------------------------------------------------------------------------------------
// The host's object registry, which the bundle reaches through the host callback (selector 18,
// the handle argument being the address of a registry pointer that the host fills). A published
// object describes itself as a list of words; words that carry pointers hold them whole.
const int16_t kHostCallbackObjectRegistry = 18;

enum EHostObjectKind : int8_t
{
    kHostObjectPlugIn = 3,
    kHostObjectInput = 4,
    kHostObjectOutput = 5,
    kHostObjectWorker = 7,
    kHostObjectDataBlock = 8
};

// A description handed to the registry: the words, the block that holds them and its size in
// bytes. The block belongs to the caller and is freed when the call returns, so the host copies
// what it keeps.
struct SHostObjectDescription
{
    const HostWord* words;
    void* buffer;
    int32_t byteSize;
};

class IHostObjectRegistry
{
public:
    virtual int16_t RegisterObject(void* object, int8_t kind) = 0;
    virtual int16_t UnregisterObject(void* object) = 0;
    virtual int16_t DescribeObject(void* object, const SHostObjectDescription* description) = 0;
    virtual ~IHostObjectRegistry() {}
};

// The records of one render call. The 32-bit host keeps pointers at fixed byte offsets (the
// instance record's custom data at byte 8 and its port entries from byte 12, the context's
// fallback buffer at byte 12, a connection's buffer at byte 16); here those fields are machine
// words and everything after them moves along.
//
// The instance record: the address of the instance's custom data block (the data block's shared
// buffer), followed by one entry per port of the worker, inputs first (the side input last among
// them), then outputs; each entry points to the host's buffer pointer of that port.
struct SHostPlugInInstance
{
    int32_t fReserved[2];
    void* fCustomData;
};
inline float*** GetHostInstancePorts(SHostPlugInInstance* instance)
{
    return reinterpret_cast<float***>(instance + 1);
}

struct SHostRenderContext
{
    int32_t fReserved[3];
    float* fFallbackBuffer;  // where outputs point when a block is not rendered
    int32_t fReserved2[16];
    int32_t fBlockArgument;  // handed to the process's block operation by the alternate routine
    int32_t fBlockLength;    // samples in the block, read when the block size varies
};

// A port connection: the host's record of one connected port, through which the default process
// routines pass the port's buffer and sample count.
struct SHostConnection
{
    int32_t fReserved[4];
    float* fBuffer;
    int32_t fSampleCount;
};

static_assert(sizeof(SHostPlugInInstance) % sizeof(void*) == 0, "the port entries follow the head");

typedef void (*HostProcessRoutine)(SHostPlugInInstance* instance, SHostRenderContext* context);

// ---------------------------------------------------------------------------------------------
// The host's direct-MIDI service. FicRegisterDirectMIDIClient receives the plug-in's connection
// record; on success the host stores its client object in the record's first field, a pointer.
struct SHostMIDIEvent
{
    uint8_t bytes[16];
};

// The buffer records of the client's nodes: the number of events of the block (input: what the
// host delivered into the node's event target; output: what the plug-in queued), and for an
// output node the array of events, as long as the capacity the node registered with. An input
// record also carries the channels and the buffer size the host wants for its node (the user's
// routing and the engine's buffer setting); they start as the node registered them, and the host
// goes by the node's own values, which the node's owner brings in line with these between blocks.
struct SHostMIDIInputRecord
{
    int32_t fEventCount;
    int32_t fChannelMask;  // bit c - 1 for channel c (1 to 16)
    int32_t fBufferSize;   // events of 16 bytes
};
struct SHostMIDIOutputRecord
{
    int32_t fEventCount;
    SHostMIDIEvent* fEvents;
};

// Results are the host's 16-bit codes, 0 for success.
class IHostMIDIClient
{
public:
    virtual int16_t RegisterInputNode(int32_t index, const char* name, int32_t channelMask, int32_t bufferSize,
                                      void* eventTarget) = 0;
    virtual int16_t RegisterConnectionInputNode(int32_t channelMask, int32_t bufferSize, void* eventTarget) = 0;
    virtual int16_t UnregisterInputNode(int32_t index) = 0;
    virtual int16_t FetchInputEvents(int32_t a, int32_t b) = 0;
    virtual int16_t SetInputNodeName(int32_t index, const char* name) = 0;
    virtual int16_t SetInputNodeBufferSize(int32_t index, int32_t value) = 0;
    virtual int16_t SetInputNodeChannelMask(int32_t index, int32_t channelMask) = 0;
    virtual int16_t EnableInputNode(int32_t index, int32_t flag) = 0;
    virtual int16_t RegisterOutputNode(int32_t index, const char* name, uint16_t channelMask, int32_t capacity) = 0;
    virtual int16_t UnregisterOutputNode(int32_t index) = 0;
    virtual int16_t SetOutputNodeName(int32_t index, const char* name) = 0;
    // Input records: entry index + 1 for an input node (1 to 16), 17 for the connection-wide
    // node; output records: index + 1. Null for an entry the host does not keep.
    virtual SHostMIDIInputRecord* GetInputRecord(int32_t entry) = 0;
    virtual SHostMIDIOutputRecord* GetOutputRecord(int32_t entry) = 0;
    virtual ~IHostMIDIClient() {}
};
const int32_t kHostMIDIConnectionInputEntry = 17;

static_assert(sizeof(SHostMIDIEvent) == 16, "events are 16-byte records");
