/*
 * Answers and records the DSI calls the engine forwards. Tests install card, chip and shell lists
 * that stay theirs, queue the words each chip will answer, and preset host bits; Call first checks
 * the record-only table, then handles functions that move data words, set or read host bits,
 * create and fill shells, or read fields from the installed chip and card records. Reads take a
 * chip's queued words front first and answer 0 once the queue is empty. Shells from DsiCreateShell
 * are owned here until DsiDestroyShell or Reset. One mutex guards everything, and NextWord and
 * Record run only under it, from Call.
 */
#include "Platform/Host/Engine/DSIDriver.h"

#include <cstring>

namespace Platform {
namespace {

// The answer for a negative count, a missing buffer, or a shell address the driver did not create.
const HostWord kDriverFailure = -1;

SHostDSPChip* ChipOf(HostWord word)
{
    return reinterpret_cast<SHostDSPChip*>(word);
}

template <typename T>
void Store(HostWord address, T value)
{
    // Null out addresses are skipped, so callers may pass 0 for any answer they do not want.
    if (address)
    {
        *reinterpret_cast<T*>(address) = value;
    }
}

// The chip functions the driver only records, with the number of scalar arguments after the chip.
const std::map<std::string, size_t>& RecordedOnly()
{
    // Names here get only a traffic entry and answer 0; the number says how many arguments after
    // the chip the entry keeps, so SChangeXBits keeps arguments 1 to 3.
    static const std::map<std::string, size_t> functions = {
        {"ResetDSP", 0},         {"SGetXWord", 2},       {"SGetYWord", 2},        {"SGetPWord", 2},
        {"SChangeXBits", 3},     {"SChangeYBits", 3},    {"SChangePBits", 3},     {"SExecute", 1},
        {"SSetLeftRightBit", 1}, {"SGetControlLatch", 1}, {"SSetControlLatch", 1}, {"SInitShell", 0},
        {"SStartShell", 0},      {"SPauseShell", 0},     {"SResumeShell", 0},     {"SSetInputDelay", 1},
        {"SSetOutputDelay", 1},  {"SUpdateDSPPeripheral", 0}, {"SGetDSPCodeInfo", 2},
        {"DsiDoHostCommand", 2}, {"DsiDoHostCommandOnEmptyHostPort", 2}, {"DsiWaitHostBit", 3},
    };
    return functions;
}

}  // namespace

CHostDSIDriver& CHostDSIDriver::Get()
{
    // Created on first use and never destroyed.
    static CHostDSIDriver* driver = new CHostDSIDriver();
    return *driver;
}

void CHostDSIDriver::Reset()
{
    std::lock_guard<std::mutex> guard(lock);
    // Only the list heads are forgotten; the card and chip records belong to the test and are not
    // freed. Clearing ownShells destroys every shell DsiCreateShell made.
    cards = nullptr;
    chips = nullptr;
    shells = nullptr;
    queued.clear();
    hostBits.clear();
    ownShells.clear();
    traffic.clear();
}

void CHostDSIDriver::SetCards(SHostDSPCard* first)
{
    std::lock_guard<std::mutex> guard(lock);
    cards = first;
}

void CHostDSIDriver::SetChips(SHostDSPChip* first)
{
    std::lock_guard<std::mutex> guard(lock);
    chips = first;
}

void CHostDSIDriver::SetShells(void* first)
{
    std::lock_guard<std::mutex> guard(lock);
    shells = first;
}

void CHostDSIDriver::QueueWords(const SHostDSPChip* chip, const std::vector<int32_t>& words)
{
    std::lock_guard<std::mutex> guard(lock);
    // Appends, so queueing twice keeps both batches in order.
    queued[chip].insert(queued[chip].end(), words.begin(), words.end());
}

uint8_t CHostDSIDriver::GetHostBit(const SHostDSPChip* chip, int32_t bit) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = hostBits.find({chip, bit});
    // A bit never set reads 0.
    return found == hostBits.end() ? 0 : found->second;
}

void CHostDSIDriver::SetHostBit(const SHostDSPChip* chip, int32_t bit, uint8_t value)
{
    std::lock_guard<std::mutex> guard(lock);
    // The same table DsiSetHostBit writes and DsiGetHostBit reads, so a test can preset what the
    // plug-in will read.
    hostBits[{chip, bit}] = value;
}

std::vector<SChipTraffic> CHostDSIDriver::GetTraffic() const
{
    std::lock_guard<std::mutex> guard(lock);
    return traffic;
}

std::vector<SChipTraffic> CHostDSIDriver::GetTraffic(const char* function) const
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<SChipTraffic> matching;
    for (const SChipTraffic& entry : traffic)
    {
        // Exact name match, kept in call order.
        if (entry.function == function)
        {
            matching.push_back(entry);
        }
    }
    return matching;
}

void CHostDSIDriver::ClearTraffic()
{
    std::lock_guard<std::mutex> guard(lock);
    traffic.clear();
}

int CHostDSIDriver::CountShells() const
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(ownShells.size());
}

// Takes no lock itself: only Call uses it, with the lock already held. An unseen chip gets an
// empty queue entry.
int32_t CHostDSIDriver::NextWord(const SHostDSPChip* chip)
{
    std::deque<int32_t>& words = queued[chip];
    if (words.empty())
    {
        return 0;
    }
    int32_t word = words.front();
    words.pop_front();
    return word;
}

void CHostDSIDriver::Record(const std::string& function, const std::vector<HostWord>& arguments, size_t scalarCount,
                            std::vector<int32_t> sent, std::vector<int32_t> received)
{
    SChipTraffic entry;
    // Argument 0 is taken as the chip. Scalars stop at the call's own length: with a count of 3
    // and two arguments, only argument 1 is kept.
    entry.chip = arguments.empty() ? nullptr : ChipOf(arguments[0]);
    entry.function = function;
    for (size_t i = 1; i <= scalarCount && i < arguments.size(); ++i)
    {
        entry.arguments.push_back(arguments[i]);
    }
    entry.sent = std::move(sent);
    entry.received = std::move(received);
    traffic.push_back(std::move(entry));
}

bool CHostDSIDriver::Call(const std::string& function, const std::vector<HostWord>& arguments, HostWord* result)
{
    std::lock_guard<std::mutex> guard(lock);
    *result = 0;
    // The table is checked first, so its names never reach the handlers below.
    auto recorded = RecordedOnly().find(function);
    if (recorded != RecordedOnly().end())
    {
        Record(function, arguments, recorded->second);
        return true;
    }
    // Missing arguments read as 0.
    auto argument = [&arguments](size_t index) { return index < arguments.size() ? arguments[index] : 0; };
    // Argument 0 is read as a chip for every branch, though the list and card branches use it as
    // something else.
    SHostDSPChip* chip = ChipOf(argument(0));
    if (function == "GetCardList" || function == "GetDSPList" || function == "GetShellList")
    {
        // Here argument 0 is the out address for the list head.
        void* first = function == "GetCardList" ? static_cast<void*>(cards)
                      : function == "GetDSPList" ? static_cast<void*>(chips)
                                                 : shells;
        Store<void*>(argument(0), first);
        return true;
    }
    if (function == "DsiLoadShell")
    {
        if (chip)
        {
            // Written into the test's chip record, so later DsiGetDSPShell and DsiGetDSPClient
            // answer these values.
            chip->shell = reinterpret_cast<void*>(argument(1));
            chip->client = argument(2);
        }
        Record(function, arguments, 2);
        return true;
    }
    if (function == "DsiSendLo24of32")
    {
        // One word, recorded as sent, with no scalar arguments kept.
        Record(function, arguments, 0, {static_cast<int32_t>(argument(1))});
        return true;
    }
    if (function == "DsiGetLo24ofS32")
    {
        // Takes one queued word, 0 when none is left, and records it as received.
        int32_t word = NextWord(chip);
        Store<int32_t>(argument(1), word);
        Record(function, arguments, 0, {}, {word});
        return true;
    }
    if (function == "DsiSendLo24of32Check" || function == "DsiGetLo24ofS32Check")
    {
        // The arguments are chip, word buffer and count. A negative count, or a null buffer with a
        // positive count, fails before anything is read or recorded; a count of 0 with a null
        // buffer records an empty entry.
        const int32_t count = static_cast<int32_t>(argument(2));
        int32_t* words = reinterpret_cast<int32_t*>(argument(1));
        if (count < 0 || (count > 0 && !words))
        {
            *result = kDriverFailure;
            return true;
        }
        std::vector<int32_t> data;
        for (int32_t i = 0; i < count; ++i)
        {
            if (function == "DsiGetLo24ofS32Check")
            {
                // Reads fill the caller's buffer from the queue: a count of 3 with only 5 queued
                // gives 5, 0, 0.
                words[i] = NextWord(chip);
            }
            data.push_back(words[i]);
        }
        bool sending = function == "DsiSendLo24of32Check";
        // The direction decides whether the words go into sent or received.
        Record(function, arguments, 0, sending ? data : std::vector<int32_t>{},
               sending ? std::vector<int32_t>{} : data);
        return true;
    }
    if (function == "DsiDoHostCommandWithDataList")
    {
        // (chip, command, send-first flag, read count, read words, send count, send words)
        const int32_t readCount = static_cast<int32_t>(argument(3));
        const int32_t sendCount = static_cast<int32_t>(argument(5));
        int32_t* readWords = reinterpret_cast<int32_t*>(argument(4));
        const int32_t* sendWords = reinterpret_cast<const int32_t*>(argument(6));
        // Bad counts or buffers fail before any word is read or recorded.
        if (readCount < 0 || sendCount < 0 || (readCount > 0 && !readWords) || (sendCount > 0 && !sendWords))
        {
            *result = kDriverFailure;
            return true;
        }
        // The send words are recorded whatever the send-first flag says; the flag is kept only as
        // the second recorded scalar.
        std::vector<int32_t> sent(sendWords, sendWords + sendCount);
        std::vector<int32_t> received;
        for (int32_t i = 0; i < readCount; ++i)
        {
            readWords[i] = NextWord(chip);
            received.push_back(readWords[i]);
        }
        Record(function, arguments, 2, std::move(sent), std::move(received));
        return true;
    }
    if (function == "DsiSetHostBit")
    {
        // Stored per chip and bit, where GetHostBit also sees it.
        hostBits[{chip, static_cast<int32_t>(argument(1))}] = static_cast<uint8_t>(argument(2));
        Record(function, arguments, 2);
        return true;
    }
    if (function == "DsiGetHostBit")
    {
        auto found = hostBits.find({chip, static_cast<int32_t>(argument(1))});
        // A bit never set reads 0; the entry keeps the bit number and the value read.
        uint8_t value = found == hostBits.end() ? 0 : found->second;
        Store<uint8_t>(argument(2), value);
        Record(function, arguments, 1, {}, {value});
        return true;
    }
    if (function == "DsiCreateShell")
    {
        // The shell is zeroed, owned by ownShells under its own address, and that address is
        // written to argument 0; a null argument still makes a shell that CountShells counts.
        auto shell = std::make_unique<SHostDSPShell>();
        std::memset(shell.get(), 0, sizeof(SHostDSPShell));
        Store<void*>(argument(0), shell.get());
        ownShells[shell.get()] = std::move(shell);
        return true;
    }
    // The prefix takes every DsiSetShell function. An address not in ownShells fails; a DsiSetSh
    // name not listed below answers 0 and changes nothing. None of these are recorded.
    if (function.compare(0, 8, "DsiSetSh") == 0 || function == "DsiDestroyShell")
    {
        auto found = ownShells.find(reinterpret_cast<void*>(argument(0)));
        if (found == ownShells.end())
        {
            *result = kDriverFailure;
            return true;
        }
        SHostDSPShell& shell = *found->second;
        if (function == "DsiDestroyShell")
        {
            // Erasing frees the shell; the reference above is not used afterwards.
            ownShells.erase(found);
        }
        else if (function == "DsiSetShellID")
        {
            shell.id = argument(1);
        }
        else if (function == "DsiSetShellIsStandard")
        {
            shell.isStandard = static_cast<uint8_t>(argument(1));
        }
        else if (function == "DsiSetShellMaxLocation")
        {
            shell.maxLocation = argument(1);
        }
        else if (function == "DsiSetShellDSPCode")
        {
            shell.dspCode = reinterpret_cast<void*>(argument(1));
        }
        else if (function == "DsiSetShellHostCodeHandler")
        {
            shell.hostCodeHandler = reinterpret_cast<void*>(argument(1));
        }
        return true;
    }
    // Records read through the driver.
    if (function == "DsiIsDSP321" || function == "DsiIsPresto")
    {
        // Bit 9 of the chip's flags answers DsiIsDSP321 and bit 10 answers DsiIsPresto: flags of
        // 0x200 answer 1 to the first and 0 to the second. A null chip answers 0.
        uint32_t bit = function == "DsiIsDSP321" ? 9 : 10;
        Store<uint8_t>(argument(1), chip && (chip->flags & (1u << bit)) ? 1 : 0);
        return true;
    }
    if (function == "DsiGetCardTypeFromDSP")
    {
        // -1 when there is no chip or the chip has no card.
        Store<int32_t>(argument(1), chip && chip->card ? chip->card->cardType : -1);
        return true;
    }
    if (function == "DsiGetNextDSP")
    {
        Store<void*>(argument(1), chip ? chip->next : nullptr);
        return true;
    }
    if (function == "DsiGetNextCard" || function == "DsiGetCardType")
    {
        // In these two functions argument 0 is a card record, not a chip.
        SHostDSPCard* card = reinterpret_cast<SHostDSPCard*>(argument(0));
        if (function == "DsiGetNextCard")
        {
            Store<void*>(argument(1), card ? card->next : nullptr);
        }
        else
        {
            Store<int32_t>(argument(1), card ? card->cardType : -1);
        }
        return true;
    }
    if (function == "DsiGetDSPClient" || function == "DsiGetDSPClientVal")
    {
        // A null chip answers 0 for both.
        Store<HostWord>(argument(1), !chip ? 0 : function == "DsiGetDSPClient" ? chip->client : chip->clientValue);
        return true;
    }
    if (function == "DsiSetDSPClientVal")
    {
        if (chip)
        {
            // Only the client value is set here; the client itself comes from DsiLoadShell.
            chip->clientValue = argument(1);
        }
        return true;
    }
    if (function == "DsiGetDSPShell")
    {
        Store<void*>(argument(1), chip ? chip->shell : nullptr);
        return true;
    }
    if (function == "DsiGetDSPCoreType")
    {
        Store<int32_t>(argument(1), chip ? chip->coreType : 0);
        return true;
    }
    if (function == "DsiGetDSPInfoRecord")
    {
        if (chip && argument(1))
        {
            // The whole info field is copied, so the out buffer must be at least that large.
            std::memcpy(reinterpret_cast<void*>(argument(1)), chip->info, sizeof chip->info);
        }
        return true;
    }
    // False lets the engine go on to its own handlers.
    return false;
}

}  // namespace Platform
