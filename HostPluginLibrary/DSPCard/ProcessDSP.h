#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/Host/HostABI.h"

// The host-side representative of one DSP chip on a card: it attaches to a chip the card driver
// reports, installs a code shell on it, loads the plug-in's DSP code from the bundle's resources,
// exchanges host commands and 24-bit data words with it and answers the shell's calls back to the
// host. Chip traffic goes through the driver's functions when the DSI-accessor flag is set, else
// straight to the chip's host-port registers with bounded waits. Results are 16-bit host codes.
//
// Without a chip, reads answer -1 and commands, sends and messages answer -7201 (nothing reached a
// chip, so nothing is reported as done).
class CDSP
{
public:
    CDSP();
    CDSP(const CDSP&) = delete;
    CDSP& operator=(const CDSP&) = delete;
    // Destroys the shell.
    virtual ~CDSP();

    virtual int32_t AttachDSP(SHostDSPChip* chip);
    // Hands the chip back to the driver's first shell; a driver failure is thrown as a CDAEError.
    virtual void DetachDSP();
    virtual int16_t Lock() { return 0; }
    virtual void Unlock() {}
    virtual void Idle() {}
    // The first chip of the driver's list without a client, or null (a list failure is thrown).
    virtual SHostDSPChip* FindFreeDSP();
    // Installs the 'SACD' resource of that id as the shell's code and loads the shell on the chip;
    // failures are thrown as CDAEError (-7061 for a missing resource).
    virtual void LoadDSPCode(CFBundleRef* bundle, int16_t resourceID);

    virtual int16_t DoHostCommand(int16_t command);
    virtual int16_t DoHostCommandWhenReady(int16_t command);
    // The command, then sendCount words from sendWords, then readCount words into readWords;
    // WithDataFirst sends the words before the command. Negative counts and null arrays for a
    // positive count answer -9013 and reach no chip.
    virtual int16_t DoHostCommandWithData(int16_t command, int32_t readCount, int32_t* readWords, int32_t sendCount,
                                          const int32_t* sendWords);
    virtual int16_t DoHostCommandWithDataFirst(int16_t command, int32_t readCount, int32_t* readWords,
                                               int32_t sendCount, const int32_t* sendWords);
    // One signed 24-bit word; -1 without a chip.
    virtual int32_t ReceiveWord();
    virtual int16_t SendWord(int32_t word);
    virtual int16_t SendWords(const int32_t* words, int32_t count);
    virtual int16_t ReceiveWords(int32_t* words, int32_t count);
    virtual int32_t GetCardType();
    virtual int32_t GetKind() { return 2; }
    virtual SHostDSPChip* GetChip() const { return chip; }
    // Does not attach.
    virtual void SetChip(SHostDSPChip* newChip) { chip = newChip; }
    virtual void* GetShell() const { return shell; }
    virtual int32_t GetAttachedValue() const { return attachedValue; }
    virtual void SetAttachedValue(int32_t value) { attachedValue = value; }

    // The shell services, each under the lock.
    virtual int16_t GetXWord(HostWord a, HostWord b);
    virtual int16_t GetYWord(HostWord a, HostWord b);
    virtual int16_t GetPWord(HostWord a, HostWord b);
    virtual int16_t ChangeXBits(HostWord a, HostWord b, HostWord c);
    virtual int16_t ChangeYBits(HostWord a, HostWord b, HostWord c);
    virtual int16_t ChangePBits(HostWord a, HostWord b, HostWord c);
    virtual int16_t Execute(int16_t value);
    virtual int16_t SetLeftRightBit(HostWord value);
    virtual int16_t GetControlLatch(HostWord value);
    virtual int16_t SetControlLatch(HostWord value);
    virtual int16_t InitShell();
    virtual int16_t StartShell();
    virtual int16_t PauseShell();
    virtual int16_t ResumeShell();
    virtual int16_t SetInputDelay(HostWord value);
    virtual int16_t SetOutputDelay(HostWord value);
    virtual int16_t UpdateDSPPeripheral();
    virtual int16_t GetDSPCodeInfo(int16_t selector, HostWord out);

    virtual volatile uint8_t* GetRegisterBlock() const { return registerCopy; }
    virtual int32_t GetInfoValueA() const { return infoValues[0]; }
    virtual int32_t GetInfoValueB() const { return infoValues[1]; }
    // One read of the sync register between register accesses; 0 through the driver.
    virtual int32_t SyncRead();
    virtual void SetRegisterBlock(volatile uint8_t* block);

    void IncrementUseCount() { ++useCount; }
    void DecrementUseCount() { --useCount; }
    int16_t GetUseCount() const { return useCount; }
    bool IsCardType18() const { return cardType18 != 0; }
    bool IsCardType18Or19() const { return cardType18Or19 != 0; }

    // How many times a host-port wait polls before it goes on regardless.
    static const int32_t kMaxPolls = 1000000;

protected:
    // Runs the call between Lock and Unlock.
    template <typename Call>
    int16_t Locked(Call call)
    {
        Lock();
        int16_t result = call();
        Unlock();
        return result;
    }
    int16_t CommandWithData(int16_t command, bool sendFirst, int32_t readCount, int32_t* readWords, int32_t sendCount,
                            const int32_t* sendWords);
    // The 8-bit register n of the host port (at byte 4n+3).
    uint8_t ReadRegister(int n);
    void WriteRegister(int n, uint8_t value);
    // Polls until the register's bit is as wanted (a sync read between polls).
    void WaitForBit(int n, int bit, bool set);

    volatile uint8_t* registers = nullptr;
    uint8_t info[78] = {};
    volatile uint8_t* registerCopy = nullptr;
    int32_t infoValues[3] = {};
    SHostDSPChip* chip = nullptr;
    void* shell = nullptr;
    int16_t useCount = 0;
    uint8_t cardType18 = 0;
    uint8_t cardType18Or19 = 0;
    int32_t attachedValue = 0;
    bool dsiAccess = false;
    int16_t hostCommandBase = 18;
    // The code resource the shell was given, kept while the shell may load it again.
    Handle dspCode = nullptr;
};

// The DSP object of the library's DSP processes: the message protocol through which they
// configure the code on the chip, every message under the object's host critical section.
class CProcessDSP : public CDSP
{
public:
    CProcessDSP();
    ~CProcessDSP() override;

    // The base attach, then the host's critical-section support and the object's own section (its
    // handle is answered).
    int32_t AttachDSP(SHostDSPChip* chip) override;
    // Enters the section: 1 when this call took it first, else 0.
    int16_t Lock() override;
    // Leaves what Lock entered; an Unlock without a Lock does nothing.
    void Unlock() override;
    int16_t InitShell() override;
    int16_t StartShell() override;
    // The process group's answer first (DSPCardQuery), the shell's when there is no group or it
    // has no answer.
    int16_t GetDSPCodeInfo(int16_t selector, HostWord out) override;

    // Messages.
    virtual int32_t QueryVersion();
    virtual int16_t ConnectInput(int16_t a, int16_t b, int16_t c, int32_t address);
    virtual int16_t ConnectOutput(int16_t a, int16_t b, int16_t c, int32_t address);
    virtual int16_t DisconnectInput(int16_t a, int16_t b, int16_t c);
    virtual int16_t DisconnectOutput(int16_t a, int16_t b, int16_t c);
    virtual int16_t SendMessage3(int16_t a, int16_t b, int16_t c);
    virtual int16_t SendMessage4(int16_t a, int16_t b, int16_t c);
    virtual int16_t SendFlagMessage6(int16_t a, int16_t b, bool flag);
    virtual int16_t SendFlagMessage7(int16_t a, int16_t b, bool flag);
    virtual int16_t SetConnectionAddress(int16_t address);
    virtual int16_t SetConnectionAddresses(int16_t first, int16_t second);
    virtual void GetConnectionAddresses(int16_t* first, int16_t* second) const;
    // X state words (xCount of them, from the handle) and Y state words, after the header
    // 9, f, g, e, xCount, d. A null or too small X handle, or a Y handle too small for its count,
    // answers -108 without sending anything.
    virtual int16_t SetStateData(Handle xState, int32_t xCount, Handle yState, int32_t yCount, int32_t c, int32_t d,
                                 int32_t e, int32_t f, int32_t g);
    // Refused with -7433 while message 12 answers -1.
    virtual int16_t SendLongMessage(int32_t a, int32_t b, int32_t value);
    virtual int32_t QueryMessage13(int32_t a, int32_t b);
    virtual int32_t QueryMessage12();
    virtual int16_t SendMessage14();
    virtual int16_t SendMessage15(bool flag);
    virtual int32_t QueryLong(bool flag, int32_t a, int32_t b, int32_t* out);
    virtual int32_t GetCurrentTimeOfDay();
    virtual void TouchLock();
    virtual int32_t GetAddressBase() const { return addressBase; }
    virtual void SetMessageCommand(int16_t command) { messageCommand = command; }
    virtual void SetShellCommands(int16_t initialise, int16_t start);
    virtual int16_t SendWordMessage(int32_t word);
    virtual int16_t ReceiveWordMessage(int32_t* out);

    int32_t GetLockDepth() const { return lockDepth; }
    HostWord GetCriticalSection() const { return criticalSection; }

protected:
    // One message: the words under the message command, between Lock and Unlock.
    int16_t Message(const int32_t* words, int32_t count, int32_t readCount = 0, int32_t* readWords = nullptr);
    // A long from two reply words: the low byte of the first as its top byte, the low 24 bits of
    // the second below it.
    static int32_t CombineReply(int32_t high, int32_t low);

    int16_t lastAddresses[2] = {-1, -1};
    int16_t connectionAddress = 0;
    int32_t addressBase = 0xFFC0;
    int32_t limits[2] = {63, 63};
    int16_t messageCommand = 13;
    int16_t shellCommands[2] = {0, 1};
    HostWord criticalSection = 0;
    int32_t lockDepth = 0;
    uint8_t lockHeld = 0;
};

// The base of the chip classes: one extra long and the host flags.
class CGenericDSP : public CProcessDSP
{
public:
    virtual void SetExtraLong(int32_t value) { extraLong = value; }
    virtual int32_t GetExtraLong() const { return extraLong; }
    virtual int16_t GetHostFlagA() { return 0; }
    virtual int16_t GetHostFlagB() { return 0; }
    virtual void SetHostFlag() {}
    virtual void ClearHostFlag() {}

private:
    int32_t extraLong = 0;
};

// DSP321 chips: the host flags are the driver's host bits 5 and 7.
class C321ChipDSP : public CGenericDSP
{
public:
    C321ChipDSP();
    int16_t GetHostFlagA() override;
    int16_t GetHostFlagB() override;
    void SetHostFlag() override;
    void ClearHostFlag() override;
};

// Chips with 32-bit host-port registers (without the driver: control, command, status and data
// at words 0 to 3 of the block). Waits give up after 30 ticks.
class COnyxChipDSP : public CGenericDSP
{
public:
    COnyxChipDSP();

    int16_t DoHostCommand(int16_t command) override;
    int16_t DoHostCommandWhenReady(int16_t command) override;
    int32_t ReceiveWord() override;
    int16_t SendWord(int32_t word) override;
    // Every sixth word from the third, and the last, with the checked send.
    int16_t SendWords(const int32_t* words, int32_t count) override;
    int16_t ReceiveWords(int32_t* words, int32_t count) override;
    int16_t SetLeftRightBit(HostWord) override { return 0; }
    void SetRegisterBlock(volatile uint8_t* block) override { registers = block; }

    // Waits until a status bit of the mask is set: -7218 after 30 ticks, -7201 without a chip.
    virtual int16_t WaitForStatus(uint32_t mask);
    // The status bits 0x001, 0x002, 0x080, 0x100 and 0x200 (the driver's host bits 0, 1, 7, 8, 9);
    // false for any other mask or without a chip.
    virtual bool IsStatusSet(uint32_t mask);
    // The host flags 0x08, 0x10 and 0x20 (the driver's host bits 4, 5, 6; without the driver, bits
    // of the control register); other masks answer -1 and change nothing.
    virtual int16_t SetFlag(uint32_t mask);
    virtual int16_t ClearFlag(uint32_t mask);
    virtual bool IsFlagSet(uint32_t mask);

    static const uint32_t kTimeoutTicks = 30;

protected:
    int16_t CheckedSend(int32_t word);
    int16_t UncheckedSend(int32_t word);
    uint32_t ReadWord(int n);
    void WriteWord(int n, uint32_t value);
    // Polls the command register until its bit 0 is clear; false after 30 ticks.
    bool WaitCommandFree();
    int16_t ChangeFlag(uint32_t mask, bool set);

    int16_t ownCommandBase = 58;
};

class CPrestoChipDSP : public COnyxChipDSP
{
public:
    CPrestoChipDSP();
};

// The DSP object the chip's card needs (owned by the caller); a card of no known type throws a
// std::runtime_error "unrecognized card type in GetNewCProcessDSP()".
CProcessDSP* GetNewCProcessDSP(SHostDSPChip* chip);

// The shell's host-code handler: the routine for numbers 256 to 273, null for any other.
void* DSPHostCodeHandler(int16_t routine);

// The value a process-wide setting passes to Dispatcher from the shell routines 266 and 268.
void SetDSPDispatcherValue(HostWord value);

// The chip's driver value, asked of the host through its callback (selector 15); a host failure
// is thrown as a CDAEError.
int32_t GetChipDriverValue(SHostDSPChip* chip);

// The record Dispatcher reads: a long, the kind at byte 4, a 16-bit number at byte 8 and the word
// at byte 10 (a routine, widened to a machine word), then the chip the shell routines 266 and 268
// ask about.
#pragma pack(push, 2)
struct SDSPDispatchRecord
{
    int32_t selector;
    int32_t kind;
    int16_t number;
    HostWord value;
    HostWord dsp;
};
#pragma pack(pop)
static_assert(offsetof(SDSPDispatchRecord, value) == 10, "the word at byte 10");

// Reached by name by the DSP-side code and the host.
QUARN_HOST_EXPORT void CDSPDoHostCommand(SHostDSPChip* dsp, int16_t command);
QUARN_HOST_EXPORT int32_t CDSPGetLoLong(SHostDSPChip* dsp);
QUARN_HOST_EXPORT void CDSPSendLoLong(SHostDSPChip* dsp, int32_t word);
// The word at byte 10 of a record of kind 0; 0 for a null record or any other kind.
QUARN_HOST_EXPORT HostWord Dispatcher(const SDSPDispatchRecord* record);
