#pragma once

// The part of Carbon that the host library and its adapter call outside the classic views:
// resource files, relocatable handles, event and time queries, number text and debug strings.
// Resource files are empty unless a test adds resources (Platform/Carbon/ResourceRegistry.h);
// the event queries answer the scripted input state (Platform/Carbon/InputState.h); time comes
// from the platform clock (Platform/CoreFoundation/Clock.h).

#include <cstdint>

#include "Platform/CoreFoundation/CoreFoundation.h"

extern "C" {

typedef int16_t OSErr;
typedef int32_t OSStatus;
typedef uint32_t OSType;
typedef uint32_t ResType;
typedef int16_t ResID;
typedef int16_t ResFileRefNum;
typedef long Size;
typedef char* Ptr;
typedef Ptr* Handle;
typedef int8_t SignedByte;
typedef unsigned char Str255[256];
typedef const unsigned char* ConstStr255Param;
typedef uint32_t KeyMap[4];  // key code k is bit (k % 8) of byte (k / 8)
typedef uint16_t EventMask;
typedef uint16_t EventKind;
typedef uint16_t EventModifiers;

enum
{
    noErr = 0,
    memFullErr = -108,
    nilHandleErr = -109,
    resNotFound = -192,
    resFNotFound = -193
};

struct Point
{
    int16_t v;
    int16_t h;
};

struct Rect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

struct OpaqueGrafPtr;
typedef struct OpaqueGrafPtr* GrafPtr;

// Two-byte packing, as the host lays the record out (16 bytes).
#pragma pack(push, 2)
struct EventRecord
{
    EventKind what;  // 0: null event
    uint32_t message;
    uint32_t when;  // ticks
    Point where;
    EventModifiers modifiers;
};
#pragma pack(pop)
static_assert(sizeof(EventRecord) == 16, "the host's event record");

enum
{
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    everyEvent = 0xFFFF
};

// Resource files. File 0 is the always-open, empty system file; the files opened later get
// positive reference numbers. The Get1 calls look in the current file only, the others in the
// current file and the files opened before it. A resource handle stays the same while it is
// loaded; ReleaseResource frees it, DetachResource hands it to the caller (DisposeHandle).
ResFileRefNum CurResFile(void);
void UseResFile(ResFileRefNum refNum);
void CloseResFile(ResFileRefNum refNum);
OSErr ResError(void);
Handle Get1Resource(ResType type, ResID id);
Handle Get1NamedResource(ResType type, ConstStr255Param name);
Handle Get1IndResource(ResType type, int16_t index);  // 1-based
int16_t Count1Resources(ResType type);
int16_t Count1Types(void);
void Get1IndType(ResType* type, int16_t index);
Handle GetResource(ResType type, ResID id);
Handle GetNamedResource(ResType type, ConstStr255Param name);
Handle GetIndResource(ResType type, int16_t index);
int16_t CountResources(ResType type);
void GetResInfo(Handle resource, ResID* id, ResType* type, Str255 name);
void DetachResource(Handle resource);
void ReleaseResource(Handle resource);

// Relocatable memory. Handles never move here; locking only keeps the state.
Handle NewHandle(Size size);
Handle NewHandleClear(Size size);
void DisposeHandle(Handle handle);
Size GetHandleSize(Handle handle);
void SetHandleSize(Handle handle, Size size);
void HLock(Handle handle);
void HUnlock(Handle handle);
SignedByte HGetState(Handle handle);
void HSetState(Handle handle, SignedByte state);
void MoveHHi(Handle handle);
OSErr MemError(void);

// Events and time. TickCount counts sixtieths of a second since the platform started.
uint32_t TickCount(void);
Boolean EventAvail(EventMask mask, EventRecord* event);
void GetKeys(KeyMap keys);
Boolean Button(void);
Boolean StillDown(void);
void GetMouse(Point* mouse);
void Delay(unsigned long ticks, unsigned long* finalTicks);

// The decimal text of the number as a Pascal string.
void NumToString(int32_t number, Str255 text);
// Writes the Pascal string to the platform log (Platform/Carbon/Log.h).
void DebugStr(ConstStr255Param text);

}  // extern "C"
