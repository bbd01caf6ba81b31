/*
 * Loads frameworks as bundles on demand, resolves their exported functions by name, and forwards
 * calls to them. Bind creates a UDigiLibAccess subclass whose Load finds the bundle (by
 * identifier, beside the host application, or in the frameworks folder) and then resolves every
 * function id through the subclass's name table. The bound libraries live in file-level pointers
 * until the matching Release call deletes them. Each forwarder looks its function up through
 * LookUp and returns a framework error code when the library or function is absent; a few supply
 * fallback values or fallback behaviour instead. The DSP manager interface is cached separately
 * and has to be forgotten whenever its library is released.
 */
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"

#include <cstring>
#include <memory>
#include <new>

#include "HostPluginLibrary/Utilities/Unknown.h"

namespace {

#include "HostPluginLibrary/HostFrameworks/HostFrameworkNames.inc"

// The only row in the DSP manager's name table; the leading byte is the Pascal length prefix, and
// id 0 is the slot that GetDSPManager reads.
const SLibFunctionName kDSPMgrFunctionNames[] = {{0, reinterpret_cast<const unsigned char*>("\x0D"
                                                                                            "GetDSPManager")}};

// The first byte of each identifier is its Pascal length prefix, so it has to equal the length of
// the identifier macro that follows.
const unsigned char* const kDAEIdentifier = reinterpret_cast<const unsigned char*>("\x1C" QUARN_DAE_IDENTIFIER);
const unsigned char* const kDSIIdentifier = reinterpret_cast<const unsigned char*>("\x1C" QUARN_DSI_IDENTIFIER);
const unsigned char* const kDSPMgrIdentifier = reinterpret_cast<const unsigned char*>("\x23" QUARN_DSPMGR_IDENTIFIER);
const unsigned char* const kStreamMgrIdentifier =
    reinterpret_cast<const unsigned char*>("\x26" QUARN_STREAMMGR_IDENTIFIER);

// Last place LoadBundleBesideHost looks, used when the folder holding the host application has no
// such file.
const char* const kFrameworksFolder = "/Library/Frameworks/";
const char* const kDAEFileName = "DAE.framework";
const char* const kStreamMgrFileName = "DigiStreamManager.framework";

// Timeout for each word and command in the fallback path of DsiDoHostCommandWithDataList, whatever
// the caller passes elsewhere.
const int32_t kLongTimeout = 1000000000;
// Interface asked of the DSP manager object in GetDSPManagerInterface.
const SHostGUID kDSPManagerInterfaceID =
    DOA::MakeGUID(0x27B87CA0, 0x2294, 0x11D2, 0x81, 0x7A, 0x01, 0x60, 0x08, 0x9A, 0x89, 0x16);

// Each pointer is null until a Bind succeeds and goes back to null in Release, so a non-null value
// always means a fully loaded library owned here.
UDigiLibAccess* daeLibrary = nullptr;
UDigiLibAccess* dsiLibrary = nullptr;
UDigiLibAccess* dspMgrLibrary = nullptr;
// Holds no reference of its own, because the reference is released right after the query; the
// pointer is valid only while the DSP manager library stays bound.
IHostDSPManager* dspManagerInterface = nullptr;

// Releases a CF object however the scope ends: the platform's calls may throw when memory runs
// out, where the C interface would answer null.
struct CReleased
{
    // May be null when creation failed; the destructor releases only a non-null object.
    CFTypeRef object;
    ~CReleased()
    {
        if (object)
        {
            CFRelease(object);
        }
    }
};

// Compares the two Pascal strings as MacRoman text with flags 0, so the match is exact and
// case-sensitive; if either string cannot be created, the answer is false.
bool SameIdentifier(const unsigned char* a, const unsigned char* b)
{
    CReleased x{CFStringCreateWithPascalString(kCFAllocatorDefault, a, kCFStringEncodingMacRoman)};
    CReleased y{CFStringCreateWithPascalString(kCFAllocatorDefault, b, kCFStringEncodingMacRoman)};
    return x.object && y.object &&
           CFStringCompare(static_cast<CFStringRef>(x.object), static_cast<CFStringRef>(y.object), 0) == kCFCompareEqualTo;
}

template <typename Library>
int16_t Bind(UDigiLibAccess*& library)
{
    // A bound library is kept as it is, so repeated Bind calls cost nothing; a call that follows a
    // failed Bind tries the load again.
    if (library)
    {
        return 0;
    }
    // A load that memory cut short leaves functions unresolved that the framework has: it is
    // not kept, or every later call would find them missing until the bundle unloads.
    std::unique_ptr<UDigiLibAccess> loading(new Library());
    const int16_t result = loading->Load();
    if (result == 0)
    {
        library = loading.release();
    }
    return result;
}

// Deleting a null library does nothing, so releasing twice is harmless; the result is always 0.
int32_t Release(UDigiLibAccess*& library)
{
    delete library;
    library = nullptr;
    return 0;
}

// The function of the id: 0 and the address, or -2812 without the library, -2802 without the
// function.
int16_t LookUp(UDigiLibAccess* library, int32_t id, void*& function)
{
    // Lets callers tell "framework not loaded" apart from "loaded but lacking this function".
    if (!library)
    {
        return kHostFrameworkNotBound;
    }
    // GetFunctionPointer also answers null for an id outside the table, so a bad id shows up as
    // unresolved.
    function = library->GetFunctionPointer(id);
    return function ? 0 : static_cast<int16_t>(kHostFunctionNotResolved);
}

}  // namespace

// The table is value-initialised, so all count entries start null, and the bundle stays null until
// Load succeeds.
UDigiLibAccess::UDigiLibAccess(int32_t count, const unsigned char* bundleIdentifier)
    : identifier(bundleIdentifier), count(count), bundle(nullptr), functions(new void*[count]())
{}

UDigiLibAccess::~UDigiLibAccess()
{
    delete[] functions;
    if (bundle)
    {
        // The framework is one bundle object per process, which another plug-in bundle may still
        // call: only this reference goes, and the last one to go unloads it.
        CFRelease(bundle);
        bundle = nullptr;
    }
}

int16_t UDigiLibAccess::Load()
{
    // Puts back the resource file that was current on entry, on every return path of Load.
    struct CRestoredResFile
    {
        ResFileRefNum saved = CurResFile();
        ~CRestoredResFile() { UseResFile(saved); }
    } restored;
    int16_t result;
    // The stream manager is looked for only as a file, beside the host and then in the frameworks
    // folder; other libraries are tried by identifier first, and only kDAEIdentifier falls back to
    // a file search.
    if (SameIdentifier(identifier, kStreamMgrIdentifier))
    {
        result = LoadBundleBesideHost(kStreamMgrFileName, bundle);
    }
    else
    {
        result = LoadBundleByIdentifier(identifier, bundle);
        if (result != 0 && SameIdentifier(identifier, kDAEIdentifier))
        {
            result = LoadBundleBesideHost(kDAEFileName, bundle);
        }
    }
    if (result != 0)
    {
        // Releases any bundle reference left behind so that a failed Load leaves bundle null and a
        // later retry starts fresh.
        if (bundle)
        {
            CFRelease(bundle);
        }
        bundle = nullptr;
        return result;
    }
    // Each slot is cleared first, because ResolveFunction skips slots that are already filled; a
    // name that cannot be resolved leaves its slot null without failing the load.
    for (int32_t id = 0; id < count; ++id)
    {
        functions[id] = nullptr;
        ResolveFunction(id);
    }
    return 0;
}

int16_t UDigiLibAccess::ResolveFunction(int32_t id)
{
    // Checks the range before the table is indexed; an id such as count or -1 gets
    // kHostNotAvailable.
    if (id < 0 || id >= count)
    {
        return kHostNotAvailable;
    }
    if (functions[id])
    {
        return 0;
    }
    const unsigned char* name = nullptr;
    // An id with no row in the subclass's table counts as unavailable, which is how the 532 DAE
    // slots can outnumber the names listed.
    if (GetFunctionName(id, &name) != 0 || !name)
    {
        return kHostNotAvailable;
    }
    CReleased string{CFStringCreateWithPascalString(kCFAllocatorDefault, name, kCFStringEncodingMacRoman)};
    // Without a bundle or a name string, the lookup is skipped and the id is reported as
    // unavailable.
    void* address = bundle && string.object
                        ? CFBundleGetFunctionPointerForName(bundle, static_cast<CFStringRef>(string.object))
                        : nullptr;
    if (!address)
    {
        return kHostNotAvailable;
    }
    functions[id] = address;
    return 0;
}

void* UDigiLibAccess::GetFunctionPointer(int32_t id) const
{
    return id >= 0 && id < count ? functions[id] : nullptr;
}

int16_t UDigiLibAccess::LoadBundleByIdentifier(const unsigned char* identifier, CFBundleRef& bundle)
{
    // An existing bundle is kept and nothing is loaded.
    if (bundle)
    {
        return 0;
    }
    CFBundleRef found = nullptr;
    {
        CReleased string{CFStringCreateWithPascalString(kCFAllocatorDefault, identifier, kCFStringEncodingMacRoman)};
        // The bundle comes from a Get call and so is not owned; the retain below makes it owned
        // before it is kept, and the failure path drops that retain again.
        found = string.object ? CFBundleGetBundleWithIdentifier(static_cast<CFStringRef>(string.object)) : nullptr;
    }
    if (!found)
    {
        return kHostFrameworkNotLoadable;
    }
    CFRetain(found);
    if (!CFBundleLoadExecutable(found))
    {
        CFRelease(found);
        return kHostFrameworkNotLoadable;
    }
    bundle = found;
    return 0;
}

int16_t UDigiLibAccess::LoadBundleBesideHost(const char* fileName, CFBundleRef& bundle)
{
    if (bundle)
    {
        return 0;
    }
    // Searches the folder that contains the main bundle; for a host at /A/Host.app that is /A/,
    // where fileName is appended.
    CFURLRef hostURL = CFBundleCopyBundleURL(CFBundleGetMainBundle());
    CFURLRef folder = hostURL ? CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, hostURL) : nullptr;
    int16_t result =
        folder ? LoadBundleFromFolderURL(folder, fileName, bundle) : static_cast<int16_t>(kHostFrameworkNotLoadable);
    if (folder)
    {
        CFRelease(folder);
    }
    if (hostURL)
    {
        CFRelease(hostURL);
    }
    // Any failure beside the host, including a missing folder, falls through to kFrameworksFolder.
    if (result != 0)
    {
        result = LoadBundleFromFolderPath(kFrameworksFolder, fileName, bundle);
    }
    return result;
}

int16_t UDigiLibAccess::LoadBundleFromFolderURL(CFURLRef folder, const char* fileName, CFBundleRef& bundle)
{
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, fileName, kCFStringEncodingMacRoman);
    CFURLRef url = name ? CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, folder, name, false) : nullptr;
    if (name)
    {
        CFRelease(name);
    }
    // CFURLGetFSRef serves as the existence check: with no file at the URL it fails, which gives
    // kHostFrameworkFileNotFound instead of "not loadable".
    FSRef ref;
    if (!url || !CFURLGetFSRef(url, &ref))
    {
        if (url)
        {
            CFRelease(url);
        }
        return kHostFrameworkFileNotFound;
    }
    // Create gives an owned reference, released here if the executable fails to load; on success
    // the caller's bundle takes it over.
    CFBundleRef created = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    if (!created)
    {
        return kHostFrameworkNotLoadable;
    }
    if (!CFBundleLoadExecutable(created))
    {
        CFRelease(created);
        return kHostFrameworkNotLoadable;
    }
    bundle = created;
    return 0;
}

int16_t UDigiLibAccess::LoadBundleFromFolderPath(const char* folderPath, const char* fileName, CFBundleRef& bundle)
{
    CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, folderPath, kCFStringEncodingMacRoman);
    if (!path)
    {
        return kHostFrameworkNotLoadable;
    }
    // Builds the folder URL with directory false; the next call appends fileName to it.
    CFURLRef folder = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
    CFRelease(path);
    if (!folder)
    {
        return kHostFrameworkNotLoadable;
    }
    int16_t result = LoadBundleFromFolderURL(folder, fileName, bundle);
    CFRelease(folder);
    return result;
}

// Linear search that returns the first matching row; when the id is absent, it returns -1 and
// leaves name untouched.
int32_t UDigiLibAccess::FindName(const SLibFunctionName* table, int32_t rows, int32_t id, const unsigned char** name)
{
    for (int32_t row = 0; row < rows; ++row)
    {
        if (table[row].id == id)
        {
            *name = table[row].name;
            return 0;
        }
    }
    return -1;
}

// 532 function slots; ids without a row in kDAEFunctionNames stay null after Load.
CDAELibAccess::CDAELibAccess() : UDigiLibAccess(532, kDAEIdentifier) {}

int32_t CDAELibAccess::GetFunctionName(int32_t id, const unsigned char** name)
{
    return FindName(kDAEFunctionNames, sizeof kDAEFunctionNames / sizeof kDAEFunctionNames[0], id, name);
}

CDSILibAccess::CDSILibAccess() : UDigiLibAccess(225, kDSIIdentifier) {}

int32_t CDSILibAccess::GetFunctionName(int32_t id, const unsigned char** name)
{
    return FindName(kDSIFunctionNames, sizeof kDSIFunctionNames / sizeof kDSIFunctionNames[0], id, name);
}

// One slot, filled from the single row of kDSPMgrFunctionNames.
CDSPMgrLibAccess::CDSPMgrLibAccess() : UDigiLibAccess(1, kDSPMgrIdentifier) {}

int32_t CDSPMgrLibAccess::GetFunctionName(int32_t id, const unsigned char** name)
{
    return FindName(kDSPMgrFunctionNames, 1, id, name);
}

int16_t BindDAELibrary()
{
    return Bind<CDAELibAccess>(daeLibrary);
}

int16_t BindDSILibrary()
{
    return Bind<CDSILibAccess>(dsiLibrary);
}

int16_t BindDSPMgrLibrary()
{
    return Bind<CDSPMgrLibAccess>(dspMgrLibrary);
}

int32_t ReleaseDAELibrary()
{
    return Release(daeLibrary);
}

int32_t ReleaseDSILibrary()
{
    return Release(dsiLibrary);
}

int32_t ReleaseDSPMgrLibrary()
{
    // The cached interface lives in the framework that goes away.
    ForgetDSPManagerInterface();
    return Release(dspMgrLibrary);
}

UDigiLibAccess* GetDAELibrary()
{
    return daeLibrary;
}

UDigiLibAccess* GetDSILibrary()
{
    return dsiLibrary;
}

UDigiLibAccess* GetDSPMgrLibrary()
{
    return dspMgrLibrary;
}

// Generates a forwarder that returns LookUp's error when the function is missing, and otherwise
// the function's own result narrowed to int16_t.
#define QUARN_FORWARD_CODE(library, name, id, parameters, arguments)                                                   \
    int16_t name parameters                                                                                            \
    {                                                                                                                  \
        void* function = nullptr;                                                                                      \
        if (int16_t missing = LookUp(library, id, function))                                                           \
        {                                                                                                              \
            return missing;                                                                                            \
        }                                                                                                              \
        return static_cast<int16_t>(reinterpret_cast<name##Proc>(function) arguments);                                 \
    }
#define QUARN_FORWARD_DAE_code(name, id, parameters, arguments)                                                        \
    QUARN_FORWARD_CODE(daeLibrary, name, id, parameters, arguments)
#define QUARN_FORWARD_DSI_code(name, id, parameters, arguments)                                                        \
    QUARN_FORWARD_CODE(dsiLibrary, name, id, parameters, arguments)
// The handle and own kinds expand to nothing here; the handle forwarders are written out below
// with ForwardHandle.
#define QUARN_FORWARD_DAE_handle(name, id, parameters, arguments)
#define QUARN_FORWARD_DAE_own(name, id, parameters, arguments)
#define QUARN_FORWARD_DSI_own(name, id, parameters, arguments)
#define QUARN_FORWARD_DAE(kind, name, id, result, parameters, arguments)                                               \
    QUARN_FORWARD_DAE_##kind(name, id, parameters, arguments)
#define QUARN_FORWARD_DSI(kind, name, id, result, parameters, arguments)                                               \
    QUARN_FORWARD_DSI_##kind(name, id, parameters, arguments)

// Each list entry picks its expansion through its kind, so only the code-kind entries become
// function definitions in this file.
QUARN_DAE_FUNCTIONS(QUARN_FORWARD_DAE)
QUARN_DSI_FUNCTIONS(QUARN_FORWARD_DSI)

namespace {

template <typename Proc, typename... Args>
int16_t ForwardHandle(int32_t id, HostWord* out, Args... args)
{
    // The output is zeroed before the lookup, so every failure path leaves 0 in it and not stale
    // data.
    if (out)
    {
        *out = 0;
    }
    void* function = nullptr;
    if (int16_t missing = LookUp(daeLibrary, id, function))
    {
        return missing;
    }
    HostWord handle = reinterpret_cast<Proc>(function)(args...);
    if (out)
    {
        *out = handle;
    }
    // Returns 0 whatever handle the framework gives back, including 0.
    return 0;
}

}  // namespace

int16_t FicNewServer(HostWord* outServer)
{
    return ForwardHandle<FicNewServerProc>(2, outServer);
}

int16_t FicNewObject(HostWord server, HostWord type, HostWord* outObject)
{
    return ForwardHandle<FicNewObjectProc>(5, outObject, server, type);
}

int16_t FicFindStandardType(HostWord server, int16_t type, HostWord* outType)
{
    return ForwardHandle<FicFindStandardTypeProc>(162, outType, server, type);
}

int16_t FicCreateCriticalSection(HostWord* outSection)
{
    return ForwardHandle<FicCreateCriticalSectionProc>(495, outSection);
}

// InitSADriver's result is not checked, so FicMain still goes on to bind the DAE library when the
// DSI library cannot be bound.
int16_t FicMain()
{
    InitSADriver();
    if (int16_t error = BindDAELibrary())
    {
        return error;
    }
    void* function = nullptr;
    if (int16_t missing = LookUp(daeLibrary, 0, function))
    {
        return missing;
    }
    return static_cast<int16_t>(reinterpret_cast<FicMainProc>(function)());
}

int16_t InitSADriver()
{
    if (int16_t error = BindDSILibrary())
    {
        return error;
    }
    void* function = nullptr;
    if (int16_t missing = LookUp(dsiLibrary, 1, function))
    {
        return missing;
    }
    return static_cast<int16_t>(reinterpret_cast<InitSADriverProc>(function)());
}

uint8_t FicIsAlive()
{
    void* function = nullptr;
    // With the library unbound or the function unresolved, the answer is 1.
    if (LookUp(daeLibrary, 489, function))
    {
        return 1;
    }
    return static_cast<uint8_t>(reinterpret_cast<FicIsAliveProc>(function)());
}

uint8_t FicPrepareForConnectionsStatus(void* record)
{
    void* function = nullptr;
    if (int16_t missing = LookUp(daeLibrary, 479, function))
    {
        // Maps the failure into the status range: an unbound library gives 4 and an unresolved
        // function gives 14.
        return missing == kHostFrameworkNotBound ? 4 : 14;
    }
    return static_cast<uint8_t>(reinterpret_cast<FicPrepareForConnectionsStatusProc>(function)(record));
}

int32_t FicPersonalityDoIdle()
{
    void* function = nullptr;
    // A missing function reads as idle work that returned 0.
    if (LookUp(daeLibrary, 366, function))
    {
        return 0;
    }
    return reinterpret_cast<FicPersonalityDoIdleProc>(function)();
}

int16_t DsiDoHostCommandOnEmptyHostPort(void* dsp, uint16_t command, int32_t timeout)
{
    void* function = nullptr;
    if (int16_t missing = LookUp(dsiLibrary, 223, function))
    {
        // The fallback needs the library's other functions, so an unbound library ends the call
        // here.
        if (missing == kHostFrameworkNotBound)
        {
            return missing;
        }
        // Fallback: waits for host bit 2 to reach 1 before it sends the command.
        if (int16_t result = DsiWaitHostBit(dsp, 2, 1, timeout))
        {
            return result;
        }
        return DsiDoHostCommand(dsp, command, timeout);
    }
    return static_cast<int16_t>(reinterpret_cast<DsiDoHostCommandOnEmptyHostPortProc>(function)(dsp, command, timeout));
}

int16_t DsiDoHostCommandWithDataList(void* dsp, uint16_t command, int32_t sendFirst, int32_t readCount,
                                     int32_t* readWords, int32_t sendCount, const int32_t* sendWords)
{
    void* function = nullptr;
    if (int16_t missing = LookUp(dsiLibrary, 224, function))
    {
        if (missing == kHostFrameworkNotBound)
        {
            return missing;
        }
        // A null buffer with a positive count fails before any transfer; a count of zero accepts
        // null.
        if ((sendCount > 0 && !sendWords) || (readCount > 0 && !readWords))
        {
            return kHostNullOutput;
        }
        auto send = [&]() -> int16_t {
            for (int32_t i = 0; i < sendCount; ++i)
            {
                if (int16_t result = DsiSendLo24of32(dsp, sendWords[i], kLongTimeout))
                {
                    return result;
                }
            }
            return 0;
        };
        // sendFirst picks the order. For example, sendFirst=1, sendCount=2 and readCount=1 sends
        // word 0 and word 1, then the command, then reads one word into readWords[0]; each step
        // stops at the first nonzero result.
        if (sendFirst)
        {
            if (int16_t result = send())
            {
                return result;
            }
        }
        if (int16_t result = DsiDoHostCommandOnEmptyHostPort(dsp, command, kLongTimeout))
        {
            return result;
        }
        if (!sendFirst)
        {
            if (int16_t result = send())
            {
                return result;
            }
        }
        for (int32_t i = 0; i < readCount; ++i)
        {
            if (int16_t result = DsiGetLo24ofS32(dsp, readWords + i, kLongTimeout))
            {
                return result;
            }
        }
        return 0;
    }
    return static_cast<int16_t>(reinterpret_cast<DsiDoHostCommandWithDataListProc>(function)(
        dsp, command, sendFirst, readCount, readWords, sendCount, sendWords));
}

IHostUnknown* GetDSPManager()
{
    // Binds on demand; a failed bind or an unresolved function gives null.
    if (BindDSPMgrLibrary() != 0)
    {
        return nullptr;
    }
    void* function = dspMgrLibrary->GetFunctionPointer(0);
    return function ? reinterpret_cast<GetDSPManagerProc>(function)() : nullptr;
}

IHostDSPManager* GetDSPManagerInterface()
{
    if (!dspManagerInterface)
    {
        if (IHostUnknown* manager = GetDSPManager())
        {
            void* answer = nullptr;
            // A non-negative result counts as success; a null answer is treated as failure even
            // then.
            if (manager->QueryInterface(kDSPManagerInterfaceID, &answer) >= 0 && answer)
            {
                dspManagerInterface = static_cast<IHostDSPManager*>(static_cast<IHostUnknown*>(answer));
                // The reference from the query is dropped at once, so the cache does not keep the
                // manager alive; the pointer relies on the bound library instead.
                dspManagerInterface->Release();
            }
            manager->Release();
        }
    }
    return dspManagerInterface;
}

void ForgetDSPManagerInterface()
{
    // Only clears the cache, without calling Release, since the cache holds no reference.
    dspManagerInterface = nullptr;
}
