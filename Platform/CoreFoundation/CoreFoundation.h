#pragma once

// The part of CoreFoundation that the plug-in bundles, the host library and the test host call:
// reference counting, strings, file URLs, bundles over dlopen, absolute time and per-thread run
// loops with timers. Everything is process-wide inside libquarnplatform.so, so two bundles in one
// process see the same bundles and run loops. Reference counts are atomic, as the originals are.

#include <cstddef>
#include <cstdint>

extern "C" {

typedef unsigned char Boolean;
typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef uint32_t CFStringEncoding;
typedef double CFAbsoluteTime;
typedef double CFTimeInterval;

typedef const void* CFTypeRef;
typedef const void* CFAllocatorRef;  // allocators are not modelled: always the default
#define kCFAllocatorDefault ((CFAllocatorRef)0)

struct QCFString;
struct QCFURL;
struct QCFBundle;
struct QCFRunLoop;
struct QCFRunLoopTimer;
typedef const struct QCFString* CFStringRef;
typedef const struct QCFURL* CFURLRef;
typedef struct QCFBundle* CFBundleRef;
typedef struct QCFRunLoop* CFRunLoopRef;
typedef struct QCFRunLoopTimer* CFRunLoopTimerRef;

enum
{
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1
};
typedef CFIndex CFComparisonResult;

enum
{
    kCFCompareCaseInsensitive = 1
};

enum
{
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100
};

enum
{
    kCFURLPOSIXPathStyle = 0
};
typedef CFIndex CFURLPathStyle;

// Reference counting of every object of this file. CFRelease of null is refused quietly (the
// original crashes).
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);

// Strings keep their text as UTF-8; MacRoman converts both ways (characters MacRoman lacks make
// a conversion to it fail).
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* text, CFStringEncoding encoding);
// A Pascal string: a length byte and that many characters. Null gives null.
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, const unsigned char* text, CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef string);
// Copies the text with its terminating NUL; false (and an empty buffer where it has room) when
// it does not fit or cannot be encoded.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// The UTF-8 text when the string holds it directly (always here); null for null.
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);
// Orders by code points; kCFCompareCaseInsensitive folds ASCII letters.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options);

// File URLs of POSIX paths. A path is kept without a trailing '/' (except the root); relative
// paths are made absolute against the current folder when the URL is created.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef path, CFURLPathStyle style, Boolean isDirectory);
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef alloc, const uint8_t* path, CFIndex length, Boolean isDirectory);
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef alloc, CFURLRef url);
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef alloc, CFURLRef url, CFStringRef component, Boolean isDirectory);
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, uint8_t* buffer, CFIndex maxLength);
Boolean CFURLHasDirectoryPath(CFURLRef url);

// A file-system reference: here the path of an existing file or folder.
struct FSRef
{
    char path[4096];
};
// True when the URL names an existing file or folder.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* ref);

// Bundles. A bundle is a shared library (its executable is the file itself) or a folder holding
// "<name>.so" or "<name>" for a folder "<name>.<extension>". One bundle object exists per path;
// creating it again retains the existing one. Bundles found by identifier come from the registry
// that hosts and tests fill (Platform/CoreFoundation/BundleRegistry.h); the registry owns them.
CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
CFBundleRef CFBundleGetMainBundle(void);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);  // not retained; null when it has none
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
void CFBundleUnloadExecutable(CFBundleRef bundle);
// Load the executable when needed; null when it does not load or lacks the symbol.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);
// Opens the bundle's resource file (Carbon resources registered for the bundle's path) and
// answers its positive reference number; -1 without a bundle.
int16_t CFBundleOpenBundleResourceMap(CFBundleRef bundle);
void CFBundleCloseBundleResourceMap(CFBundleRef bundle, int16_t refNum);

// Seconds since 1 January 2001, from the platform clock (Platform/CoreFoundation/Clock.h).
CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

// Run loops: one per thread, made on first use and freed when its thread ends (the main thread's
// lives until the process ends). Timers fire only inside CFRunLoopRun / CFRunLoopRunInMode of
// their loop's thread, in a mode they were added for (kCFRunLoopCommonModes counts for the
// default mode). Functions queued with Platform::PerformOnRunLoop run there too, in any mode.
extern const CFStringRef kCFRunLoopDefaultMode;
extern const CFStringRef kCFRunLoopCommonModes;

enum
{
    kCFRunLoopRunFinished = 1,
    kCFRunLoopRunStopped = 2,
    kCFRunLoopRunTimedOut = 3,
    kCFRunLoopRunHandledSource = 4
};
typedef int32_t CFRunLoopRunResult;

typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);
struct CFRunLoopTimerContext
{
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
};

CFRunLoopRef CFRunLoopGetCurrent(void);
CFRunLoopRef CFRunLoopGetMain(void);
void CFRunLoopRun(void);
CFRunLoopRunResult CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
void CFRunLoopStop(CFRunLoopRef loop);
void CFRunLoopWakeUp(CFRunLoopRef loop);

// A repeating timer has an interval above 0; it fires again one interval after its last due time
// (missed due times are skipped, not caught up). The timer retains its context's info with the
// context's retain callback when one is given.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef alloc, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode);
void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode);
Boolean CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode);
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);

}  // extern "C"

#define CFSTR(text) ::Platform::MakeConstantString(text)

namespace Platform {
// A string that lives as long as the process, one per distinct text (CFSTR).
CFStringRef MakeConstantString(const char* text);
}  // namespace Platform
