#pragma once

// The control token service of one process: the names the process and its controls hold in the
// host's control data service, three listeners per control through which tokens reach the
// process, the tokens it sends when a value changes or an edit begins or ends, and the idle loop
// that receives tokens. It is active only while the process group holds the service's shared-data
// object; inactive, every operation answers 0 and does nothing.

#include <cstdint>
#include <memory>

#include "Platform/Host/HostABI.h"

// What the service asks of its process. Controls are 1-based indices.
class IControlTokenClient
{
public:
    virtual ~IControlTokenClient() {}

    virtual int32_t GetTokenControlCount() = 0;
    // The process's name (at most 255 characters and a NUL into a 256-byte buffer).
    virtual void GetTokenProcessName(char* out) = 0;
    // The control's name as NUL-terminated text into a 256-byte buffer.
    virtual void GetTokenControlName(int32_t control, char* out) = 0;
    virtual int32_t GetTokenControlValue(int32_t control, int32_t* out) = 0;
    virtual void UpdateTokenControlView(int32_t control) = 0;
    virtual void SetTokenControlHighlight(int32_t control, uint8_t on, int16_t a, int16_t b, const uint8_t* data) = 0;
    // Tokens the service does not handle itself.
    virtual int32_t HandleOtherToken(const uint8_t* token) = 0;
};

// The group's shared-data handles; 0 = not connected.
struct SSharedDataHandles
{
    HostWord server = 0;
    HostWord object = 0;
};

class CControlTokenService
{
public:
    // The value each of a control's listeners carries; a received token brings it back.
    struct STaskValue
    {
        CControlTokenService* service;
        int32_t control;
    };

    explicit CControlTokenService(IControlTokenClient& client);
    ~CControlTokenService();  // releases whatever it still holds

    bool IsActive() const { return shared.object != 0; }
    void SetSharedData(const SSharedDataHandles& handles) { shared = handles; }
    const SSharedDataHandles& GetSharedData() const { return shared; }

    // The process's set-up: the per-control arrays for the control count, then the process name
    // (with the group's count of created processes), the control names and the listeners; a
    // failure is thrown as a CDAEError. Nothing when inactive.
    void Start(int32_t createdProcessCount);
    // The reverse, in reverse order; the arrays are freed.
    void Stop();
    // The per-control arrays, all 0, for indices 0 to count (CDAEError -7053 when they cannot be
    // made), and their release.
    void AllocateArrays(int32_t count);
    void ReleaseArrays();
    bool HasArrays() const { return controlNames != nullptr; }

    int32_t ReserveControlNames(HostWord parent, int32_t createdProcessCount);
    int32_t RegisterControlNames();
    int32_t CreateControlListeners();
    int32_t FreeProcessName();
    int32_t FreeControlNames();
    int32_t DeleteControlListeners();

    // Receives waiting tokens for at most two ticks, then gives the host its idle call.
    void ServiceControlTokens();

    int32_t TouchControl(int32_t control);
    int32_t ReleaseControl(int32_t control);
    // The current-value token ('CURV') and the set-value token ('SETV') for a control; 0 without
    // sending for an index outside the controls.
    int32_t SendCurrentValue(int32_t control, int32_t value);
    int32_t SendSetValue(int32_t control, int32_t value);

    int32_t GetProcessNameID() const { return processName; }
    int32_t GetAutomationNameID() const { return automationName; }
    // The control's name id; 0 for an index outside 0 to the control count.
    int32_t GetControlNameID(int32_t control) const;
    int32_t GetTouchCount(int32_t control) const;

    // The process behind a task value the host handed back: null unless the value is one of a
    // live service's own task values.
    static IControlTokenClient* FindTaskTarget(HostWord taskValue, int32_t* outControl);

private:
    bool IsControl(int32_t control) const { return control >= 1 && control <= controlCount; }
    int32_t SendValueToken(uint32_t type, int32_t control, int32_t value);
    int32_t CreateListener(HostWord type, uint32_t tokenType, uint32_t subType, int32_t control, HostWord* out);
    void HandleReceived(const uint8_t* token, HostWord taskValue);

    IControlTokenClient& client;
    SSharedDataHandles shared;
    int32_t processName = 0;
    int32_t automationName = 0;
    int32_t controlCount = 0;
    std::unique_ptr<int32_t[]> controlNames;
    std::unique_ptr<HostWord[]> currentValueListeners;
    std::unique_ptr<HostWord[]> getValueListeners;
    std::unique_ptr<HostWord[]> highlightListeners;
    std::unique_ptr<int32_t[]> touchCounts;
    std::unique_ptr<STaskValue[]> taskValues;
};
