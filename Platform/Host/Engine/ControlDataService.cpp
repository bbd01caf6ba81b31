/*
 * Keeps the state behind the engine's FicSDS calls and FicDelete: reserved names with ids counting
 * up from 100, listener records keyed by object, copies of every token the plug-in dispatched, and
 * tokens posted through PostToken. A posted token waits in pending until FicSDSGetTokenAndTaskVal
 * hands its buffer to the plug-in and moves the buffer into outstanding, keyed by the address it
 * gave out; FicSDSDoneWithToken then frees it. One mutex guards all of this, and the getters that
 * tests use return copies taken under it.
 */
#include "Platform/Host/Engine/ControlDataService.h"

#include <algorithm>
#include <cstring>

namespace Platform {
namespace {

// The most bytes the service copies from a dispatched token: more than any kind carries.
const size_t kMaxTokenBytes = 256;

}  // namespace

// The size field is read only when the bytes reach the payload start; a shorter token answers 0.
int32_t CControlDataService::SToken::Size() const
{
    return bytes.size() >= HostToken::kPayload ? Short(HostToken::kSize) : 0;
}

// An offset whose four bytes run past the end answers 0 instead of reading outside the vector.
int32_t CControlDataService::SToken::Long(size_t offset) const
{
    return offset + 4 <= bytes.size() ? static_cast<int32_t>(HostToken::GetLong(bytes.data(), offset)) : 0;
}

// The same check for two bytes: with 10 bytes, offset 8 reads and offset 9 answers 0.
int16_t CControlDataService::SToken::Short(size_t offset) const
{
    return offset + 2 <= bytes.size() ? static_cast<int16_t>(HostToken::GetShort(bytes.data(), offset)) : 0;
}

CControlDataService& CControlDataService::Get()
{
    // Created on first use and never destroyed.
    static CControlDataService* service = new CControlDataService();
    return *service;
}

void CControlDataService::Reset()
{
    std::lock_guard<std::mutex> guard(lock);
    names.clear();
    // Ids restart at 100, so the first reservation after a reset gets 100 again.
    nextName = 100;
    listeners.clear();
    dispatched.clear();
    pending.clear();
    outstanding.clear();
}

CControlDataService::SListener& CControlDataService::Listener(HostWord object)
{
    // operator[] makes a default listener the first time any setter names an object, so setters
    // may come in any order; the key is copied into the record so GetListeners can report it.
    SListener& listener = listeners[object];
    listener.object = object;
    return listener;
}

bool CControlDataService::Call(const std::string& function, const std::vector<HostWord>& arguments, HostWord* result)
{
    // Missing arguments read as 0, so a short argument list acts like null pointers and zero
    // values.
    auto argument = [&arguments](size_t index) { return index < arguments.size() ? arguments[index] : 0; };
    std::lock_guard<std::mutex> guard(lock);
    *result = 0;
    if (function == "FicDelete")
    {
        // Any object may be deleted; a listener stops receiving.
        HostWord object = argument(0);
        listeners.erase(object);
        // The object's pending tokens go with it; tokens already handed out stay in outstanding
        // until given back.
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [object](const SPending& token) { return token.listener == object; }),
                      pending.end());
        // Answering false lets the engine pass FicDelete on to its other handlers.
        return false;
    }
    // Any FicSDS name that matches no branch below still counts as handled and answers 0.
    if (function.compare(0, 6, "FicSDS") != 0)
    {
        return false;
    }
    if (function == "FicSDSReserveName")
    {
        int32_t parent = static_cast<int32_t>(argument(0));
        const char* text = reinterpret_cast<const char*>(argument(1));
        HostWord* out = reinterpret_cast<HostWord*>(argument(2));
        // A null text reserves the empty name. Names are unique per parent only: Gain under 0 gets
        // 100, Gain again under 0 fails, Gain under 100 gets 101.
        std::string name = text ? text : "";
        bool taken = std::any_of(names.begin(), names.end(),
                                 [&](const SName& held) { return held.parent == parent && held.text == name; });
        // A null out pointer fails before anything is reserved, so no id is used up.
        if (taken || !out)
        {
            *result = kServiceFailure;
            return true;
        }
        names.push_back(SName{nextName, parent, name});
        *out = nextName++;
    }
    else if (function == "FicSDSFreeName")
    {
        int32_t parent = static_cast<int32_t>(argument(0));
        const char* text = reinterpret_cast<const char*>(argument(1));
        auto found = std::find_if(names.begin(), names.end(), [&](const SName& held) {
            // With a null text the first argument is taken as the id of the name to free, not its
            // parent. Only the first match is erased; names reserved under it stay.
            return text ? held.parent == parent && held.text == text : held.id == parent;
        });
        if (found == names.end())
        {
            *result = kServiceFailure;
            return true;
        }
        names.erase(found);
    }
    else if (function == "FicSDSGetNameId")
    {
        int32_t parent = static_cast<int32_t>(argument(0));
        const char* text = reinterpret_cast<const char*>(argument(1));
        int32_t* out = reinterpret_cast<int32_t*>(argument(2));
        std::string name = text ? text : "";
        int32_t id = 0;
        // The empty name under no parent answers kAutomationNameID without ever being reserved.
        if (parent == 0 && name.empty())
        {
            id = kAutomationNameID;
        }
        for (const SName& held : names)
        {
            // Every name is scanned and the last match wins, so a reserved empty name under parent
            // 0 replaces kAutomationNameID in the answer.
            id = held.parent == parent && held.text == name ? held.id : id;
        }
        // An id of 0 means nothing matched; a null out fails even when the name was found.
        if (id == 0 || !out)
        {
            *result = kServiceFailure;
            return true;
        }
        *out = id;
    }
    else if (function == "FicSDSSetListenerName")
    {
        // Setters store the argument as given, unchecked.
        Listener(argument(0)).name = static_cast<int32_t>(argument(1));
    }
    else if (function == "FicSDSSetListenerType")
    {
        Listener(argument(0)).type = static_cast<uint32_t>(argument(1));
    }
    else if (function == "FicSDSSetListenerSubType")
    {
        Listener(argument(0)).subType = static_cast<uint32_t>(argument(1));
    }
    else if (function == "FicSDSSetListenerGoal")
    {
        Listener(argument(0)).goal = argument(1);
    }
    else if (function == "FicSDSSetListenerCriticalFlag")
    {
        Listener(argument(0)).critical = static_cast<int16_t>(argument(1));
    }
    else if (function == "FicSDSSetListenerLatestFlag")
    {
        Listener(argument(0)).latest = static_cast<int16_t>(argument(1));
    }
    else if (function == "FicSDSSetListenerTask")
    {
        Listener(argument(0)).task = argument(1);
    }
    else if (function == "FicSDSSetListenerTaskVal")
    {
        Listener(argument(0)).taskValue = argument(1);
    }
    else if (function == "FicSDSSetListenerProtocol")
    {
        Listener(argument(0)).protocol = static_cast<uint32_t>(argument(1));
    }
    else if (function == "FicSDSSetListenerManufacturer")
    {
        Listener(argument(0)).manufacturer = static_cast<uint32_t>(argument(1));
    }
    else if (function == "FicSDSDispatchToken")
    {
        const uint8_t* token = reinterpret_cast<const uint8_t*>(argument(0));
        if (!token)
        {
            *result = kServiceFailure;
            return true;
        }
        // The token's own size field sets how many bytes are copied, raised to kPayload so the
        // header is always kept and capped at kMaxTokenBytes: a field of 1000 copies 256 bytes and
        // a field of 0 copies kPayload bytes.
        size_t size = HostToken::GetShort(token, HostToken::kSize);
        size = std::min(std::max(size, static_cast<size_t>(HostToken::kPayload)), kMaxTokenBytes);
        dispatched.push_back(SToken{std::vector<uint8_t>(token, token + size)});
    }
    else if (function == "FicSDSGetTokenAndTaskVal")
    {
        // Argument 0 is matched against each listener's task, not its object, and argument 1 is
        // not read; among tokens for listeners with that task, the oldest comes out first.
        HostWord object = argument(0);
        HostWord* outTaskValue = reinterpret_cast<HostWord*>(argument(2));
        HostWord* outToken = reinterpret_cast<HostWord*>(argument(3));
        auto next = std::find_if(pending.begin(), pending.end(), [&](const SPending& token) {
            auto listener = listeners.find(token.listener);
            return listener != listeners.end() && listener->second.task == object;
        });
        // On failure the token word is cleared whenever there is one, so the plug-in is never left
        // holding an earlier token.
        if (next == pending.end() || !outTaskValue || !outToken)
        {
            if (outToken)
            {
                *outToken = 0;
            }
            *result = kServiceFailure;
            return true;
        }
        *outTaskValue = listeners[next->listener].taskValue;
        *outToken = reinterpret_cast<HostWord>(next->bytes.get());
        outstanding[*outToken] = std::move(next->bytes);
        pending.erase(next);
    }
    else if (function == "FicSDSDoneWithToken")
    {
        *result = outstanding.erase(argument(0)) != 0 ? 0 : kServiceFailure;
    }
    // FicSDSDoneWithToken answers failure for an address not outstanding, including one already
    // given back.
    return true;
}

std::vector<CControlDataService::SName> CControlDataService::GetNames() const
{
    std::lock_guard<std::mutex> guard(lock);
    return names;
}

// Answers the first match while FicSDSGetNameId answers the last; they differ only if a name is
// held twice under one parent, which FicSDSReserveName refuses.
int32_t CControlDataService::FindName(int32_t parent, const std::string& text) const
{
    std::lock_guard<std::mutex> guard(lock);
    for (const SName& held : names)
    {
        if (held.parent == parent && held.text == text)
        {
            return held.id;
        }
    }
    return 0;
}

std::vector<CControlDataService::SListener> CControlDataService::GetListeners() const
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<SListener> all;
    // Listeners come out in ascending object order, as the map keeps them.
    for (const auto& listener : listeners)
    {
        all.push_back(listener.second);
    }
    return all;
}

std::vector<CControlDataService::SToken> CControlDataService::GetDispatchedTokens() const
{
    std::lock_guard<std::mutex> guard(lock);
    return dispatched;
}

void CControlDataService::ClearDispatchedTokens()
{
    std::lock_guard<std::mutex> guard(lock);
    dispatched.clear();
}

bool CControlDataService::PostToken(int32_t name, uint32_t type, uint32_t subType, const std::vector<uint8_t>& payload)
{
    std::lock_guard<std::mutex> guard(lock);
    // Only the first listener in object order with that name, type and subtype gets the token.
    for (const auto& listener : listeners)
    {
        if (listener.second.name == name && listener.second.type == type && listener.second.subType == subType)
        {
            // A 300-byte payload makes a 256-byte token carrying 256 − kPayload payload bytes; the
            // header's size field gets the capped size.
            size_t size = std::min(HostToken::kPayload + payload.size(), kMaxTokenBytes);
            SPending token{listener.first, std::make_unique<uint8_t[]>(size)};
            HostToken::WriteHeader(token.bytes.get(), name, type, subType, static_cast<int16_t>(size));
            std::copy(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(size - HostToken::kPayload),
                      token.bytes.get() + HostToken::kPayload);
            pending.push_back(std::move(token));
            return true;
        }
    }
    return false;
}

int CControlDataService::CountPendingTokens() const
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(pending.size());
}

int CControlDataService::CountOutstandingTokens() const
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(outstanding.size());
}

}  // namespace Platform
