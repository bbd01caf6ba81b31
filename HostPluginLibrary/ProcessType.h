#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "HostPluginLibrary/DAEError.h"
#include "HostPluginLibrary/Process.h"
#include "HostPluginLibrary/Unknown.h"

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

// A process type whose processes are registered with the host's DSP manager. The effect type
// derives from it and creates its effect process in NewProcess.
class CDSPProcessType : public virtual CProcessType, public DOA::CUnknown
{
public:
    CDSPProcessType() = default;

    int32_t GetTypeCode(uint32_t* out) override;
    int32_t CreateProcess(int32_t* outId) override { return CreateRegisteredProcess(outId); }
    int32_t DeleteProcess(int32_t id) override { return DeleteRegisteredProcess(id); }
    int32_t CreateProcessInstance(int32_t* outId) override { return CreateProcessObject(outId); }

    // The base creation, then registration with the DSP manager (-7080 without one; the process
    // stays created).
    virtual int32_t CreateRegisteredProcess(int32_t* outId);
    // Unregisters the process (CDAEError -7080 without a DSP manager), then the base deletion.
    virtual int32_t DeleteRegisteredProcess(int32_t id);
    // A new process from NewProcess (null: -7053) with the next free id.
    virtual int32_t CreateProcessObject(int32_t* outId);
    virtual CProcess* NewProcess() { return nullptr; }
    virtual void SetDSPGroup(CDSPProcessGroup* newGroup) { dspGroup = newGroup; }
    CDSPProcessGroup* GetDSPGroup() const { return dspGroup; }
    // The registration of one process with the DSP manager and its undoing belong to the DSP
    // process layer; this layer registers nothing and answers 0.
    virtual int32_t RegisterProcess(CProcess* /*process*/) { return 0; }
    virtual int32_t UnregisterProcess(CProcess* /*process*/) { return 0; }

private:
    CDSPProcessGroup* dspGroup = nullptr;
};
