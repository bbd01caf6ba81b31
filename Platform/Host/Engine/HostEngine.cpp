/*
 * Dispatches every framework call of the host engine. Each Call is logged, then answered from a
 * result set with SetResult if there is one, skipping all handling; otherwise it is offered to the
 * control data service, then to the DSI driver, and last to the engine's own handlers for
 * gestalts, object handles, direct MIDI clients, the DSP manager object and critical sections. The
 * engine lock is held while the service and the driver take their own locks, so the order is
 * always engine first. Reset clears calls, results, gestalts and both services and restores the
 * option flags.
 */
#include "Platform/Host/Engine/HostEngine.h"

#include <cstring>

#include "Platform/Host/Engine/ControlDataService.h"
#include "Platform/Host/Engine/DSIDriver.h"

namespace Platform {
namespace {

// Interface ids that QueryInterface compares byte for byte.
const SHostGUID kUnknownID = {{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const SHostGUID kDSPManagerID = {
    {0xA0, 0x7C, 0xB8, 0x27, 0x94, 0x22, 0xD2, 0x11, 0x81, 0x7A, 0x01, 0x60, 0x08, 0x9A, 0x89, 0x16}};

// The DSP manager object: one per process, never deleted (its count only tracks use).
class CStandInDSPManager : public IHostDSPManager
{
public:
    int32_t QueryInterface(const SHostGUID& id, void** out) override
    {
        // The first id is always known; the manager id only while answersInterface is set.
        bool known = std::memcmp(&id, &kUnknownID, sizeof id) == 0 ||
                     (answersInterface && std::memcmp(&id, &kDSPManagerID, sizeof id) == 0);
        *out = known ? static_cast<IHostUnknown*>(this) : nullptr;
        // An unknown id leaves out null and answers the fixed error without adding a reference.
        if (!known)
        {
            return static_cast<int32_t>(0x80004002u);
        }
        AddRef();
        return 0;
    }
    // The count is only a tally; Release never deletes, so the object outlives every holder.
    uint32_t AddRef() override { return ++count; }
    uint32_t Release() override { return --count; }
    // Each operation is recorded with its argument and answers the engine's result for it (0 unless
    // set).
    int32_t AddProcess(IHostUnknown* process) override { return Record("IHostDSPManager::AddProcess", process); }
    int32_t RemoveProcess(IHostUnknown* process) override
    {
        return Record("IHostDSPManager::RemoveProcess", process);
    }
    int32_t StartProcess(IHostUnknown* process) override
    {
        return Record("IHostDSPManager::StartProcess", process);
    }
    int32_t StopProcess(IHostUnknown* process) override { return Record("IHostDSPManager::StopProcess", process); }
    int32_t GetDSPManagerValue(IHostUnknown* group, int32_t* out) override
    {
        // out gets the engine's value only when the recorded call answers 0, else 0.
        int32_t result = Record("IHostDSPManager::GetDSPManagerValue", group);
        if (out)
        {
            *out = result == 0 ? CHostEngine::Get().GetDSPManagerValue() : 0;
        }
        return result;
    }
    int32_t SetDSPManagerValue(int32_t value) override
    {
        // Only logged and answered like Record; the value GetDSPManagerValue reports changes only
        // through CHostEngine::SetDSPManagerValue.
        return static_cast<int32_t>(CHostEngine::Get().Call("IHostDSPManager::SetDSPManagerValue", {value}));
    }

    static int32_t Record(const char* operation, IHostUnknown* argument)
    {
        // Going through CHostEngine::Call logs each operation and lets SetResult choose its
        // answer; with none set, no handler matches and it answers 0. Call takes the engine lock,
        // so these methods must not run while that lock is held.
        return static_cast<int32_t>(CHostEngine::Get().Call(operation, {reinterpret_cast<HostWord>(argument)}));
    }

    // Copied from the engine each time GetDSPManager hands the object out.
    bool answersInterface = true;
    uint32_t count = 0;
};

CStandInDSPManager& DSPManager()
{
    // Created on first use and never destroyed.
    static CStandInDSPManager* manager = new CStandInDSPManager();
    return *manager;
}

}  // namespace

CHostEngine::CHostEngine() {}

CHostEngine& CHostEngine::Get()
{
    // Created on first use and never destroyed.
    static CHostEngine* engine = new CHostEngine();
    return *engine;
}

void CHostEngine::Reset()
{
    std::lock_guard<std::mutex> guard(lock);
    calls.clear();
    results.clear();
    gestalts.clear();
    CControlDataService::Get().Reset();
    CHostDSIDriver::Get().Reset();
    sectionsAvailable = true;
    dspManagerAvailable = true;
    dspManagerAnswersInterface = true;
    midiHighestVersion = 7;
    midiClientWithheld = false;
    dspManagerValue = 0;
}

void CHostEngine::SetDSPManagerValue(int32_t value)
{
    std::lock_guard<std::mutex> guard(lock);
    dspManagerValue = value;
}

int32_t CHostEngine::GetDSPManagerValue() const
{
    std::lock_guard<std::mutex> guard(lock);
    return dspManagerValue;
}

void CHostEngine::SetDirectMIDIHighestVersion(int32_t version)
{
    std::lock_guard<std::mutex> guard(lock);
    midiHighestVersion = version;
}

void CHostEngine::SetDirectMIDIClientWithheld(bool withheld)
{
    std::lock_guard<std::mutex> guard(lock);
    midiClientWithheld = withheld;
}

CHostMIDIClient* CHostEngine::GetMIDIClient(const void* record) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = midiClients.find(reinterpret_cast<HostWord>(record));
    return found == midiClients.end() ? nullptr : found->second.get();
}

std::vector<CHostMIDIClient*> CHostEngine::GetMIDIClients() const
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<CHostMIDIClient*> clients;
    for (const auto& entry : midiClients)
    {
        clients.push_back(entry.second.get());
    }
    return clients;
}

int CHostEngine::CountMIDIClients() const
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(midiClients.size());
}

void CHostEngine::SetResult(const char* function, HostWord result)
{
    std::lock_guard<std::mutex> guard(lock);
    results[function] = result;
}

void CHostEngine::ClearResult(const char* function)
{
    std::lock_guard<std::mutex> guard(lock);
    results.erase(function);
}

void CHostEngine::SetGestalt(uint32_t selector, HostWord answer)
{
    std::lock_guard<std::mutex> guard(lock);
    gestalts[selector] = answer;
}

void CHostEngine::ClearGestalt(uint32_t selector)
{
    std::lock_guard<std::mutex> guard(lock);
    gestalts.erase(selector);
}

void CHostEngine::SetCriticalSectionsAvailable(bool available)
{
    std::lock_guard<std::mutex> guard(lock);
    sectionsAvailable = available;
}

void CHostEngine::SetDSPManagerAvailable(bool available, bool answersInterface)
{
    std::lock_guard<std::mutex> guard(lock);
    dspManagerAvailable = available;
    dspManagerAnswersInterface = answersInterface;
}

std::vector<SHostCall> CHostEngine::GetCalls() const
{
    std::lock_guard<std::mutex> guard(lock);
    return calls;
}

int CHostEngine::CountCalls(const char* function) const
{
    std::lock_guard<std::mutex> guard(lock);
    int count = 0;
    for (const SHostCall& call : calls)
    {
        // Counts exact name matches over the whole log.
        count += call.function == function ? 1 : 0;
    }
    return count;
}

void CHostEngine::ClearCalls()
{
    std::lock_guard<std::mutex> guard(lock);
    calls.clear();
}

int CHostEngine::CountCriticalSections() const
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(sections.size());
}

HostWord CHostEngine::Call(const char* name, std::vector<HostWord> arguments)
{
    std::string function = name;
    std::unique_lock<std::mutex> guard(lock);
    // Logged before anything else, including calls answered from results.
    calls.push_back(SHostCall{function, arguments});
    // A set result skips all handling: a forced FicSDSReserveName reserves nothing, and a forced
    // FicCreateCriticalSection makes no section.
    auto set = results.find(function);
    if (set != results.end())
    {
        return set->second;
    }
    HostWord serviceResult = 0;
    // The engine lock stays held here; the service and driver take their own locks inside.
    if (CControlDataService::Get().Call(function, arguments, &serviceResult))
    {
        return serviceResult;
    }
    if (CHostDSIDriver::Get().Call(function, arguments, &serviceResult))
    {
        return serviceResult;
    }
    if (function == "FicGestalt")
    {
        // at() throws std::out_of_range when fewer than two arguments come. An unknown selector
        // answers -1 and leaves out untouched.
        auto answer = gestalts.find(static_cast<uint32_t>(arguments.at(0)));
        HostWord* out = reinterpret_cast<HostWord*>(arguments.at(1));
        if (answer == gestalts.end())
        {
            return -1;
        }
        if (out)
        {
            *out = answer->second;
        }
        return 0;
    }
    if (function == "FicNewServer" || function == "FicNewObject" || function == "FicFindStandardType")
    {
        // One counter serves these and critical sections, so each handle given out differs from
        // the others.
        return nextHandle++;
    }
    if (function == "FicRegisterDirectMIDIClient")
    {
        // (version, the plug-in's connection record, its plug-in description, the connection record
        // again as the user value)
        int32_t version = static_cast<int32_t>(arguments.at(0));
        HostWord record = arguments.at(1);
        const SFicPlugInSpec* plugInRecord = reinterpret_cast<const SFicPlugInSpec*>(arguments.at(2));
        // The version must lie from 1 to midiHighestVersion, 7 after Reset: version 8 answers -1,
        // as does a null record.
        if (version < 1 || version > midiHighestVersion || record == 0)
        {
            return -1;
        }
        // Answers success but registers nothing and writes nothing into the record.
        if (midiClientWithheld)
        {
            return 0;
        }
        // A null plug-in description gives a default SFicPlugInSpec. The client's pointer goes
        // into the record's first word; registering the same record again replaces and destroys
        // the earlier client.
        auto client = std::make_unique<CHostMIDIClient>(version, plugInRecord ? *plugInRecord : SFicPlugInSpec());
        *reinterpret_cast<IHostMIDIClient**>(record) = client.get();
        midiClients[record] = std::move(client);
        return 0;
    }
    if (function == "FicUnRegisterDirectMIDIClient")
    {
        auto found = midiClients.find(arguments.at(0));
        if (found == midiClients.end())
        {
            return -1;
        }
        // The client is moved out so it is destroyed at return, after the unlock, without the
        // engine lock held.
        std::unique_ptr<CHostMIDIClient> client = std::move(found->second);
        midiClients.erase(found);
        guard.unlock();
        return 0;
    }
    if (function == "FicIsAlive")
    {
        return 1;
    }
    if (function == "GetDSPManager")
    {
        if (!dspManagerAvailable)
        {
            return 0;
        }
        DSPManager().answersInterface = dspManagerAnswersInterface;
        // Each hand-out adds a reference.
        DSPManager().AddRef();
        return reinterpret_cast<HostWord>(static_cast<IHostUnknown*>(&DSPManager()));
    }
    if (function == "FicCreateCriticalSection")
    {
        if (!sectionsAvailable)
        {
            // 0 stands for failure here.
            return 0;
        }
        HostWord handle = nextHandle++;
        // The map owns this raw mutex until FicDeleteCriticalSection; being recursive, the same
        // thread may enter again before leaving.
        sections[handle] = new std::recursive_mutex();
        return handle;
    }
    if (function == "FicDeleteCriticalSection" || function == "FicEnterCriticalSection" ||
        function == "FicLeaveCriticalSection")
    {
        auto found = sections.find(arguments.at(0));
        if (found == sections.end())
        {
            // An unknown handle answers -1 for all three functions.
            return -1;
        }
        std::recursive_mutex* section = found->second;
        if (function == "FicDeleteCriticalSection")
        {
            // Removed from the map under the engine lock and deleted after it; a section still
            // entered by any thread must not be deleted.
            sections.erase(found);
            guard.unlock();
            delete section;
            return 0;
        }
        // The section is taken without the engine's lock held, so a waiting thread blocks nobody else.
        guard.unlock();
        if (function == "FicEnterCriticalSection")
        {
            section->lock();
        }
        else
        {
            // Leave must come from the thread that entered, as std::recursive_mutex requires.
            section->unlock();
        }
        return 0;
    }
    // Any other function answers 0.
    return 0;
}

}  // namespace Platform
