#pragma once

// The state behind our stand-in audio-engine frameworks (DAE, DSI, DSP manager): what tests want
// them to answer, and every call they received. It lives in libquarnplatform.so, so the
// frameworks that a bundle loads and the test that drives them share it.

#include <atomic>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Host/Engine/HostMIDIClient.h"
#include "Platform/Host/HostABI.h"

namespace Platform {

struct SHostCall
{
    std::string function;
    std::vector<HostWord> arguments;
};

class CHostEngine
{
public:
    static CHostEngine& Get();

    // Forgets answers and calls (and the card driver's chips and traffic); critical sections and
    // the DSP manager stay as they are.
    void Reset();

    // Answers. Without a set result a function answers the engine's default: 0 for codes, a fresh
    // non-zero handle for servers, objects, types and critical sections, 1 for FicIsAlive.
    void SetResult(const char* function, HostWord result);
    void ClearResult(const char* function);
    // FicGestalt answers the selector with the value (code 0); an unset selector fails with -1.
    void SetGestalt(uint32_t selector, HostWord answer);
    void ClearGestalt(uint32_t selector);
    // Whether FicCreateCriticalSection makes sections (true) or answers 0.
    void SetCriticalSectionsAvailable(bool available);
    // Whether GetDSPManager answers an object, and whether that object knows the DSP manager's
    // interface id.
    void SetDSPManagerAvailable(bool available, bool answersInterface = true);
    // The value the DSP manager hands a group that asks for one (0 unless set).
    void SetDSPManagerValue(int32_t value);
    int32_t GetDSPManagerValue() const;

    // The direct-MIDI service: FicRegisterDirectMIDIClient accepts versions up to the highest
    // (7 unless set; a higher one answers -1) and stores a new client in the plug-in's record,
    // unless the client is withheld (the call then answers 0 and stores nothing).
    // FicUnRegisterDirectMIDIClient deletes the record's client (-1 for an unknown record).
    void SetDirectMIDIHighestVersion(int32_t version);
    void SetDirectMIDIClientWithheld(bool withheld);
    // The client registered for the record, or null.
    CHostMIDIClient* GetMIDIClient(const void* record) const;
    // Every registered client, in no particular order.
    std::vector<CHostMIDIClient*> GetMIDIClients() const;
    int CountMIDIClients() const;

    // What the frameworks were asked, in order.
    std::vector<SHostCall> GetCalls() const;
    int CountCalls(const char* function) const;
    void ClearCalls();
    int CountCriticalSections() const;

    // Called by the stand-in frameworks: records the call and answers it.
    HostWord Call(const char* function, std::vector<HostWord> arguments);
    // A framework call that the engine had no memory for answers a failure code or a null handle,
    // which the plug-in reports in its own terms (a group that got no critical section cannot
    // start): the frameworks count such calls, so that the host can tell its user why.
    void NoteOutOfMemory() noexcept { shortages.fetch_add(1, std::memory_order_relaxed); }
    // The calls counted since the last take.
    unsigned TakeOutOfMemoryCount() noexcept { return shortages.exchange(0, std::memory_order_relaxed); }

private:
    CHostEngine();

    HostWord CriticalSection(const std::string& function, HostWord section);

    mutable std::mutex lock;
    std::vector<SHostCall> calls;
    std::map<std::string, HostWord> results;
    std::map<uint32_t, HostWord> gestalts;
    std::map<HostWord, std::recursive_mutex*> sections;
    bool sectionsAvailable = true;
    bool dspManagerAvailable = true;
    bool dspManagerAnswersInterface = true;
    HostWord nextHandle = 0x1000;
    int32_t midiHighestVersion = 7;
    bool midiClientWithheld = false;
    int32_t dspManagerValue = 0;
    std::map<HostWord, std::unique_ptr<CHostMIDIClient>> midiClients;
    std::atomic<unsigned> shortages{0};
};

// The arguments of a framework call as machine words.
template <typename... Args>
std::vector<HostWord> HostWords(Args... args)
{
    return std::vector<HostWord>{ToHostWord(args)...};
}

template <typename Result>
Result FromHostWord(HostWord word)
{
    if constexpr (std::is_pointer<Result>::value)
    {
        return reinterpret_cast<Result>(word);
    }
    else
    {
        return static_cast<Result>(word);
    }
}

}  // namespace Platform
