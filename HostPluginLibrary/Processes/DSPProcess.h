#pragma once

#include <cstdint>

#include "HostPluginLibrary/Processes/ControlTokenService.h"
#include "HostPluginLibrary/Processes/Process.h"
#include "HostPluginLibrary/Utilities/Unknown.h"

class CProcessDSP;
class CDSPProcessType;

// The process interface of the host's object model: what the DSP manager asks of a process.
class IProcess2 : public DOA::IUnknown
{
public:
    virtual CDSPProcessType* GetDSPType() = 0;
    virtual CProcessDSP* GetDSPEntryVirtual() = 0;
    virtual int32_t StopDSP() = 0;
    virtual int32_t GuardedStartDSP(CProcessDSP* entry) = 0;
    virtual int32_t IsDSPStarted() = 0;
    virtual int32_t DSPQueryA() = 0;
    virtual int32_t GuardedTypeQuery(int32_t value) = 0;
    virtual int32_t GuardedCardProperty() = 0;
    virtual void ClearDSPWord() = 0;
    virtual int32_t SetDSPWord(int32_t word) = 0;
    // The chip the process runs on (the DSP value given with its entry).
    virtual HostWord GetDSPValue() = 0;
    virtual int32_t GetDSPWord() = 0;
    virtual int32_t CallHostPrecisionHook() = 0;
};

// {297F5760-2366-11D2-817A-0060089A8916} and {297F5761-2366-11D2-817A-0060089A8916}
constexpr SHostGUID kProcessInterfaceID = DOA::MakeGUID(0x297F5760, 0x2366, 0x11D2, 0x81, 0x7A, 0x00, 0x60, 0x08,
                                                        0x9A, 0x89, 0x16);
constexpr SHostGUID kProcess2InterfaceID = DOA::MakeGUID(0x297F5761, 0x2366, 0x11D2, 0x81, 0x7A, 0x00, 0x60, 0x08,
                                                         0x9A, 0x89, 0x16);

// The process as the host's DSP manager sees it: a reference-counted object with the process
// interface, which can be placed on a DSP chip (its DSP entry), started there and stopped, with its
// audio connections switched on the card; and the process layer that carries the control token
// service. On the native path no entry is given: the effect process replaces the connection
// operations and the process answers full load.
class CDSPProcess : public DOA::CUnknown, public IProcess2, public virtual CProcess, private IControlTokenClient
{
public:
    CDSPProcess();
    ~CDSPProcess() override;

    // Object model: both process interface ids answer the IProcess2 part.
    int32_t NonDelegatingQueryInterface(const SHostGUID& id, void** out) override;
    int32_t QueryInterface(const SHostGUID& id, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    CDSPProcessType* GetDSPType() override { return dspType; }
    void SetDSPType(CDSPProcessType* type) { dspType = type; }
    CProcessDSP* GetDSPEntryVirtual() override { return GetDSPEntry(); }
    // Takes the process off its chip: its connections deactivated when the host switches them.
    int32_t StopDSP() override;
    int32_t GuardedStartDSP(CProcessDSP* entry) override;
    int32_t IsDSPStarted() override { return dspStarted; }
    int32_t DSPQueryA() override { return 0; }
    int32_t GuardedTypeQuery(int32_t value) override;
    int32_t GuardedCardProperty() override;
    void ClearDSPWord() override { dspWord = 0; }
    int32_t SetDSPWord(int32_t word) override;
    HostWord GetDSPValue() override { return dspValue; }
    int32_t GetDSPWord() override { return dspWord; }
    // The host's precision hook (gestalt 'prec'), when it offers one.
    int32_t CallHostPrecisionHook() override;
    virtual int32_t GetDSPLoadPercent() { return 100; }
    double GetDSPLoad() { return GetDSPLoadPercent(); }
    CProcessDSP* GetDSPEntry() const { return dspEntry; }
    // Places the process on the entry's chip and, when the host switches connections, activates its
    // listeners and talkers there; a failure undoes the placement.
    virtual int32_t StartDSP(CProcessDSP* entry);
    // The entry's use count follows: raised for a new entry, lowered for the old one when cleared.
    virtual HostWord SetDSPEntry(HostWord value, CProcessDSP* entry);
    virtual int32_t GetFirstOutputNumber() { return 1; }
    virtual int32_t GetFirstInputNumber() { return 1; }
    void SetNumberOnDSP(int16_t number) { numberOnDSP = number; }
    int16_t GetNumberOnDSP() const { return numberOnDSP; }

    // The conversant walks over the process's inputs (listeners) and outputs (talkers).
    virtual int32_t DeactivateTalkers();
    virtual int32_t DeactivateListeners();
    virtual int32_t ReactivateTalkers();
    virtual int32_t ReactivateListeners();

    // With an entry: the connection messages on its chip.
    int32_t ConnectInput(int32_t port, HostWord connection) override;
    int32_t ConnectOutput(int32_t port, HostWord connection) override;
    int32_t DisconnectInput(int32_t port) override;
    int32_t DisconnectOutput(int32_t port) override;

    // The control token service: joins the group's shared data, then the process set-up.
    void Initialize() override;
    // Gives the entry back (the chip's shell re-initialised when no process uses it any more).
    void Free() override;
    bool IsControlTokenServiceActive() const override { return tokens.IsActive(); }
    int32_t ReserveControlNames(int32_t parent) override;
    int32_t RegisterControlNames() override { return tokens.RegisterControlNames(); }
    int32_t CreateControlListeners() override { return tokens.CreateControlListeners(); }
    int32_t FreeProcessName() override { return tokens.FreeProcessName(); }
    int32_t FreeControlNames() override { return tokens.FreeControlNames(); }
    int32_t DeleteControlListeners() override { return tokens.DeleteControlListeners(); }
    int32_t ServiceControlTokens() override;
    int32_t TouchControl(int32_t control) override { return tokens.TouchControl(control); }
    int32_t ReleaseControl(int32_t control) override { return tokens.ReleaseControl(control); }
    int32_t SendControlValueToken(int32_t control, int32_t value) override;
    int32_t SendSetValueToken(int32_t control, int32_t value) override;
    int32_t GetProcessPointer(void** out) override;
    int32_t GetControlPointer(int32_t control, void** out) override;

    const CControlTokenService& GetTokenService() const { return tokens; }

private:
    int32_t GetTokenControlCount() override { return GetControlCount(); }
    void GetTokenProcessName(char* out) override { GetProcessName(out); }
    void GetTokenControlName(int32_t control, char* out) override;
    int32_t GetTokenControlValue(int32_t control, int32_t* out) override { return GetControlValue(control, out); }
    void UpdateTokenControlView(int32_t control) override { UpdateControlView(control); }
    void SetTokenControlHighlight(int32_t control, uint8_t on, int16_t a, int16_t b, const uint8_t* data) override;
    int32_t HandleOtherToken(const uint8_t* token) override { return HandleToken(const_cast<uint8_t*>(token)); }

    // Clears the placement of StartDSP.
    void ClearPlacement();

    CControlTokenService tokens;
    CProcessDSP* dspEntry = nullptr;
    CDSPProcessType* dspType = nullptr;
    HostWord dspValue = 0;
    int32_t dspWord = 0;
    int16_t numberOnDSP = -1;
    uint8_t dspStarted = 0;
};
