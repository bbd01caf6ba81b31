#pragma once

// The stand-in engine's control data service: names reserved by processes and their controls,
// listeners that carry a task value back with every token, the tokens the plug-in dispatched, and
// tokens that a test posts for the plug-in to receive at idle time. The engine hands it every
// FicSDS call and every FicDelete.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Host/HostABI.h"

namespace Platform {

class CControlDataService
{
public:
    // The id FicSDSGetNameId answers for the empty name under no parent: the automation listener.
    static constexpr int32_t kAutomationNameID = 1;
    // What the service answers for a name that is taken or unknown, and when no token waits.
    static constexpr int32_t kServiceFailure = -1;

    struct SName
    {
        int32_t id;
        int32_t parent;
        std::string text;
    };

    struct SListener
    {
        HostWord object = 0;
        int32_t name = 0;
        uint32_t type = 0;
        uint32_t subType = 0;
        HostWord goal = 0;
        int16_t critical = 0;
        int16_t latest = 0;
        HostWord task = 0;
        HostWord taskValue = 0;
        uint32_t protocol = 0;
        uint32_t manufacturer = 0;
    };

    // One token as it went through the service: its bytes, as many as its size field says.
    struct SToken
    {
        std::vector<uint8_t> bytes;
        int32_t Destination() const { return Long(0); }
        uint32_t Type() const { return static_cast<uint32_t>(Long(4)); }
        uint32_t SubType() const { return static_cast<uint32_t>(Long(8)); }
        int32_t Size() const;
        int32_t Long(size_t offset) const;
        int16_t Short(size_t offset) const;
    };

    static CControlDataService& Get();

    void Reset();

    // True when the call belongs to the service; *result is then its answer.
    bool Call(const std::string& function, const std::vector<HostWord>& arguments, HostWord* result);

    // What tests look at.
    std::vector<SName> GetNames() const;
    // The id of a reserved name under a parent (0 for the top level); 0 when there is none.
    int32_t FindName(int32_t parent, const std::string& text) const;
    std::vector<SListener> GetListeners() const;
    std::vector<SToken> GetDispatchedTokens() const;
    void ClearDispatchedTokens();
    // Queues a token for the listener of that name, type and subtype, with the payload from byte
    // 38 on; false when no such listener exists.
    bool PostToken(int32_t name, uint32_t type, uint32_t subType, const std::vector<uint8_t>& payload = {});
    int CountPendingTokens() const;
    // Tokens handed to the plug-in and not yet given back with FicSDSDoneWithToken.
    int CountOutstandingTokens() const;

private:
    CControlDataService() = default;

    SListener& Listener(HostWord object);

    mutable std::mutex lock;
    std::vector<SName> names;
    int32_t nextName = 100;
    std::map<HostWord, SListener> listeners;
    std::vector<SToken> dispatched;
    struct SPending
    {
        HostWord listener;
        std::unique_ptr<uint8_t[]> bytes;
    };
    std::deque<SPending> pending;
    std::map<HostWord, std::unique_ptr<uint8_t[]>> outstanding;
};

}  // namespace Platform
