/*
 * Reads and writes the host's DSP chip and card records by one of two routes, chosen by a single
 * process-wide flag. With the flag set, each accessor calls the matching Dsi function and passes
 * its code on. With it clear, the accessor works on the record's fields directly and returns 0; a
 * null record reads as empty and a null output is skipped. SelectDSPAccessors sets the flag, and
 * the list walks (IsCardTypePresent, IsTDMSystem, HasDSP321) follow next links by whichever route
 * the flag chooses. The host-command, data-word and host-bit functions always go through the Dsi
 * calls.
 */
#include "HostPluginLibrary/DSPCard/DSPAccessors.h"

#include <cstring>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"

namespace {

// False by default, so until SelectDSPAccessors or SetDSIAccessorFlag runs, every accessor reads
// the records directly.
bool useFunctions = false;
// Used only by DSPWaitHostBit.
const int32_t kWaitTimeout = 1000000000;

// Writes only through a non-null pointer, so every accessor accepts a null output.
template <typename T>
void Store(T* out, T value)
{
    if (out)
    {
        *out = value;
    }
}

SHostDSPShell* ShellOf(void* shell)
{
    return static_cast<SHostDSPShell*>(shell);
}

}  // namespace

bool GetDSIAccessorFlag()
{
    return useFunctions;
}

void SetDSIAccessorFlag(bool functions)
{
    useFunctions = functions;
}

SHostDSPChip* GetDSPList()
{
    void* first = nullptr;
    // Any nonzero code from the driver yields null, which callers treat as an empty list.
    return ::GetDSPList(&first) == 0 ? static_cast<SHostDSPChip*>(first) : nullptr;
}

SHostDSPCard* GetCardList()
{
    void* first = nullptr;
    return ::GetCardList(&first) == 0 ? static_cast<SHostDSPCard*>(first) : nullptr;
}

// When card type 18 is present, the flag is left as it was. Otherwise it is set only if the first
// chip answers DsiGetDSPShell with 0; this function never clears it.
void SelectDSPAccessors()
{
    SHostDSPChip* first = GetDSPList();
    if (IsCardTypePresent(18))
    {
        return;
    }
    void* shell = nullptr;
    if (first && DsiGetDSPShell(first, &shell) == 0)
    {
        useFunctions = true;
    }
}

bool IsCardTypePresent(int32_t cardType)
{
    // A failure to start the driver throws before the card list is read.
    ThrowIfError(InitSADriver());
    SHostDSPCard* card = GetCardList();
    // Type 29 is answered by IsTDMSystem, not by a search of the card list.
    if (cardType == 29)
    {
        return IsTDMSystem();
    }
    while (card)
    {
        int32_t type = card->cardType;
        void* next = card->next;
        if (useFunctions)
        {
            DsiGetCardType(card, &type);
            // next is cleared first, so a failed DsiGetNextCard ends the walk instead of following
            // the record's own link.
            next = nullptr;
            DsiGetNextCard(card, &next);
        }
        if (type == cardType)
        {
            return true;
        }
        card = static_cast<SHostDSPCard*>(next);
    }
    return false;
}

bool IsTDMSystem()
{
    // A chip counts as TDM through DsiIsTDM2 when the flag is set, and otherwise by its card type.
    // A chip with no card record gets type -1 and does not count.
    for (SHostDSPChip* chip = GetDSPList(); chip;)
    {
        if (useFunctions)
        {
            uint8_t tdm = 0;
            if (DsiIsTDM2(chip, &tdm) == 0 && tdm)
            {
                return true;
            }
        }
        else
        {
            int32_t type = chip->card ? chip->card->cardType : -1;
            if (type == 25 || type == 26 || type == 28 || type == 30 || type == 31)
            {
                return true;
            }
        }
        // next starts null, so a failed step ends the loop.
        SHostDSPChip* next = nullptr;
        GetNextDSP(chip, &next);
        chip = next;
    }
    return false;
}

int16_t DSPDoHostCommand(SHostDSPChip* dsp, uint16_t command, int32_t timeout)
{
    return DsiDoHostCommand(dsp, command, timeout);
}

int16_t DSPDoHostCommandOnEmptyPort(SHostDSPChip* dsp, uint16_t command, int32_t timeout)
{
    return DsiDoHostCommandOnEmptyHostPort(dsp, command, timeout);
}

int16_t DSPDoHostCommandWithData(SHostDSPChip* dsp, uint16_t command, int32_t sendFirst, int32_t readCount,
                                 int32_t* readWords, int32_t sendCount, const int32_t* sendWords)
{
    return DsiDoHostCommandWithDataList(dsp, command, sendFirst, readCount, readWords, sendCount, sendWords);
}

int16_t DSPWaitHostBit(SHostDSPChip* dsp, int32_t mask)
{
    // Maps a mask to its host bit by position; for example, mask 8 is the fourth entry, which
    // gives bit 7. The wait is always for the bit to become 1, with kWaitTimeout.
    static const int32_t masks[] = {1, 2, 4, 8, 16, 32};
    static const int32_t bits[] = {2, 1, 0, 7, 8, 9};
    for (int i = 0; i < 6; ++i)
    {
        if (masks[i] == mask)
        {
            return DsiWaitHostBit(dsp, bits[i], 1, kWaitTimeout);
        }
    }
    return -1;
}

int16_t DSPSendLo24(SHostDSPChip* dsp, int32_t word, int32_t timeout)
{
    return DsiSendLo24of32(dsp, word, timeout);
}

int16_t DSPGetLo24(SHostDSPChip* dsp, int32_t* word, int32_t timeout)
{
    return DsiGetLo24ofS32(dsp, word, timeout);
}

int16_t DSPSendLo24Checked(SHostDSPChip* dsp, const int32_t* words, int32_t count, int32_t timeout)
{
    return DsiSendLo24of32Check(dsp, words, count, timeout);
}

int16_t DSPGetLo24Checked(SHostDSPChip* dsp, int32_t* words, int32_t count, int32_t timeout)
{
    return DsiGetLo24ofS32Check(dsp, words, count, timeout);
}

int16_t DSPSetHostBit(SHostDSPChip* dsp, int32_t bit, uint8_t value)
{
    return DsiSetHostBit(dsp, bit, value);
}

int16_t DSPGetHostBit(SHostDSPChip* dsp, int32_t bit, uint8_t* value)
{
    return DsiGetHostBit(dsp, bit, value);
}

// Without the flag the records are read directly; a null record reads as empty.
#define QUARN_DSP_ACCESSOR(call, direct)                                                                               \
    if (useFunctions)                                                                                                  \
    {                                                                                                                  \
        return call;                                                                                                   \
    }                                                                                                                  \
    direct;                                                                                                            \
    return 0

// Without the flag, bit 9 of the chip's flags decides; flags 0x200 give 1, and a null chip gives
// 0.
int16_t IsDSP321(SHostDSPChip* dsp, uint8_t* out)
{
    QUARN_DSP_ACCESSOR(DsiIsDSP321(dsp, out), Store<uint8_t>(out, dsp && (dsp->flags & (1u << 9)) ? 1 : 0));
}

// Without the flag, -1 stands for a missing chip or card record.
int16_t GetCardTypeFromDSP(SHostDSPChip* dsp, int32_t* out)
{
    QUARN_DSP_ACCESSOR(DsiGetCardTypeFromDSP(dsp, out),
                       Store<int32_t>(out, dsp && dsp->card ? dsp->card->cardType : -1));
}

// Without the flag, the driver type comes from the card type: card 20 gives 61056, any of 25, 26,
// 28, 29 or 31 gives 61120, and every type not listed gives -1.
int16_t GetDriverType(SHostDSPChip* dsp, int32_t* out)
{
    if (useFunctions)
    {
        return DsiDSPToDriverType(dsp, out);
    }
    int32_t card = -1;
    // The flag is clear here, so the card type is read from the records, and it stays -1 if there
    // is none.
    GetCardTypeFromDSP(dsp, &card);
    int32_t driver = card == 10 ? 1072 : card == 18 ? 60960 : card == 20 ? 61056 : card == 21 ? 61072 : -1;
    if (card == 25 || card == 26 || card == 28 || card == 29 || card == 31)
    {
        driver = 61120;
    }
    Store(out, driver);
    return 0;
}

// With the flag, the Dsi code is returned and out receives whatever next the driver wrote, or
// null.
int16_t GetNextDSP(SHostDSPChip* dsp, SHostDSPChip** out)
{
    if (useFunctions)
    {
        void* next = nullptr;
        int16_t result = DsiGetNextDSP(dsp, &next);
        Store(out, static_cast<SHostDSPChip*>(next));
        return result;
    }
    Store<SHostDSPChip*>(out, dsp ? dsp->next : nullptr);
    return 0;
}

int16_t GetDSPClient(SHostDSPChip* dsp, HostWord* out)
{
    QUARN_DSP_ACCESSOR(DsiGetDSPClient(dsp, out), Store<HostWord>(out, dsp ? dsp->client : 0));
}

int16_t GetDSPClientValue(SHostDSPChip* dsp, HostWord* out)
{
    QUARN_DSP_ACCESSOR(DsiGetDSPClientVal(dsp, out), Store<HostWord>(out, dsp ? dsp->clientValue : 0));
}

int16_t SetDSPClientValue(SHostDSPChip* dsp, HostWord value)
{
    // Without the flag, a null chip is ignored and 0 is still returned.
    QUARN_DSP_ACCESSOR(DsiSetDSPClientVal(dsp, value), if (dsp) dsp->clientValue = value);
}

int16_t GetDSPShell(SHostDSPChip* dsp, void** out)
{
    QUARN_DSP_ACCESSOR(DsiGetDSPShell(dsp, out), Store<void*>(out, dsp ? dsp->shell : nullptr));
}

int16_t GetDSPCoreType(SHostDSPChip* dsp, int32_t* out)
{
    QUARN_DSP_ACCESSOR(DsiGetDSPCoreType(dsp, out), Store<int32_t>(out, dsp ? dsp->coreType : 0));
}

int16_t GetDSPInfoRecord(SHostDSPChip* dsp, uint8_t* out)
{
    // out must hold sizeof dsp->info bytes; with a null chip or null out nothing is copied.
    QUARN_DSP_ACCESSOR(DsiGetDSPInfoRecord(dsp, out), if (dsp && out) std::memcpy(out, dsp->info, sizeof dsp->info));
}

int16_t CreateDSPShell(void** out)
{
    // Without the flag the shell is allocated with new and DestroyDSPShell deletes it, so a shell
    // must be destroyed under the same flag setting it was created with.
    QUARN_DSP_ACCESSOR(DsiCreateShell(out), Store<void*>(out, new SHostDSPShell()));
}

int16_t DestroyDSPShell(void* shell)
{
    QUARN_DSP_ACCESSOR(DsiDestroyShell(shell), delete ShellOf(shell));
}

int16_t SetShellID(void* shell, HostWord id)
{
    QUARN_DSP_ACCESSOR(DsiSetShellID(shell, id), if (shell) ShellOf(shell)->id = id);
}

int16_t SetShellIsStandard(void* shell, uint8_t isStandard)
{
    QUARN_DSP_ACCESSOR(DsiSetShellIsStandard(shell, isStandard), if (shell) ShellOf(shell)->isStandard = isStandard);
}

int16_t SetShellMaxLocation(void* shell, HostWord location)
{
    QUARN_DSP_ACCESSOR(DsiSetShellMaxLocation(shell, location), if (shell) ShellOf(shell)->maxLocation = location);
}

int16_t SetShellDSPCode(void* shell, void* code)
{
    QUARN_DSP_ACCESSOR(DsiSetShellDSPCode(shell, code), if (shell) ShellOf(shell)->dspCode = code);
}

int16_t SetShellHostCodeHandler(void* shell, void* handler)
{
    QUARN_DSP_ACCESSOR(DsiSetShellHostCodeHandler(shell, handler),
                       if (shell) ShellOf(shell)->hostCodeHandler = handler);
}

// Without the flag: card 26 always counts, card 28 for chips 0 to 2, and card 31 for chips 0 to 3.
// For example, card 28 with chip 3 gives false.
bool IsPresto(SHostDSPChip* dsp)
{
    if (useFunctions)
    {
        uint8_t presto = 0;
        return DsiIsPresto(dsp, &presto) == 0 && presto;
    }
    int32_t card = dsp && dsp->card ? dsp->card->cardType : -1;
    int32_t chip = dsp ? dsp->chipNumber : 0;
    return card == 26 || (card == 28 && chip < 3) || (card == 31 && chip < 4);
}

// A failed look-up counts as not type 21.
bool IsCardType21(SHostDSPChip* dsp)
{
    int32_t card = -1;
    return GetCardTypeFromDSP(dsp, &card) == 0 && card == 21;
}

bool IsCardType18(SHostDSPChip* dsp)
{
    int32_t card = -1;
    return GetCardTypeFromDSP(dsp, &card) == 0 && card == 18;
}

// Walks the chips until one reports DSP321; a failed step or a failed query counts as no.
bool HasDSP321()
{
    for (SHostDSPChip* chip = GetDSPList(); chip;)
    {
        uint8_t is321 = 0;
        if (IsDSP321(chip, &is321) == 0 && is321)
        {
            return true;
        }
        SHostDSPChip* next = nullptr;
        GetNextDSP(chip, &next);
        chip = next;
    }
    return false;
}

void* GetDSPShellPointer(SHostDSPChip* dsp)
{
    // Reads the record field only when the flag is clear and the chip is non-null.
    return useFunctions || !dsp ? nullptr : dsp->shell;
}
