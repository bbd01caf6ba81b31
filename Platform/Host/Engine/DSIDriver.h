#pragma once

// The stand-in engine's DSP-card driver: the cards, chips and shells a test installs, the words
// each chip will answer, its host bits, and the traffic every chip received (commands, words sent
// and read, shell loads, shell services), in order. The engine hands it every DSI call.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Host/HostABI.h"

namespace Platform {

// One call that reached a chip: the function, its scalar arguments after the chip, and the data
// words that went to the chip or came back from it.
struct SChipTraffic
{
    const SHostDSPChip* chip = nullptr;
    std::string function;
    std::vector<HostWord> arguments;
    std::vector<int32_t> sent;
    std::vector<int32_t> received;
};

class CHostDSIDriver
{
public:
    static CHostDSIDriver& Get();

    // Forgets the lists, queued words, host bits and traffic; destroys the shells it created.
    void Reset();

    // What GetCardList, GetDSPList and GetShellList answer (null: nothing).
    void SetCards(SHostDSPCard* first);
    void SetChips(SHostDSPChip* first);
    void SetShells(void* first);

    // Words the chip answers to reads, in order; a read of an empty queue answers 0.
    void QueueWords(const SHostDSPChip* chip, const std::vector<int32_t>& words);
    uint8_t GetHostBit(const SHostDSPChip* chip, int32_t bit) const;
    void SetHostBit(const SHostDSPChip* chip, int32_t bit, uint8_t value);

    std::vector<SChipTraffic> GetTraffic() const;
    // Only the traffic of one function.
    std::vector<SChipTraffic> GetTraffic(const char* function) const;
    void ClearTraffic();
    // Shells made by DsiCreateShell and not yet destroyed.
    int CountShells() const;

    // Called by the engine for every framework call: true when the call is the driver's, with its
    // answer.
    bool Call(const std::string& function, const std::vector<HostWord>& arguments, HostWord* result);

private:
    CHostDSIDriver() = default;

    int32_t NextWord(const SHostDSPChip* chip);
    void Record(const std::string& function, const std::vector<HostWord>& arguments, size_t scalarCount,
                std::vector<int32_t> sent = {}, std::vector<int32_t> received = {});

    mutable std::mutex lock;
    SHostDSPCard* cards = nullptr;
    SHostDSPChip* chips = nullptr;
    void* shells = nullptr;
    std::map<const SHostDSPChip*, std::deque<int32_t>> queued;
    std::map<std::pair<const SHostDSPChip*, int32_t>, uint8_t> hostBits;
    std::map<void*, std::unique_ptr<SHostDSPShell>> ownShells;
    std::vector<SChipTraffic> traffic;
};

}  // namespace Platform
