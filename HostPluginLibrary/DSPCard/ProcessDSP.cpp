/*
 * Drives one host DSP chip through an object of its own. AttachDSP reads the chip's info and
 * creates a shell that names DSPHostCodeHandler. LoadDSPCode loads a code resource into that
 * shell, stores this object as the chip's client value and loads the shell onto the chip. Words
 * and host commands travel either through the Dsi functions, when the accessor flag was set at
 * attach, or by polling and writing the chip's mapped register block. CProcessDSP adds a critical
 * section and a numbered message protocol of command, sent words and read replies, and the chip
 * subclasses change the command base, address base and limits. COnyxChipDSP talks through 32-bit
 * registers with tick timeouts instead. The driver calls back through the routine table, whose
 * entries find the object from the chip's client value and turn every exception into a code.
 */
#include "HostPluginLibrary/DSPCard/ProcessDSP.h"

#include <cstring>
#include <initializer_list>
#include <stdexcept>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/DSPCard/DSPAccessors.h"
#include "HostPluginLibrary/EntryPoints/EntryPoints.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Utilities/PascalString.h"
#include "HostPluginLibrary/Processes/ProcessGroup.h"
#include "Platform/Carbon/Carbon.h"

namespace {

// kWaitTimeout is used for single words and commands through the driver, and kBlockTimeout for
// checked block transfers.
const int32_t kWaitTimeout = 1000000000;
const int32_t kBlockTimeout = 2000000000;
// Host-port registers (8-bit, at byte 4n+3).
const int kControlRegister = 0;
const int kCommandRegister = 1;
const int kStatusRegister = 2;
const int kSyncRegister = 3;
// Register n sits in the low byte of its 4-byte slot. For example, data registers 5, 6 and 7 are
// bytes 23, 27 and 31, and they carry the high, middle and low byte of a 24-bit word.
const int kDataRegisters[3] = {5, 6, 7};
// 32-bit host-port registers of the Onyx and Presto chips (words of the block).
const int kOnyxControl = 0;
const int kOnyxCommand = 1;
const int kOnyxStatus = 2;
const int kOnyxData = 3;
// ReceiveWord waits for kStatusReceive, CheckedSend waits for kStatusSend, and
// DoHostCommandWhenReady waits for kStatusReady.
const uint32_t kStatusReceive = 1;
const uint32_t kStatusSend = 2;
const uint32_t kStatusReady = 4;

// Set by SetDSPDispatcherValue and carried in every shell event record.
HostWord dispatcherValue = 0;

// Keeps the low 24 bits and extends bit 23 as the sign. For example, 0xFFFFFF gives 0x7FFFFF minus
// 0x800000, which is -1, and 0x7FFFFF stays 8388607.
int32_t SignExtend24(uint32_t word)
{
    word &= 0xFFFFFFu;
    return static_cast<int32_t>(word ^ 0x800000u) - 0x800000;
}

// A negative count is rejected, and so is a positive count with no buffer; a zero count with a
// null buffer passes.
bool BadWords(int32_t count, const void* words)
{
    return count < 0 || (count > 0 && !words);
}

void DebugMessage(const char* text)
{
    // Builds a length-prefixed string and cuts the text to 255 bytes, because the length must fit
    // in one byte.
    unsigned char pascal[256] = {};
    size_t length = std::min<size_t>(std::strlen(text), 255);
    pascal[0] = static_cast<unsigned char>(length);
    std::memcpy(pascal + 1, text, length);
    DebugStr(pascal);
}

// Closes the bundle's resource map and makes the remembered file current again on every way out.
class CResourceMapScope
{
public:
    // The current file is captured before the map opens. A map number of 0 or less means the open
    // failed, and then nothing is made current or closed.
    explicit CResourceMapScope(CFBundleRef bundle) : bundle(bundle), previous(CurResFile())
    {
        map = CFBundleOpenBundleResourceMap(bundle);
        if (map > 0)
        {
            UseResFile(map);
        }
    }
    ~CResourceMapScope()
    {
        if (map > 0)
        {
            CFBundleCloseBundleResourceMap(bundle, map);
        }
        UseResFile(previous);
    }

private:
    CFBundleRef bundle;
    ResFileRefNum previous;
    int16_t map = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// CDSP

CDSP::CDSP()
{
}

// The shell is destroyed under the current accessor flag.
CDSP::~CDSP()
{
    if (shell)
    {
        DestroyDSPShell(shell);
    }
    if (dspCode)
    {
        DisposeHandle(dspCode);
    }
}

int32_t CDSP::AttachDSP(SHostDSPChip* newChip)
{
    // A null chip only resets the use count and returns 0. A shell from an earlier attach is kept
    // in that case.
    useCount = 0;
    chip = newChip;
    if (!chip)
    {
        return 0;
    }
    // The route is fixed at attach, so this object keeps it even if the process flag changes
    // later.
    dsiAccess = GetDSIAccessorFlag();
    ThrowIfError(GetDSPInfoRecord(chip, info));
    // SetRegisterBlock returns early under Dsi access, leaving registers as they were.
    SetRegisterBlock(dsiAccess ? nullptr : chip->hostPort);
    registerCopy = registers;
    std::memcpy(infoValues, info, sizeof infoValues);
    if (shell)
    {
        // Attached again: the shell of the earlier attach goes.
        DestroyDSPShell(shell);
        shell = nullptr;
    }
    ThrowIfError(CreateDSPShell(&shell));
    // Each setter's code replaces the previous one, so AttachDSP returns the code of
    // SetShellMaxLocation.
    int16_t result = SetShellID(shell, static_cast<HostWord>(FourCharCode("Digi")));
    result = SetShellIsStandard(shell, 1);
    result = SetShellDSPCode(shell, nullptr);
    // The driver looks up the shell routines through this handler; see DSPHostCodeHandler.
    result = SetShellHostCodeHandler(shell, reinterpret_cast<void*>(&DSPHostCodeHandler));
    result = SetShellMaxLocation(shell, 0);
    return result;
}

void CDSP::DetachDSP()
{
    if (!chip)
    {
        return;
    }
    // Clears host bit 10 through the driver, or reads the control register when the registers are
    // mapped.
    if (dsiAccess)
    {
        DSPSetHostBit(chip, 10, 0);
    }
    else if (registers)
    {
        ReadRegister(kControlRegister);
    }
    void* first = nullptr;
    ThrowIfError(GetShellList(&first));
    // Puts the first shell in the list back onto the chip with no owner. Clearing the client value
    // then makes the chip free for FindFreeDSP, and ObjectOf no longer finds this object.
    ThrowIfError(DsiLoadShell(ToHostWord(chip), ToHostWord(first), 0));
    SetDSPClientValue(chip, 0);
}

SHostDSPChip* CDSP::FindFreeDSP()
{
    void* first = nullptr;
    // Driver errors throw here, whereas the public GetDSPList would only return null.
    ThrowIfError(::GetDSPList(&first));
    for (SHostDSPChip* candidate = static_cast<SHostDSPChip*>(first); candidate;)
    {
        HostWord client = 0;
        // client starts at 0, so a chip whose look-up fails also counts as free.
        GetDSPClient(candidate, &client);
        if (client == 0)
        {
            return candidate;
        }
        SHostDSPChip* next = nullptr;
        GetNextDSP(candidate, &next);
        candidate = next;
    }
    return nullptr;
}

void CDSP::LoadDSPCode(CFBundleRef* bundle, int16_t resourceID)
{
    // A null bundle returns silently. The resource map is opened before the chip check, so a
    // detached object still opens and closes it.
    if (!bundle || !*bundle)
    {
        return;
    }
    CResourceMapScope scope(*bundle);
    if (!chip)
    {
        return;
    }
    Handle code = Get1Resource(FourCharCode("SACD"), resourceID);
    // A missing resource throws kHostDSPCardObjectError, and a resource-manager error throws its
    // own code.
    if (!code)
    {
        throw CDAEError(kHostDSPCardObjectError);
    }
    if (ResError() != 0)
    {
        throw CDAEError(ResError());
    }
    // The shell keeps pointing at the code, so the code stays with this object instead of being
    // released with the resource map.
    DetachResource(code);
    if (dspCode)
    {
        DisposeHandle(dspCode);
    }
    dspCode = code;
    // The handle stays locked because the shell holds the raw pointer *dspCode, which must not
    // move.
    HLock(dspCode);
    ThrowIfError(SetShellDSPCode(shell, *dspCode));
    void* current = nullptr;
    GetDSPShell(chip, &current);
    void* first = nullptr;
    ThrowIfError(GetShellList(&first));
    // If the chip runs some other shell, the client is cleared, the chip is reset and the first
    // shell is loaded before this object's shell goes on.
    if (current != first)
    {
        SetDSPClientValue(chip, 0);
        ThrowIfError(ResetDSP(chip));
        ThrowIfError(DsiLoadShell(ToHostWord(chip), ToHostWord(first), 0));
    }
    // The client value is set to this object before the load, so the routine table, which finds
    // objects by client value, reaches this one.
    ThrowIfError(SetDSPClientValue(chip, ToHostWord(this)));
    ThrowIfError(DsiLoadShell(ToHostWord(chip), ToHostWord(shell), ToHostWord(this)));
}

uint8_t CDSP::ReadRegister(int n)
{
    // For example, n = 2 reads byte 11.
    return registers[4 * n + 3];
}

void CDSP::WriteRegister(int n, uint8_t value)
{
    registers[4 * n + 3] = value;
}

void CDSP::WaitForBit(int n, int bit, bool set)
{
    // Gives up quietly after kMaxPolls polls, and callers go on as if the bit had arrived. A sync
    // read runs between polls.
    for (int32_t poll = 0; poll < kMaxPolls; ++poll)
    {
        if (((ReadRegister(n) >> bit) & 1) == (set ? 1 : 0))
        {
            return;
        }
        SyncRead();
    }
}

int32_t CDSP::SyncRead()
{
    if (dsiAccess || !chip)
    {
        return 0;
    }
    // Prefers the card's own sync register and falls back to register 3. Callers in this file
    // ignore the value.
    if (chip->card && chip->card->syncRegister)
    {
        return *chip->card->syncRegister;
    }
    return registers ? ReadRegister(kSyncRegister) : 0;
}

void CDSP::SetRegisterBlock(volatile uint8_t* block)
{
    if (dsiAccess)
    {
        return;
    }
    registers = block;
    // Caches the card-type tests once, each time a block is set.
    int32_t type = GetCardType();
    cardType18 = type == 18;
    cardType18Or19 = type == 18 || type == 19;
    if (registers)
    {
        SyncRead();
        // Clears bit 0 of the control register, with a sync read on each side.
        WriteRegister(kControlRegister, ReadRegister(kControlRegister) & 0xFE);
        SyncRead();
    }
}

// For example, with C321's base of 58, command 3 becomes 61. The direct route waits for bit 7 of
// the command register to clear and then writes 61 | 0x80 = 0xBD. A poll that times out still
// returns 0.
int16_t CDSP::DoHostCommand(int16_t command)
{
    const int32_t value = command + hostCommandBase;
    if (chip && dsiAccess)
    {
        return DSPDoHostCommand(chip, static_cast<uint16_t>(value), kWaitTimeout);
    }
    if (!chip || !registers)
    {
        return kHostNoDSPAttached;
    }
    WaitForBit(kCommandRegister, 7, false);
    WriteRegister(kCommandRegister, static_cast<uint8_t>(value | 0x80));
    return 0;
}

int16_t CDSP::DoHostCommandWhenReady(int16_t command)
{
    if (chip && dsiAccess)
    {
        return DsiDoHostCommandOnEmptyHostPort(chip, static_cast<uint16_t>(command + hostCommandBase), kWaitTimeout);
    }
    if (!chip || !registers)
    {
        return kHostNoDSPAttached;
    }
    // Waits for status bit 2 to be set before sending the command.
    WaitForBit(kStatusRegister, 2, true);
    return DoHostCommand(command);
}

int16_t CDSP::CommandWithData(int16_t command, bool sendFirst, int32_t readCount, int32_t* readWords,
                              int32_t sendCount, const int32_t* sendWords)
{
    // Both buffers are checked before the chip, so bad arguments give kHostNullOutput even when
    // detached.
    if (BadWords(readCount, readWords) || BadWords(sendCount, sendWords))
    {
        return kHostNullOutput;
    }
    if (!chip)
    {
        return kHostNoDSPAttached;
    }
    if (dsiAccess)
    {
        return DSPDoHostCommandWithData(chip, static_cast<uint16_t>(command + hostCommandBase), sendFirst ? 1 : 0,
                                        readCount, readWords, sendCount, sendWords);
    }
    // Order with sendFirst: send, command, receive. Without it: command, send, receive. Each step
    // runs only while the result is still 0.
    int16_t result = sendFirst ? SendWords(sendWords, sendCount) : 0;
    result = result != 0 ? result : DoHostCommand(command);
    if (!sendFirst && result == 0)
    {
        result = SendWords(sendWords, sendCount);
    }
    return result != 0 ? result : ReceiveWords(readWords, readCount);
}

int16_t CDSP::DoHostCommandWithData(int16_t command, int32_t readCount, int32_t* readWords, int32_t sendCount,
                                    const int32_t* sendWords)
{
    return CommandWithData(command, false, readCount, readWords, sendCount, sendWords);
}

int16_t CDSP::DoHostCommandWithDataFirst(int16_t command, int32_t readCount, int32_t* readWords, int32_t sendCount,
                                         const int32_t* sendWords)
{
    return CommandWithData(command, true, readCount, readWords, sendCount, sendWords);
}

int32_t CDSP::ReceiveWord()
{
    if (chip && dsiAccess)
    {
        int32_t word = -1;
        // A failure gives -1, and so does a received word of 0xFFFFFF after sign extension, so -1
        // alone does not prove a failure.
        return DSPGetLo24(chip, &word, kWaitTimeout) == 0 ? word : -1;
    }
    if (!chip || !registers)
    {
        return -1;
    }
    WaitForBit(kStatusRegister, 0, true);
    uint32_t word = 0;
    for (int n : kDataRegisters)
    {
        // Bytes are taken high first; 0x12, 0x34, 0x56 gives 0x123456.
        word = (word << 8) | ReadRegister(n);
    }
    return SignExtend24(word);
}

int16_t CDSP::SendWord(int32_t word)
{
    if (chip && dsiAccess)
    {
        return DSPSendLo24(chip, word, kWaitTimeout);
    }
    if (!chip || !registers)
    {
        return kHostNoDSPAttached;
    }
    // Waits for status bit 1, then writes the high, middle and low byte; 0x123456 is written as
    // 0x12, 0x34, 0x56.
    WaitForBit(kStatusRegister, 1, true);
    WriteRegister(kDataRegisters[0], static_cast<uint8_t>(word >> 16));
    WriteRegister(kDataRegisters[1], static_cast<uint8_t>(word >> 8));
    WriteRegister(kDataRegisters[2], static_cast<uint8_t>(word));
    return 0;
}

int16_t CDSP::SendWords(const int32_t* words, int32_t count)
{
    if (BadWords(count, words))
    {
        return kHostNullOutput;
    }
    if (chip && dsiAccess)
    {
        return DSPSendLo24Checked(chip, words, count, kBlockTimeout);
    }
    // Stops at the first failing word and returns its code; the words before it have already gone
    // out.
    for (int32_t i = 0; i < count; ++i)
    {
        if (int16_t result = SendWord(words[i]))
        {
            return result;
        }
    }
    return 0;
}

int16_t CDSP::ReceiveWords(int32_t* words, int32_t count)
{
    if (BadWords(count, words))
    {
        return kHostNullOutput;
    }
    if (chip && dsiAccess)
    {
        return DSPGetLo24Checked(chip, words, count, kBlockTimeout);
    }
    // A zero count succeeds even with no chip attached.
    if (count > 0 && (!chip || !registers))
    {
        return kHostNoDSPAttached;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // Each word is read on its own; a word that fails is stored as -1 and the call still
        // returns 0.
        words[i] = ReceiveWord();
    }
    return 0;
}

int32_t CDSP::GetCardType()
{
    int32_t type = -1;
    GetCardTypeFromDSP(chip, &type);
    return type;
}

// A shell service needs an attached chip. The shell function gets the chip, not this object, and
// runs inside Locked, which passes its code back.
#define QUARN_SHELL_SERVICE(call)                                                                                      \
    if (!chip)                                                                                                         \
    {                                                                                                                  \
        return kHostNoDSPAttached;                                                                                     \
    }                                                                                                                  \
    return Locked([&] { return call; })

int16_t CDSP::GetXWord(HostWord a, HostWord b) { QUARN_SHELL_SERVICE(SGetXWord(chip, a, b)); }
int16_t CDSP::GetYWord(HostWord a, HostWord b) { QUARN_SHELL_SERVICE(SGetYWord(chip, a, b)); }
int16_t CDSP::GetPWord(HostWord a, HostWord b) { QUARN_SHELL_SERVICE(SGetPWord(chip, a, b)); }
int16_t CDSP::ChangeXBits(HostWord a, HostWord b, HostWord c) { QUARN_SHELL_SERVICE(SChangeXBits(chip, a, b, c)); }
int16_t CDSP::ChangeYBits(HostWord a, HostWord b, HostWord c) { QUARN_SHELL_SERVICE(SChangeYBits(chip, a, b, c)); }
int16_t CDSP::ChangePBits(HostWord a, HostWord b, HostWord c) { QUARN_SHELL_SERVICE(SChangePBits(chip, a, b, c)); }
int16_t CDSP::Execute(int16_t value) { QUARN_SHELL_SERVICE(SExecute(chip, value)); }
int16_t CDSP::SetLeftRightBit(HostWord value) { QUARN_SHELL_SERVICE(SSetLeftRightBit(chip, value)); }
int16_t CDSP::GetControlLatch(HostWord value) { QUARN_SHELL_SERVICE(SGetControlLatch(chip, value)); }
int16_t CDSP::SetControlLatch(HostWord value) { QUARN_SHELL_SERVICE(SSetControlLatch(chip, value)); }
int16_t CDSP::InitShell() { QUARN_SHELL_SERVICE(SInitShell(chip)); }
int16_t CDSP::StartShell() { QUARN_SHELL_SERVICE(SStartShell(chip)); }
int16_t CDSP::PauseShell() { QUARN_SHELL_SERVICE(SPauseShell(chip)); }
int16_t CDSP::ResumeShell() { QUARN_SHELL_SERVICE(SResumeShell(chip)); }
int16_t CDSP::SetInputDelay(HostWord value) { QUARN_SHELL_SERVICE(SSetInputDelay(chip, value)); }
int16_t CDSP::SetOutputDelay(HostWord value) { QUARN_SHELL_SERVICE(SSetOutputDelay(chip, value)); }
int16_t CDSP::UpdateDSPPeripheral() { QUARN_SHELL_SERVICE(SUpdateDSPPeripheral(chip)); }
int16_t CDSP::GetDSPCodeInfo(int16_t selector, HostWord out)
{
    QUARN_SHELL_SERVICE(SGetDSPCodeInfo(chip, selector, out));
}

#undef QUARN_SHELL_SERVICE

// ---------------------------------------------------------------------------------------------
// CProcessDSP

CProcessDSP::CProcessDSP()
{
}

CProcessDSP::~CProcessDSP()
{
    if (criticalSection)
    {
        FicDeleteCriticalSection(criticalSection);
    }
}

// On a successful attach, the lock counters reset. If the host reports critical-section support of
// 0 or less, that value is returned and no section is made. Without a host interface, a section is
// still created.
int32_t CProcessDSP::AttachDSP(SHostDSPChip* newChip)
{
    int32_t result = CDSP::AttachDSP(newChip);
    if (!chip)
    {
        return result;
    }
    lockDepth = 0;
    lockHeld = 0;
    if (IHostPlugInInterface* host = CProcessGroup::GetHostInterface())
    {
        int32_t support = host->GetCriticalSectionSupport();
        if (support <= 0)
        {
            return support;
        }
    }
    if (criticalSection)
    {
        FicDeleteCriticalSection(criticalSection);
        criticalSection = 0;
    }
    FicCreateCriticalSection(&criticalSection);
    // Messages still run without a section, only unserialised.
    return criticalSection ? 0 : kHostCriticalSectionFailed;
}

// Returns 1 only for the outermost entry and 0 for nested ones; for example, Lock then Lock gives
// 1, then 0. Each call enters the section once.
int16_t CProcessDSP::Lock()
{
    if (criticalSection)
    {
        FicEnterCriticalSection(criticalSection);
    }
    ++lockDepth;
    if (lockHeld)
    {
        return 0;
    }
    lockHeld = 1;
    return 1;
}

void CProcessDSP::Unlock()
{
    // Returns early when the depth is 0 or less.
    if (lockDepth <= 0)
    {
        // Leaving a section this object never entered would release someone else's hold.
        return;
    }
    // lockHeld clears only when the depth falls back to 0, so the next Lock reports the outermost
    // entry again.
    if (--lockDepth == 0)
    {
        lockHeld = 0;
    }
    if (criticalSection)
    {
        FicLeaveCriticalSection(criticalSection);
    }
}

int16_t CProcessDSP::InitShell()
{
    // These overrides send the host commands stored by SetShellCommands instead of calling the
    // shell functions.
    return Locked([this] { return DoHostCommand(shellCommands[0]); });
}

int16_t CProcessDSP::StartShell()
{
    return Locked([this] { return DoHostCommand(shellCommands[1]); });
}

int16_t CProcessDSP::GetDSPCodeInfo(int16_t selector, HostWord out)
{
    // The process group answers first. kHostNoGroup means it did not handle the query, and then
    // the shell service is asked.
    if (CProcessGroup* group = GetProcessGroup())
    {
        int32_t answer = group->DSPCardQuery(chip, selector, reinterpret_cast<int16_t*>(out));
        if (answer != kHostNoGroup)
        {
            return static_cast<int16_t>(answer);
        }
    }
    return CDSP::GetDSPCodeInfo(selector, out);
}

int16_t CProcessDSP::Message(const int32_t* words, int32_t count, int32_t readCount, int32_t* readWords)
{
    // The command goes out first, then count words are sent, then readCount replies are read, all
    // inside one Locked call.
    return Locked([&] { return DoHostCommandWithData(messageCommand, readCount, readWords, count, words); });
}

int32_t CProcessDSP::CombineReply(int32_t high, int32_t low)
{
    // Puts the low 8 bits of high on top of the low 24 bits of low; high 0x12 and low 0x345678
    // give 0x12345678.
    return static_cast<int32_t>(((static_cast<uint32_t>(high) & 0xFFu) << 24) | (static_cast<uint32_t>(low) & 0xFFFFFFu));
}

int32_t CProcessDSP::QueryVersion()
{
    const int32_t words[3] = {0, -1, -1};
    int32_t reply = 0;
    // The reply comes from the first message; the code of the second, reply-less message is
    // dropped.
    Message(words, 3, 1, &reply);
    Message(words, 3);
    return reply;
}

int16_t CProcessDSP::ConnectInput(int16_t a, int16_t b, int16_t c, int32_t address)
{
    // Addresses are offset by addressBase; with C321's 0x801800, address 5 is sent as 0x801805.
    const int32_t words[5] = {1, a, b, c, address + addressBase};
    return Message(words, 5);
}

int16_t CProcessDSP::ConnectOutput(int16_t a, int16_t b, int16_t c, int32_t address)
{
    const int32_t words[5] = {2, a, b, c, address + addressBase};
    return Message(words, 5);
}

int16_t CProcessDSP::DisconnectInput(int16_t a, int16_t b, int16_t c)
{
    // Disconnecting connects to a limit instead; with C321, limits[0] = 511 sends 0x8019FF.
    return ConnectInput(a, b, c, limits[0]);
}

int16_t CProcessDSP::DisconnectOutput(int16_t a, int16_t b, int16_t c)
{
    return ConnectOutput(a, b, c, limits[1]);
}

int16_t CProcessDSP::SendMessage3(int16_t a, int16_t b, int16_t c)
{
    const int32_t words[4] = {3, a, b, c};
    return Message(words, 4);
}

int16_t CProcessDSP::SendMessage4(int16_t a, int16_t b, int16_t c)
{
    const int32_t words[4] = {4, a, b, c};
    return Message(words, 4);
}

int16_t CProcessDSP::SendFlagMessage6(int16_t a, int16_t b, bool flag)
{
    // true is sent as all 24 bits set.
    const int32_t words[4] = {6, a, b, flag ? 0xFFFFFF : 0};
    return Message(words, 4);
}

int16_t CProcessDSP::SendFlagMessage7(int16_t a, int16_t b, bool flag)
{
    const int32_t words[4] = {7, a, b, flag ? 0xFFFFFF : 0};
    return Message(words, 4);
}

int16_t CProcessDSP::SetConnectionAddress(int16_t address)
{
    // The address is stored before the message, so it is kept even when the send fails.
    connectionAddress = address;
    const int32_t words[4] = {7, -1, -1, address + addressBase};
    return Message(words, 4);
}

int16_t CProcessDSP::SetConnectionAddresses(int16_t first, int16_t second)
{
    // GetConnectionAddresses returns these requested values, whether or not the message succeeded.
    lastAddresses[0] = first;
    lastAddresses[1] = second;
    const int32_t words[5] = {8, -1, -1, first + addressBase, second + addressBase};
    return Message(words, 5);
}

void CProcessDSP::GetConnectionAddresses(int16_t* first, int16_t* second) const
{
    if (first)
    {
        *first = lastAddresses[0];
    }
    if (second)
    {
        *second = lastAddresses[1];
    }
}

int16_t CProcessDSP::SetStateData(Handle xState, int32_t xCount, Handle yState, int32_t yCount, int32_t c,
                                  int32_t d, int32_t e, int32_t f, int32_t g)
{
    // xState is required even when xCount is 0.
    if (!xState)
    {
        DebugMessage("CProcessDSP::SetStateData anXStateMem == NULL.");
        return kHostDSPStateTooSmall;
    }
    // Handle sizes are in bytes at 4 per word; xCount 10 needs at least 40 bytes.
    if (xCount < 0 || GetHandleSize(xState) < static_cast<Size>(xCount) * 4)
    {
        DebugMessage("CProcessDSP::SetStateData anXStateMem valid, but too small!");
        return kHostDSPStateTooSmall;
    }
    // A yCount of 0 allows a null yState.
    if (yCount < 0 || (yCount > 0 && (!yState || GetHandleSize(yState) < static_cast<Size>(yCount) * 4)))
    {
        return kHostDSPStateTooSmall;
    }
    return Locked([&] {
        // The stream is: a six-word header, the xCount X words, yCount, c, then the Y words. Each
        // part goes out only if everything before it succeeded.
        const int32_t header[6] = {9, f, g, e, xCount, d};
        int16_t result = DoHostCommandWithData(messageCommand, 0, nullptr, 6, header);
        if (result == 0)
        {
            // The handle is locked while its block is read through a raw pointer, so the memory
            // cannot move during the send.
            HLock(xState);
            result = SendWords(reinterpret_cast<const int32_t*>(*xState), xCount);
            HUnlock(xState);
        }
        result = result != 0 ? result : SendWord(yCount);
        result = result != 0 ? result : SendWord(c);
        if (result == 0 && yCount > 0)
        {
            HLock(yState);
            result = SendWords(reinterpret_cast<const int32_t*>(*yState), yCount);
            HUnlock(yState);
        }
        return result;
    });
}

int16_t CProcessDSP::SendLongMessage(int32_t a, int32_t b, int32_t value)
{
    // The message is refused when the reply to message 12 is -1.
    if (QueryMessage12() == -1)
    {
        return kHostDSPMessageRefused;
    }
    const uint32_t bits = static_cast<uint32_t>(value);
    // value is split into its top 8 bits and low 24 bits, the reverse of CombineReply; 0x12345678
    // goes as 0x12 and 0x345678.
    const int32_t words[7] = {11, -1, -1, a, b, static_cast<int32_t>(bits >> 24), static_cast<int32_t>(bits & 0xFFFFFFu)};
    return Message(words, 7);
}

int32_t CProcessDSP::QueryMessage13(int32_t a, int32_t b)
{
    const int32_t words[3] = {13, a, b};
    int32_t reply = 0;
    Message(words, 3, 1, &reply);
    return reply;
}

int32_t CProcessDSP::QueryMessage12()
{
    const int32_t words[3] = {12, -1, -1};
    int32_t reply = 0;
    Message(words, 3, 1, &reply);
    return reply;
}

int16_t CProcessDSP::SendMessage14()
{
    const int32_t words[3] = {14, -1, -1};
    return Message(words, 3);
}

int16_t CProcessDSP::SendMessage15(bool flag)
{
    const int32_t words[4] = {15, -1, -1, flag ? 1 : 0};
    int32_t replies[2] = {};
    // Two reply words are read and dropped.
    return Message(words, 4, 2, replies);
}

int32_t CProcessDSP::QueryLong(bool flag, int32_t a, int32_t b, int32_t* out)
{
    // A b of -1 sends nothing and returns 1 or 0 from the flag.
    if (b == -1)
    {
        return flag ? 1 : 0;
    }
    const int32_t first[3] = {15, a, b};
    int16_t result = Message(first, 3);
    const int32_t second[4] = {15, a, b, flag ? 1 : 0};
    int32_t replies[2] = {};
    // Message 15 goes first without and then with the flag word. Only the second reads replies,
    // and both are combined into out.
    result = result != 0 ? result : Message(second, 4, 2, replies);
    if (result == 0 && out)
    {
        *out = CombineReply(replies[0], replies[1]);
    }
    return result;
}

int32_t CProcessDSP::GetCurrentTimeOfDay()
{
    const int32_t words[3] = {16, -1, -1};
    int32_t replies[2] = {};
    // The message's code is ignored; replies start at 0.
    Message(words, 3, 2, replies);
    // A negative high word is only reported. CombineReply keeps its low 8 bits anyway.
    if (replies[0] < 0)
    {
        DebugMessage("CProcessDSP::GetCurrentTimeOfDay TODHi is negative!;g");
    }
    return CombineReply(replies[0], replies[1]);
}

// Enters and leaves the section once, which waits for any other holder to leave.
void CProcessDSP::TouchLock()
{
    Lock();
    Unlock();
}

void CProcessDSP::SetShellCommands(int16_t initialise, int16_t start)
{
    shellCommands[0] = initialise;
    shellCommands[1] = start;
}

int16_t CProcessDSP::SendWordMessage(int32_t word)
{
    // Returns 1 whatever SendWord answers.
    SendWord(word);
    return 1;
}

int16_t CProcessDSP::ReceiveWordMessage(int32_t* out)
{
    // A failure shows only as a word of -1; the call returns 0.
    int32_t word = ReceiveWord();
    if (out)
    {
        *out = word;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The chip classes

C321ChipDSP::C321ChipDSP()
{
    // C321 uses command base 58 and address base 0x801800, and disconnects to 511 (input) and 510
    // (output).
    hostCommandBase = 58;
    addressBase = 0x801800;
    limits[0] = 511;
    limits[1] = 510;
}

// The host flags always go through the Dsi functions, even when dsiAccess is clear; a failed read
// leaves 0.
int16_t C321ChipDSP::GetHostFlagA()
{
    uint8_t value = 0;
    DSPGetHostBit(chip, 5, &value);
    return value;
}

int16_t C321ChipDSP::GetHostFlagB()
{
    uint8_t value = 0;
    DSPGetHostBit(chip, 7, &value);
    return value;
}

void C321ChipDSP::SetHostFlag()
{
    DSPSetHostBit(chip, 5, 1);
}

void C321ChipDSP::ClearHostFlag()
{
    DSPSetHostBit(chip, 5, 0);
}

COnyxChipDSP::COnyxChipDSP()
{
    addressBase = 0x8001C0;
}

CPrestoChipDSP::CPrestoChipDSP()
{
    // Presto sets ownCommandBase rather than hostCommandBase, so only the DoHostCommand that adds
    // ownCommandBase applies it.
    ownCommandBase = 74;
    addressBase = 0x801800;
    limits[0] = 511;
    limits[1] = 510;
}

// Slot n spans bytes 4n to 4n+3 with the lowest byte first; bytes 0x78, 0x56, 0x34, 0x12 read as
// 0x12345678.
uint32_t COnyxChipDSP::ReadWord(int n)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
    {
        value |= static_cast<uint32_t>(registers[4 * n + i]) << (8 * i);
    }
    return value;
}

void COnyxChipDSP::WriteWord(int n, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        registers[4 * n + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

bool COnyxChipDSP::WaitCommandFree()
{
    // Waits for bit 0 of the command word to clear, or until kTimeoutTicks ticks pass. The
    // unsigned subtraction stays correct when TickCount wraps.
    const uint32_t start = TickCount();
    while (ReadWord(kOnyxCommand) & 1u)
    {
        if (TickCount() - start >= kTimeoutTicks)
        {
            return false;
        }
    }
    return true;
}

int16_t COnyxChipDSP::DoHostCommand(int16_t command)
{
    // The command is doubled and written with bit 0 set, the bit WaitCommandFree waits on; base 74
    // and command 3 give 154, written as 155. If the first wait times out, nothing is written and
    // 0 is still returned.
    const int32_t value = (command + ownCommandBase) * 2;
    if (chip && dsiAccess)
    {
        return DSPDoHostCommand(chip, static_cast<uint16_t>(value), kWaitTimeout);
    }
    if (!chip || !registers)
    {
        return kHostNoDSPAttached;
    }
    if (WaitCommandFree())
    {
        WriteWord(kOnyxCommand, static_cast<uint32_t>(value + 1));
        WaitCommandFree();
    }
    return 0;
}

int16_t COnyxChipDSP::DoHostCommandWhenReady(int16_t command)
{
    if (chip && dsiAccess)
    {
        return DsiDoHostCommandOnEmptyHostPort(chip, static_cast<uint16_t>((command + ownCommandBase) * 2),
                                               kWaitTimeout);
    }
    // A timeout waiting for the ready bit is returned instead of sending.
    if (int16_t result = WaitForStatus(kStatusReady))
    {
        return result;
    }
    return DoHostCommand(command);
}

int16_t COnyxChipDSP::WaitForStatus(uint32_t mask)
{
    if (!chip)
    {
        return kHostNoDSPAttached;
    }
    if (dsiAccess)
    {
        // The Dsi route maps the mask by position: kStatusReady, which is 4, waits on host bit 0.
        return DSPWaitHostBit(chip, static_cast<int32_t>(mask));
    }
    if (!registers)
    {
        return kHostNoDSPAttached;
    }
    const uint32_t start = TickCount();
    while ((ReadWord(kOnyxStatus) & mask) == 0)
    {
        if (TickCount() - start >= kTimeoutTicks)
        {
            return kHostDSPWaitTimedOut;
        }
    }
    return 0;
}

namespace {

// The driver's host bit of a single-bit mask among the allowed ones, else -1.
int32_t HostBitOf(uint32_t mask, std::initializer_list<uint32_t> allowed, int32_t offset)
{
    for (uint32_t candidate : allowed)
    {
        if (candidate == mask)
        {
            int32_t bit = 0;
            // Takes the position of the single set bit; 0x100 gives 8, and the flag mask 0x10 with
            // offset 1 gives 5. A mask not in the list, such as a combined 0x003, gives -1.
            while ((mask >> bit) != 1u)
            {
                ++bit;
            }
            return bit + offset;
        }
    }
    return -1;
}

const std::initializer_list<uint32_t> kStatusMasks = {0x001, 0x002, 0x080, 0x100, 0x200};
const std::initializer_list<uint32_t> kFlagMasks = {0x08, 0x10, 0x20};

}  // namespace

bool COnyxChipDSP::IsStatusSet(uint32_t mask)
{
    // Under Dsi, the host bit number equals the mask's bit position; directly, the status word is
    // tested.
    const int32_t bit = HostBitOf(mask, kStatusMasks, 0);
    if (!chip || bit < 0)
    {
        return false;
    }
    if (dsiAccess)
    {
        uint8_t value = 0;
        return DSPGetHostBit(chip, bit, &value) == 0 && value != 0;
    }
    return registers && (ReadWord(kOnyxStatus) & mask) != 0;
}

int16_t COnyxChipDSP::ChangeFlag(uint32_t mask, bool set)
{
    // An unknown mask is rejected with -1 before the chip is checked.
    const int32_t bit = HostBitOf(mask, kFlagMasks, 1);
    if (bit < 0)
    {
        return -1;
    }
    if (!chip)
    {
        return kHostNoDSPAttached;
    }
    if (dsiAccess)
    {
        return DSPSetHostBit(chip, bit, set ? 1 : 0);
    }
    if (!registers)
    {
        return kHostNoDSPAttached;
    }
    // Changes only the masked bits of the control word and keeps the others.
    const uint32_t control = ReadWord(kOnyxControl);
    WriteWord(kOnyxControl, set ? control | mask : control & ~mask);
    return 0;
}

int16_t COnyxChipDSP::SetFlag(uint32_t mask)
{
    return ChangeFlag(mask, true);
}

int16_t COnyxChipDSP::ClearFlag(uint32_t mask)
{
    return ChangeFlag(mask, false);
}

bool COnyxChipDSP::IsFlagSet(uint32_t mask)
{
    const int32_t bit = HostBitOf(mask, kFlagMasks, 1);
    if (!chip || bit < 0)
    {
        return false;
    }
    if (dsiAccess)
    {
        uint8_t value = 0;
        return DSPGetHostBit(chip, bit, &value) == 0 && value != 0;
    }
    return registers && (ReadWord(kOnyxControl) & mask) != 0;
}

int32_t COnyxChipDSP::ReceiveWord()
{
    if (chip && dsiAccess)
    {
        return CDSP::ReceiveWord();
    }
    // A timeout reads as -1. The data word is cut to 24 bits and sign-extended.
    if (WaitForStatus(kStatusReceive) != 0)
    {
        return -1;
    }
    return SignExtend24(ReadWord(kOnyxData));
}

int16_t COnyxChipDSP::SendWord(int32_t word)
{
    if (chip && dsiAccess)
    {
        return CDSP::SendWord(word);
    }
    // On the direct route, every single word waits for the send status.
    return CheckedSend(word);
}

int16_t COnyxChipDSP::CheckedSend(int32_t word)
{
    if (chip && dsiAccess)
    {
        return DSPSendLo24Checked(chip, &word, 1, kBlockTimeout);
    }
    if (int16_t result = WaitForStatus(kStatusSend))
    {
        return result;
    }
    WriteWord(kOnyxData, static_cast<uint32_t>(word) & 0xFFFFFFu);
    return 0;
}

int16_t COnyxChipDSP::UncheckedSend(int32_t word)
{
    if (chip && dsiAccess)
    {
        return DSPSendLo24(chip, word, kWaitTimeout);
    }
    if (!chip || !registers)
    {
        return kHostNoDSPAttached;
    }
    // Writes without waiting for the send status.
    WriteWord(kOnyxData, static_cast<uint32_t>(word) & 0xFFFFFFu);
    return 0;
}

int16_t COnyxChipDSP::SendWords(const int32_t* words, int32_t count)
{
    if (BadWords(count, words))
    {
        return kHostNullOutput;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // Of each group of six words, only the third waits for the send status, and so does the
        // last word. For count 8, indices 2 and 7 are checked and the other six are written at
        // once.
        const bool checked = (i + 1) % 6 == 3 || i == count - 1;
        if (int16_t result = checked ? CheckedSend(words[i]) : UncheckedSend(words[i]))
        {
            return result;
        }
    }
    return 0;
}

int16_t COnyxChipDSP::ReceiveWords(int32_t* words, int32_t count)
{
    if (BadWords(count, words))
    {
        return kHostNullOutput;
    }
    if (chip && dsiAccess)
    {
        return CDSP::ReceiveWords(words, count);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // A word that times out is stored as -1, and the call still returns 0.
        words[i] = ReceiveWord();
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Creation, the shell's routines and the exports

CProcessDSP* GetNewCProcessDSP(SHostDSPChip* chip)
{
    uint8_t is321 = 0;
    // The checks run in this order, so a type-18 card always gets the plain class. A chip that
    // matches none of them throws.
    if (IsCardType18(chip))
    {
        return new CProcessDSP();
    }
    if (IsCardType21(chip))
    {
        return new COnyxChipDSP();
    }
    if (IsPresto(chip))
    {
        return new CPrestoChipDSP();
    }
    if (IsDSP321(chip, &is321) == 0 && is321)
    {
        return new C321ChipDSP();
    }
    throw std::runtime_error("unrecognized card type in GetNewCProcessDSP()");
}

void SetDSPDispatcherValue(HostWord value)
{
    dispatcherValue = value;
}

int32_t GetChipDriverValue(SHostDSPChip* chip)
{
    int32_t driverType = -1;
    GetDriverType(chip, &driverType);
    int32_t value = 0;
    // The host call gets the driver type and the address of value, which it fills in. A nonzero
    // code throws.
    const HostWord words[2] = {driverType, ToHostWord(&value)};
    ThrowIfError(static_cast<int16_t>(CProcessGroupInterface::CallHostWithWords(15, words, 2)));
    return value;
}

namespace {

// The chip's object (its client value), or null with the look-up's code.
CDSP* ObjectOf(SHostDSPChip* dsp, int16_t* code)
{
    // The client value holds the object pointer stored by LoadDSPCode; 0 gives null.
    HostWord value = 0;
    *code = GetDSPClientValue(dsp, &value);
    return reinterpret_cast<CDSP*>(value);
}

// Runs the routine on the chip's object; no exception reaches the chip's code.
template <typename Routine>
int16_t OnObject(SHostDSPChip* dsp, Routine routine)
{
    try
    {
        int16_t code = 0;
        CDSP* object = ObjectOf(dsp, &code);
        if (!object)
        {
            // With no object, the look-up's own code is returned if it failed, and otherwise
            // kHostNoDSPAttached.
            return code != 0 ? code : static_cast<int16_t>(kHostNoDSPAttached);
        }
        return routine(*object);
    }
    catch (const CDAEError& error)
    {
        // A CDAEError gives its code; anything else gives kHostUnexpectedException.
        return static_cast<int16_t>(error.code);
    }
    catch (...)
    {
        return kHostUnexpectedException;
    }
}

// The same inside the process group's host critical section.
template <typename Routine>
int16_t OnObjectUnderHostLock(SHostDSPChip* dsp, Routine routine)
{
    CProcessGroup* group = GetProcessGroup();
    if (group)
    {
        group->EnterHostLock();
    }
    // OnObject catches every exception, so LeaveHostLock always runs after EnterHostLock.
    int16_t result = OnObject(dsp, routine);
    if (group)
    {
        group->LeaveHostLock();
    }
    return result;
}

HostWord DispatchShellEvent(int32_t kind, SHostDSPChip* dsp)
{
    // dsp and dispatcherValue are passed to Dispatcher in one record.
    SDSPDispatchRecord record = {1, kind, 0, dispatcherValue, ToHostWord(dsp)};
    return Dispatcher(&record);
}

int16_t RoutineGetXWord(SHostDSPChip* d, HostWord a, HostWord b)
{
    // Only the six memory routines run under the group's host lock; the rest call the object
    // directly.
    return OnObjectUnderHostLock(d, [&](CDSP& o) { return o.GetXWord(a, b); });
}
int16_t RoutineGetYWord(SHostDSPChip* d, HostWord a, HostWord b)
{
    return OnObjectUnderHostLock(d, [&](CDSP& o) { return o.GetYWord(a, b); });
}
int16_t RoutineGetPWord(SHostDSPChip* d, HostWord a, HostWord b)
{
    return OnObjectUnderHostLock(d, [&](CDSP& o) { return o.GetPWord(a, b); });
}
int16_t RoutineChangeXBits(SHostDSPChip* d, HostWord a, HostWord b, HostWord c)
{
    return OnObjectUnderHostLock(d, [&](CDSP& o) { return o.ChangeXBits(a, b, c); });
}
int16_t RoutineChangeYBits(SHostDSPChip* d, HostWord a, HostWord b, HostWord c)
{
    return OnObjectUnderHostLock(d, [&](CDSP& o) { return o.ChangeYBits(a, b, c); });
}
int16_t RoutineChangePBits(SHostDSPChip* d, HostWord a, HostWord b, HostWord c)
{
    return OnObjectUnderHostLock(d, [&](CDSP& o) { return o.ChangePBits(a, b, c); });
}
int16_t RoutineExecute(SHostDSPChip* d, int16_t v)
{
    return OnObject(d, [&](CDSP& o) { return o.Execute(v); });
}
int16_t RoutineSetLeftRightBit(SHostDSPChip* d, HostWord v)
{
    return OnObject(d, [&](CDSP& o) { return o.SetLeftRightBit(v); });
}
int16_t RoutineGetControlLatch(SHostDSPChip* d, HostWord v)
{
    return OnObject(d, [&](CDSP& o) { return o.GetControlLatch(v); });
}
int16_t RoutineSetControlLatch(SHostDSPChip* d, HostWord v)
{
    return OnObject(d, [&](CDSP& o) { return o.SetControlLatch(v); });
}
int16_t RoutineInitShell(SHostDSPChip* d)
{
    // A nonzero answer from the event is returned in place of running InitShell.
    if (HostWord answer = DispatchShellEvent(1, d))
    {
        return static_cast<int16_t>(answer);
    }
    return OnObject(d, [](CDSP& o) { return o.InitShell(); });
}
int16_t RoutineStartShell(SHostDSPChip* d)
{
    return OnObject(d, [](CDSP& o) { return o.StartShell(); });
}
int16_t RoutinePauseShell(SHostDSPChip* d)
{
    int16_t result = OnObject(d, [](CDSP& o) { return o.PauseShell(); });
    // The pause event is sent only after the object's pause succeeds.
    return result != 0 ? result : static_cast<int16_t>(DispatchShellEvent(2, d));
}
int16_t RoutineResumeShell(SHostDSPChip* d)
{
    return OnObject(d, [](CDSP& o) { return o.ResumeShell(); });
}
int16_t RoutineSetInputDelay(SHostDSPChip* d, HostWord v)
{
    return OnObject(d, [&](CDSP& o) { return o.SetInputDelay(v); });
}
int16_t RoutineSetOutputDelay(SHostDSPChip* d, HostWord v)
{
    return OnObject(d, [&](CDSP& o) { return o.SetOutputDelay(v); });
}
int16_t RoutineUpdateDSPPeripheral(SHostDSPChip* d)
{
    return OnObject(d, [](CDSP& o) { return o.UpdateDSPPeripheral(); });
}
int16_t RoutineGetDSPCodeInfo(SHostDSPChip* d, int16_t selector, HostWord out)
{
    int16_t result = OnObject(d, [&](CDSP& o) { return o.GetDSPCodeInfo(selector, out); });
    // An unexpected exception is reported as -1 here.
    return result == kHostUnexpectedException ? -1 : result;
}

// The order matches routine numbers 256 to 273, so the index is routine minus 256; 266 gives
// RoutineInitShell.
void* const kShellRoutines[18] = {
    reinterpret_cast<void*>(&RoutineGetXWord),        reinterpret_cast<void*>(&RoutineGetYWord),
    reinterpret_cast<void*>(&RoutineGetPWord),        reinterpret_cast<void*>(&RoutineChangeXBits),
    reinterpret_cast<void*>(&RoutineChangeYBits),     reinterpret_cast<void*>(&RoutineChangePBits),
    reinterpret_cast<void*>(&RoutineExecute),         reinterpret_cast<void*>(&RoutineSetLeftRightBit),
    reinterpret_cast<void*>(&RoutineGetControlLatch), reinterpret_cast<void*>(&RoutineSetControlLatch),
    reinterpret_cast<void*>(&RoutineInitShell),       reinterpret_cast<void*>(&RoutineStartShell),
    reinterpret_cast<void*>(&RoutinePauseShell),      reinterpret_cast<void*>(&RoutineResumeShell),
    reinterpret_cast<void*>(&RoutineSetInputDelay),   reinterpret_cast<void*>(&RoutineSetOutputDelay),
    reinterpret_cast<void*>(&RoutineUpdateDSPPeripheral), reinterpret_cast<void*>(&RoutineGetDSPCodeInfo),
};

typedef HostWord (*DispatcherProc)(const SDSPDispatchRecord* record);

}  // namespace

void* DSPHostCodeHandler(int16_t routine)
{
    // A number outside 256 to 273 gives null.
    if (routine < 256 || routine > 273)
    {
        return nullptr;
    }
    void* function = kShellRoutines[routine - 256];
    CFBundleRef bundle = CProcessGroup::GetBundleRef();
    // If the bundle exports Dispatcher, the routine's address is passed through it; otherwise the
    // table entry is returned directly.
    void* dispatcher = bundle ? CFBundleGetFunctionPointerForName(bundle, CFSTR("Dispatcher")) : nullptr;
    if (!dispatcher)
    {
        return function;
    }
    SDSPDispatchRecord record = {1, 0, routine, ToHostWord(function), 0};
    return reinterpret_cast<void*>(reinterpret_cast<DispatcherProc>(dispatcher)(&record));
}

QUARN_HOST_EXPORT void CDSPDoHostCommand(SHostDSPChip* dsp, int16_t command)
{
    // A null chip is ignored, and the command's code is dropped.
    if (dsp)
    {
        OnObject(dsp, [command](CDSP& o) { return o.DoHostCommand(command); });
    }
}

QUARN_HOST_EXPORT int32_t CDSPGetLoLong(SHostDSPChip* dsp)
{
    // Returns 0 for a null chip, a chip with no object, or any exception, and otherwise the
    // received word.
    if (!dsp)
    {
        return 0;
    }
    try
    {
        int16_t code = 0;
        CDSP* object = ObjectOf(dsp, &code);
        return object ? object->ReceiveWord() : 0;
    }
    catch (...)
    {
        return 0;
    }
}

QUARN_HOST_EXPORT void CDSPSendLoLong(SHostDSPChip* dsp, int32_t word)
{
    if (dsp)
    {
        OnObject(dsp, [word](CDSP& o) { return o.SendWord(word); });
    }
}

QUARN_HOST_EXPORT HostWord Dispatcher(const SDSPDispatchRecord* record)
{
    // A null record, or any kind other than 0, gives 0.
    if (!record || record->kind != 0)
    {
        return 0;
    }
    return record->value;
}
