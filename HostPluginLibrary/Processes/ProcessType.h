#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Processes/Process.h"
#include "HostPluginLibrary/Utilities/Unknown.h"

class CProcessGroup;
class CDSPProcessGroup;

// One kind of plug-in instance the group publishes: one channel configuration with its own type
// code. The type owns its processes, gives each a unique id from 1 upward, forwards the host's
// per-process requests to the right one, broadcasts host-wide settings to all of them, and caches
// the bundle resources its processes read.
class CProcessType
{
public:
    CProcessType();
    CProcessType(const CProcessType&) = delete;
    CProcessType& operator=(const CProcessType&) = delete;
    // Deletes the remaining processes and frees the resource cache.
    virtual ~CProcessType();

    virtual void OnAdded() {}
    // Every process: Free, then released as RemoveProcess releases it.
    virtual void DeleteAllProcesses();
    virtual void SetGroup(CProcessGroup* newGroup) { group = newGroup; }
    virtual int16_t GetNumProcesses() const { return static_cast<int16_t>(processes.size()); }
    // Stores the 1-based place in the group's list and tells every process.
    virtual void SetPosition(int16_t newPosition);
    virtual int32_t TypeEvent(int32_t /*arg*/, EventRecord* /*event*/) { return 0; }
    virtual int32_t GetTypeLongInfo(int32_t* out);
    virtual int32_t GetTypeName(int32_t maxLength, char* out);
    virtual int32_t SetSampleRate(int32_t rate);
    virtual int32_t SetHostLongSetting(int32_t value);
    virtual int32_t SetTimeCodeInfo(SFicTimeCodeInfo* info);
    virtual int32_t GetTypeCode(uint32_t* out);
    virtual int32_t GetStemFormats(SFicPlugInStemFormats* out);
    virtual int32_t GetNumInputs(int32_t stem, int16_t* out) = 0;
    virtual int32_t GetNumOutputs(int32_t stem, int16_t* out) = 0;
    virtual int32_t NotifyA() { return 0; }
    virtual int32_t NotifyB() { return 0; }
    // PreloadResources, then CreateProcessInstance.
    virtual int32_t CreateProcess(int32_t* outId);
    // -7126 for an unknown id.
    virtual int32_t DeleteProcess(int32_t id);
    virtual int32_t GetTypeCodeString(char* out, int32_t* out2);
    virtual int32_t GetTypeCodeValue(int32_t* out);
    virtual int32_t QueryTypeProperty21(int32_t* out) { return QueryTypeProperty(21, out); }
    virtual int32_t QueryTypeCapability(uint32_t a, uint32_t b, int32_t* out);
    virtual int32_t BroadcastProcessFlagA(uint8_t flag);
    virtual int32_t BroadcastProcessFlagB(uint8_t flag);
    virtual int32_t GetPosition(int16_t* out);
    virtual int32_t GetTypeHoldCode(int32_t* out);
    virtual int32_t QueryTypeProperty(int32_t selector, int32_t* out);
    virtual int32_t TypeShortQuery(int32_t, int32_t, int16_t*) { return 0; }
    virtual int32_t SetHostLongPair(int32_t arg, int32_t value);
    virtual void PreloadResources();
    // An owned copy of the type's named resource (size + 2 bytes, the last two 0) and its size;
    // null when the bundle has none.
    virtual std::unique_ptr<uint8_t[]> LoadNamedResource(uint32_t resourceType, size_t* size);
    virtual SResourceTable GetCachedResource(uint32_t resourceType);
    // The type code as a Pascal string of four characters; empty when GetTypeCode fails.
    virtual void GetResourceName(unsigned char* out);
    virtual int32_t CreateProcessInstance(int32_t* /*outId*/) { return 0; }

    // Null for an id of 0 or less, or one that no process has.
    CProcess* FindProcess(int32_t id) const;
    int16_t GetNumInputsOrThrow();
    int16_t GetNumOutputsOrThrow();
    // Frees and deletes (or releases) the process after taking it out of the list.
    void RemoveProcess(CProcess* process);

    // Runs the operation on the process with that id; -7126 when there is none.
    template <typename Operation>
    int32_t WithProcess(int32_t id, Operation operation) const
    {
        CProcess* process = FindProcess(id);
        return process ? operation(*process) : kHostUnknownProcessID;
    }
    // Tells every process in list order, even after a failure; the first non-zero answer.
    template <typename Operation>
    int32_t Broadcast(Operation operation) const
    {
        int32_t result = 0;
        for (CProcess* process : processes)
        {
            int32_t answer = operation(*process);
            result = result != 0 ? result : answer;
        }
        return result;
    }

    CProcessGroup* GetGroup() const { return group; }
    int16_t GetStoredPosition() const { return position; }
    int32_t GetHoldCode() const { return holdCode; }
    bool IsEnabled() const { return enabled != 0; }
    void Enable() { enabled = 1; }
    // Held back from the host until its hold code is enabled.
    bool IsHeldBack() const { return holdCode != 0 && enabled == 0; }
    int32_t GetStoredSampleRate() const { return sampleRate; }
    int32_t GetStoredHostLongSetting() const { return hostLongSetting; }
    const std::vector<CProcess*>& GetProcesses() const { return processes; }

    static const int kResourceCacheSize = 10;
    static const uint32_t kPreloadTypes[kResourceCacheSize];

protected:
    // The smallest id from 1 upward that no process has.
    int32_t NextProcessID() const;
    // Appends a new process, tells it its owner, type index and id, initialises it and gives it the
    // type's sample rate and host setting; on failure it is taken back out and released, and the
    // exception passes on. The id is stored through outId.
    void AdoptProcess(CProcess* process, int32_t* outId);

    int32_t holdCode = 0;

private:
    struct SCacheEntry
    {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
        uint32_t type = FourCharCode("----");
        uint32_t tick = 0;
    };

    int16_t enabled = 0;
    CProcessGroup* group = nullptr;
    int16_t position = -1;
    int32_t sampleRate;
    int32_t hostLongPair = 0;
    int32_t hostLongSetting = 0;
    int8_t timeCodeFormat;
    int32_t timeCodeRate;
    std::vector<CProcess*> processes;
    SCacheEntry cache[kResourceCacheSize];
};

class CProcessDSP;
class IProcessGroup;

// The type interface of the host's object model: what the DSP manager asks of a process type.
class IProcessType : public DOA::IUnknown
{
};

class IProcessType2 : public IProcessType
{
public:
    virtual int32_t GuardedReleaseDSP(CProcessDSP* entry) = 0;
    virtual int32_t GuardedFindOrAddDSP(CProcessDSP** outEntry, int32_t unused) = 0;
    virtual int32_t GuardedGetTypeName(int32_t maxLength, char* out) = 0;
    virtual int32_t GuardedReleaseUnusedDSP(int32_t value) = 0;
    virtual int32_t GuardedGetDSPWithRoom(int32_t* out) = 0;
    virtual IProcessGroup* GetGroupInterface() = 0;
    virtual int32_t GetDefaultTypeCode(uint32_t* out) = 0;
    virtual int32_t GuardedGetDSPCodeName(int32_t* outSize, char** outName) = 0;
    virtual int32_t GuardedGetDSPCodeInfo(int32_t selector, int32_t* out, int32_t count, uint32_t* out2) = 0;
};

// {297F5762-2366-11D2-817A-0060089A8916} and {51811C94-80D1-11D3-A4B0-006094EB6D0A}
constexpr SHostGUID kProcessTypeInterfaceID = DOA::MakeGUID(0x297F5762, 0x2366, 0x11D2, 0x81, 0x7A, 0x00, 0x60, 0x08,
                                                            0x9A, 0x89, 0x16);
constexpr SHostGUID kProcessType2InterfaceID = DOA::MakeGUID(0x51811C94, 0x80D1, 0x11D3, 0xA4, 0xB0, 0x00, 0x60, 0x94,
                                                             0xEB, 0x6D, 0x0A);

// A process type whose processes are registered with the host's DSP manager and placed on DSP
// chips, which it obtains from the host (through the host callback or the DSP manager) and shares
// with the group's other DSP types through the group's lists. The effect type derives from it and
// creates its effect process in NewProcess.
class CDSPProcessType : public virtual CProcessType, public IProcessType2, public DOA::CUnknown
{
public:
    CDSPProcessType() = default;

    // Object model: both type interface ids answer the IProcessType2 part.
    int32_t NonDelegatingQueryInterface(const SHostGUID& id, void** out) override;
    int32_t QueryInterface(const SHostGUID& id, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    int32_t GuardedReleaseDSP(CProcessDSP* entry) override;
    int32_t GuardedFindOrAddDSP(CProcessDSP** outEntry, int32_t unused) override;
    int32_t GuardedGetTypeName(int32_t maxLength, char* out) override;
    // 0 while a process holds the value, else GiveBackDSP.
    int32_t GuardedReleaseUnusedDSP(int32_t value) override;
    // The first DSP-manager value with room, else a new one from AddNewDSP.
    int32_t GuardedGetDSPWithRoom(int32_t* out) override;
    IProcessGroup* GetGroupInterface() override;
    int32_t GetDefaultTypeCode(uint32_t* out) override;
    int32_t GuardedGetDSPCodeName(int32_t* outSize, char** outName) override;
    int32_t GuardedGetDSPCodeInfo(int32_t selector, int32_t* out, int32_t count, uint32_t* out2) override;

    int32_t GetTypeCode(uint32_t* out) override;
    int32_t CreateProcess(int32_t* outId) override { return CreateRegisteredProcess(outId); }
    int32_t DeleteProcess(int32_t id) override { return DeleteRegisteredProcess(id); }
    int32_t CreateProcessInstance(int32_t* outId) override { return CreateProcessObject(outId); }

    // The base creation, then the process is added to the DSP manager and started there (-7080
    // without a manager; the process stays created). A start the manager refuses removes it again.
    virtual int32_t CreateRegisteredProcess(int32_t* outId);
    // Stops and removes the process at the DSP manager (CDAEError -7080 without one), gives back
    // its DSP entry, then the base deletion.
    virtual int32_t DeleteRegisteredProcess(int32_t id);
    // A new process from NewProcess (null: -7053) with the next free id.
    virtual int32_t CreateProcessObject(int32_t* outId);
    virtual CProcess* NewProcess() { return nullptr; }
    virtual void SetDSPGroup(CDSPProcessGroup* newGroup) { dspGroup = newGroup; }
    CDSPProcessGroup* GetDSPGroup() const { return dspGroup; }

    virtual bool IsEntryUnused(CProcessDSP* entry);
    // Deletes an entry no process uses any more and gives its chip back to the host; 0 while the
    // entry is in use. An entry the group's list does not hold is not deleted (-7150).
    virtual int32_t ReleaseDSP(CProcessDSP* entry);
    // An existing entry with room, else a chip from the host (AllocateDSP).
    virtual int32_t FindOrAddDSP(CProcessDSP** outEntry, int32_t unused);
    virtual void SetSharedListA(std::vector<SHostDSPChip*>* list) { sharedListA = list; }
    virtual void SetSharedListB(std::vector<int32_t>* list) { sharedListB = list; }
    virtual void SetDSPEntries(std::vector<CProcessDSP*>* list) { dspEntries = list; }
    virtual void GetDSPUsage(int16_t* a, int16_t* b, SHostDSPChip* chip);
    virtual void GetDSPRequirements(int32_t* r1, int32_t* r2, int32_t* r3, int32_t* r4);
    virtual void NumberProcessesPerDSP();
    virtual int32_t TypeQuery(int32_t) { return 0; }
    virtual int32_t GetCardProperty();
    // Asks the host for a chip (DSPCardOperationA) and attaches it; -7077 when the host gives none.
    virtual int32_t AllocateDSP(HostWord* outChip, CProcessDSP** outEntry, int32_t* outSecond);
    virtual int32_t AttachTypeDSP(SHostDSPChip* chip, CProcessDSP** outEntry);
    // A DSP-manager value from the group's manager, kept in the shared list; -7077 when the
    // manager gives none.
    virtual int32_t AddNewDSP(int32_t* out);
    virtual bool HasEntryRoom(SHostDSPChip*) { return false; }
    virtual bool HasCountRoom(int32_t value);
    virtual bool HasInstructionRoom(SHostDSPChip* chip);
    virtual void GetOwnUsage(int16_t* a, int16_t* b, SHostDSPChip* chip);
    virtual int32_t GetDSPKind() { return 0; }
    virtual int32_t ReleaseDSPResources(SHostDSPChip* chip, int32_t value, SHostDSPChip* chip2);
    virtual int32_t GiveBackDSP(int32_t value);
    std::vector<SHostDSPChip*>* GetSharedListA() const { return sharedListA; }
    std::vector<int32_t>* GetSharedListB() const { return sharedListB; }
    std::vector<CProcessDSP*>* GetDSPEntries() const { return dspEntries; }
    virtual int32_t OnDSPAttached(SHostDSPChip*, CProcessDSP*) { return 0; }

private:
    std::vector<SHostDSPChip*>* sharedListA = nullptr;
    std::vector<int32_t>* sharedListB = nullptr;
    std::vector<CProcessDSP*>* dspEntries = nullptr;
    CDSPProcessGroup* dspGroup = nullptr;
    bool chipGivenBack = false;  // by the last failed AttachTypeDSP
};
