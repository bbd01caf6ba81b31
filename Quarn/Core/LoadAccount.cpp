#include "Quarn/Core/LoadAccount.h"

#include <atomic>

#include "Quarn/Core/ThreadClock.h"

namespace Quarn {
namespace Core {

namespace {

const char* const kKindNames[] = {
    "elements, replays and collection items included",
    "bytes of text through variables, templates and definitions",
    "bytes of formulas (each its length and 512 bytes more)",
    "bytes of decoded images",
    "bytes of font files",
    "font faces",
    "pixels of 3D views",
    "points of 3D views",
    "samples drawn (weighed by their formulas' length)",
    "bytes read from files, each included file as often as it is read",
    "bytes of histories over time (slots at their full length, copies as they are recorded)",
    "glyphs measured to size texts",
    "bytes of bitmaps kept by widgets and drawers",
    "microseconds of the loading thread's CPU time",
    "bytes of memory (the load's kinds together, each weighed by what it costs)",
};

// Bytes of memory per unit of each kind, and what a kind costs once when any of it is in use.
// Measured on the Release editor (the benchmark's fresh-process rows of one kind each): the peak
// resident memory of opening and drawing a skin that takes one kind to its limit, above the
// same editor opening a skin of one TEXT, over the units the skin took; fixed costs from two
// sizes of the same kind. Each rounded up a little.
const size_t kMemoryWeights[] = {
    4096,   // an element: 1998 TEXTs, 7.6 MB
    5,      // a byte of text made out of other text: 1 MB of text in 8 TEXTs, 4.8 MB
    80,     // a byte of formula (each its length and 512 more): 56 of the longest, 19.5 MB
    1,      // a decoded image byte: 48 MB of images, 47.7 MB
    1,      // a byte of a font file: 16 MB of fonts, 15.5 MB
    16384,  // a font face: 64 faces of 1.5 MB of collections, 2.4 MB
    28,     // a 3D view pixel: 64 x 64, 256 x 256 and 724 x 724 views, 53.3 to 65.6 MB
    300,    // a 3D view point: 256 and 16,384 points of a surface, 16.6 and 21.3 MB
    12,     // a sample drawn: a 1000 x 1000 colour map, 1M samples, 11.2 MB
    0,      // a byte read: read through one buffer used again, it costs time, not memory kept
    1,      // a history byte: 64 of the longest value histories, 32 MB, 32.1 MB
    0,      // a glyph measured: it costs time, not memory kept
    1,      // a bitmap byte: its pixels, made when it is charged
    0,      // the load's time
    0,      // the sum itself
};
const size_t kMemoryFixed[] = {
    0, 0, 0, 0, 0, 0,
    size_t(53) << 20,  // 3D views: the renderer's context and the first view's buffers
    size_t(17) << 20,  // 3D points: the first object the renderer draws
    0, 0, 0, 0, 0, 0, 0,
};
// Every kind has its name and weights: a kind added without them would read past the tables.
static_assert(sizeof(kKindNames) / sizeof(kKindNames[0]) == CLoadAccount::eKindCount, "a name for each kind");
static_assert(sizeof(kMemoryWeights) / sizeof(kMemoryWeights[0]) == CLoadAccount::eKindCount, "a weight for each kind");
static_assert(sizeof(kMemoryFixed) / sizeof(kMemoryFixed[0]) == CLoadAccount::eKindCount, "a fixed cost for each kind");

std::atomic<size_t> loadTime{CLoadAccount::kDefaultLoadTime};

}  // namespace

size_t CLoadAccount::GetLoadTime() { return loadTime.load(std::memory_order_relaxed); }

void CLoadAccount::SetLoadTime(size_t microseconds)
{
    loadTime.store(microseconds != 0 ? microseconds : kDefaultLoadTime, std::memory_order_relaxed);
}

size_t CLoadAccount::GetMemoryWeight(EKind kind)
{
    return kind >= 0 && kind < eKindCount ? kMemoryWeights[kind] : 0;
}

size_t CLoadAccount::GetMemoryFixed(EKind kind)
{
    return kind >= 0 && kind < eKindCount ? kMemoryFixed[kind] : 0;
}

const char* CLoadAccount::GetKindName(EKind kind)
{
    return kind >= 0 && kind < eKindCount ? kKindNames[kind] : "";
}

CLoadAccount::CLoadAccount()
{
    // Every kind counts toward the memory sum through its own budget, so whoever takes a kind
    // (the bare text budget included) takes from the sum too; time is no memory, and a spent
    // sum does not stop the clock's reading.
    for (int kind = 0; kind < eKindCount; ++kind)
    {
        budgets[kind].Reset(kind == eLoadTime ? GetLoadTime() : kDefaultLimits[kind]);
        if (kind != eMemory && kind != eLoadTime)
            budgets[kind].SetSum(&budgets[eMemory], kMemoryWeights[kind], kMemoryFixed[kind]);
    }
    StartClock();
}

void CLoadAccount::StartClock()
{
    clockRunning = true;
    clockRead = GetThreadCPUMicroseconds();
    takesUntilClock = kTakesPerClockReading;
}

void CLoadAccount::StopClock()
{
    ReadClock();
    clockRunning = false;
}

bool CLoadAccount::ReadClock()
{
    takesUntilClock = kTakesPerClockReading;
    if (!clockRunning)
        return !budgets[eLoadTime].IsExhausted();
    const uint64_t now = GetThreadCPUMicroseconds();
    const uint64_t elapsed = now > clockRead ? now - clockRead : 0;
    clockRead = now;
    if (budgets[eLoadTime].Take(size_t(elapsed)))
        return true;
    if (spentKind == eKindCount)
        spentKind = eLoadTime;
    return false;
}

CLoadAccount::EKind CLoadAccount::GetSpentKind() const
{
    if (spentKind != eKindCount)
        return spentKind;
    // A kind refused for the sum is exhausted too; the sum is the reason.
    if (budgets[eMemory].IsExhausted())
        return eMemory;
    for (int kind = 0; kind < eKindCount; ++kind)
    {
        if (budgets[kind].IsExhausted())
            return EKind(kind);
    }
    return eKindCount;
}

void CLoadAccount::Give(const CAmounts& cost)
{
    // The sum is given back through each kind's budget.
    for (int kind = 0; kind < eKindCount; ++kind)
    {
        if (kind != eMemory)
            budgets[kind].Give(cost.amounts[kind]);
    }
}

CLoadAccount::CAmounts CLoadAccount::GetUsedAmounts() const
{
    CAmounts used;
    for (int kind = 0; kind < eKindCount; ++kind)
        used.amounts[kind] = budgets[kind].GetUsed();
    return used;
}

void CLoadAccount::BeginItem()
{
    items.push_back(CFrame{GetUsedAmounts(), CAmounts()});
}

CLoadAccount::CAmounts CLoadAccount::EndItem()
{
    CAmounts cost;
    if (items.empty())
        return cost;
    const CFrame frame = items.back();
    items.pop_back();
    const CAmounts used = GetUsedAmounts();
    CAmounts taken;
    for (int kind = 0; kind < eKindCount; ++kind)
    {
        // A spent budget reads as all used; what an item gave back meanwhile reads as less.
        taken.amounts[kind] = used.amounts[kind] > frame.start.amounts[kind]
                                  ? used.amounts[kind] - frame.start.amounts[kind]
                                  : 0;
        cost.amounts[kind] = taken.amounts[kind] > frame.excluded.amounts[kind]
                                 ? taken.amounts[kind] - frame.excluded.amounts[kind]
                                 : 0;
    }
    // A history gives back its own charge when it goes, whatever it took after the item was
    // built (a history resized later); the item must not give it back a second time.
    cost.amounts[eHistoryBytes] = 0;
    // Time taken is not given back with the item that took it.
    cost.amounts[eLoadTime] = 0;
    if (!items.empty())
    {
        for (int kind = 0; kind < eKindCount; ++kind)
            items.back().excluded.amounts[kind] += taken.amounts[kind];
    }
    return cost;
}

CLoadAccount::CItemCost::CItemCost(CLoadAccount* account) : account(account), open(account != nullptr)
{
    if (open)
        account->BeginItem();
}

CLoadAccount::CItemCost::~CItemCost()
{
    if (open)
        account->EndItem();
}

CLoadAccount::CAmounts CLoadAccount::CItemCost::End()
{
    if (!open)
        return CAmounts();
    open = false;
    return account->EndItem();
}

}  // namespace Core
}  // namespace Quarn
