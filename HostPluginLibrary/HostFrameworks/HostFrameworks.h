#pragma once

// Run-time binding of the host's audio-engine frameworks (DAE, DSI, DSP manager). Nothing here is
// linked: each framework is found as a bundle (by identifier, the DAE framework also by path),
// its functions are looked up by name once, and the rest of the library calls them only through
// the forwarding functions below, which answer fixed codes when a framework or a function is
// missing.

#include <cstdint>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "Platform/Host/HostFrameworkFunctions.h"

struct SLibFunctionName
{
    int32_t id;
    const unsigned char* name;  // Pascal string
};

// One bound host framework: its bundle and one slot per function id.
class UDigiLibAccess
{
public:
    UDigiLibAccess(int32_t count, const unsigned char* bundleIdentifier);
    virtual ~UDigiLibAccess();

    // 0 and the Pascal name of the function with that id, or -1 when the table has no row for it.
    virtual int32_t GetFunctionName(int32_t id, const unsigned char** name) = 0;

    // Finds and loads the framework, then resolves every id; a function that is not found leaves
    // its slot empty without failing the load. 0, or the search's code.
    int16_t Load();
    // 0 when the slot is (or becomes) filled; -9007 without a name or an exported function.
    int16_t ResolveFunction(int32_t id);
    void* GetFunctionPointer(int32_t id) const;
    int32_t GetFunctionCount() const { return count; }
    CFBundleRef GetBundle() const { return bundle; }

    // The searches, each leaving the bundle set (loaded, one reference) on success.
    static int16_t LoadBundleByIdentifier(const unsigned char* identifier, CFBundleRef& bundle);
    static int16_t LoadBundleBesideHost(const char* fileName, CFBundleRef& bundle);
    static int16_t LoadBundleFromFolderURL(CFURLRef folder, const char* fileName, CFBundleRef& bundle);
    static int16_t LoadBundleFromFolderPath(const char* folderPath, const char* fileName, CFBundleRef& bundle);

protected:
    // Answers from a name table searched row by row.
    static int32_t FindName(const SLibFunctionName* table, int32_t rows, int32_t id, const unsigned char** name);

private:
    const unsigned char* identifier;
    int32_t count;
    CFBundleRef bundle;
    void** functions;
};

class CDAELibAccess : public UDigiLibAccess
{
public:
    CDAELibAccess();
    int32_t GetFunctionName(int32_t id, const unsigned char** name) override;
};

class CDSILibAccess : public UDigiLibAccess
{
public:
    CDSILibAccess();
    int32_t GetFunctionName(int32_t id, const unsigned char** name) override;
};

class CDSPMgrLibAccess : public UDigiLibAccess
{
public:
    CDSPMgrLibAccess();
    int32_t GetFunctionName(int32_t id, const unsigned char** name) override;
};

// 0 when the library is bound (now or before); else the load's code, and no library is left.
int16_t BindDAELibrary();
int16_t BindDSILibrary();
int16_t BindDSPMgrLibrary();
int32_t ReleaseDAELibrary();
int32_t ReleaseDSILibrary();
int32_t ReleaseDSPMgrLibrary();
UDigiLibAccess* GetDAELibrary();
UDigiLibAccess* GetDSILibrary();
UDigiLibAccess* GetDSPMgrLibrary();

// Forwarding functions: the host function's name and arguments; -2812 when the framework is not
// bound, -2802 when the function is not in it, else the host's code as 16 bits.
#define QUARN_FORWARD_DECLARATION_code(name, parameters) int16_t name parameters;
#define QUARN_FORWARD_DECLARATION_handle(name, parameters)
#define QUARN_FORWARD_DECLARATION_own(name, parameters)
#define QUARN_FORWARD_DECLARATION(kind, name, id, result, parameters, arguments)                                       \
    QUARN_FORWARD_DECLARATION_##kind(name, parameters)
QUARN_DAE_FUNCTIONS(QUARN_FORWARD_DECLARATION)
QUARN_DSI_FUNCTIONS(QUARN_FORWARD_DECLARATION)

// Functions whose result is a handle answer their code and store the handle through the last
// argument (0 when there is none): a missing framework's code is never taken for a handle.
int16_t FicNewServer(HostWord* outServer);
int16_t FicNewObject(HostWord server, HostWord type, HostWord* outObject);
int16_t FicFindStandardType(HostWord server, int16_t type, HostWord* outType);
int16_t FicCreateCriticalSection(HostWord* outSection);

// Bind their library first: the bind error, else the host function's code.
int16_t FicMain();
int16_t InitSADriver();
// 1 without the framework or the function, else the low byte of the answer.
uint8_t FicIsAlive();
// 4 without the framework, 14 without the function, else the low byte of the answer.
uint8_t FicPrepareForConnectionsStatus(void* record);
// 0 without the framework or the function, else the whole answer.
int32_t FicPersonalityDoIdle();
// Fall back on the older DSI functions when the newer one is missing.
int16_t DsiDoHostCommandOnEmptyHostPort(void* dsp, uint16_t command, int32_t timeout);
int16_t DsiDoHostCommandWithDataList(void* dsp, uint16_t command, int32_t sendFirst, int32_t readCount,
                                     int32_t* readWords, int32_t sendCount, const int32_t* sendWords);
// Binds the DSP-manager library; null when it or the function is missing.
IHostUnknown* GetDSPManager();
// The DSP manager's interface, cached without a reference of its own; null when unavailable (a
// failed query is asked again next time).
IHostDSPManager* GetDSPManagerInterface();
// Forgets the cached interface (the DSP-manager library is being released).
void ForgetDSPManagerInterface();
