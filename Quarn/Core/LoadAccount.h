#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Quarn/Core/Budget.h"

namespace Quarn {
namespace Core {

// Everything one load makes (a skin, a model file), whatever makes it, taken from one account:
// the elements of its files and of their replays, the text made out of other text, its formulas,
// decoded image bytes, font bytes and faces, 3D views' pixels and points, the samples its widgets
// evaluate, the histories it records over time; and the memory all of these cost together,
// since each limit alone fits in an editor's memory but not all of them at once. A limit that
// each collection item, image or font got afresh would multiply; every file the load includes,
// every collection item it makes (then or later) and every definition it expands takes from the
// same account instead. Once any kind is spent, the account is spent: the
// load is refused with one message naming that kind.
//
// An account is shared (std::shared_ptr) by the load and the collections that may grow after it;
// like the model it feeds, it is used by one thread at a time.
class CLoadAccount
{
public:
    enum EKind
    {
        eElements,     // elements dispatched, those of files and of replays alike
        eText,         // bytes of text made out of other text
        eFormulas,     // formula bytes, each formula weighing its length and a fixed amount more
        eImageBytes,   // decoded image bytes
        eFontBytes,    // bytes of font files read
        eFontFaces,    // font faces made
        eViewPixels,   // pixels of 3D views' buffers
        eViewPoints,   // points 3D views hold (vertices of their curves and surfaces)
        eDrawSamples,  // samples the widgets evaluate to draw once, weighed by formula length
        eBytesRead,    // bytes the reader takes from files: an included file each time it is read
        eHistoryBytes, // bytes of histories over time: slots at their full length, copies as recorded
        eMeasuredGlyphs,  // glyphs measured to size texts to their content
        eBitmapBytes,  // bytes of the bitmaps widgets and drawers keep (caches, translucent pictures)
        eLoadTime,        // microseconds of the loading thread's CPU time (GetThreadCPUMicroseconds)
        eMemory,       // the memory the other kinds cost together, each weighed by what it costs
        eKindCount
    };

    // Bytes one load may read from its files, each read counted (an included file as often as it
    // is read): four times the largest file a skin may have, 1600 times what the factory skin reads.
    // Reading and parsing them as whitespace takes well under a tenth of a second in a Release
    // build, however they are spread over files (990 includes of a 4 MB file took 95 s before).
    static constexpr size_t kDefaultBytesRead = size_t(16) << 20;
    // The CPU time a load may take, in microseconds of its thread at a Release build's speed:
    // a second, where the factory skin's whole load, parse and first frame, takes 10 to 40 ms.
    // The other kinds bound what the load makes by estimates of their cost; this one bounds what
    // it costs.
    static constexpr size_t kDefaultLoadTime = 1000000;
    // The clock is read every this many takes: a load takes a few thousand times (an element,
    // a block read, a text measured, an image...), each a few microseconds of work at least, so
    // the reading costs next to nothing.
    static constexpr unsigned kTakesPerClockReading = 16;

    // The limits a new account starts with, each far above what the factory skin makes and
    // together well inside the memory an editor may take beyond it; the skin engine's README
    // lists them with the factory skin's own figures.
    static constexpr size_t kDefaultLimits[eKindCount] = {
        2000,                 // elements: the factory skin has about 350
        size_t(1) << 20,      // text: the factory skin makes about 11 KB a pass
        size_t(256) << 10,    // formulas: 64 of the longest or 500 short ones
        size_t(48) << 20,     // decoded image bytes: the factory skin's about 1.2 MB; three of the
                              // largest images (16 MB each)
        size_t(16) << 20,     // font bytes: the factory skin loads none; two of the largest files (8 MB)
        64,                   // font faces: two of the largest collections (32 faces)
        size_t(1) << 20,      // 3D views' pixels: 1024 x 1024; the factory skin has none
        size_t(32) << 10,     // 3D views' points: a 181 x 181 surface; the factory skin has none
        size_t(1) << 20,      // samples drawn: the factory skin draws 2,240 (one curve of 560 pixels)
        kDefaultBytesRead,    // bytes read: the factory skin reads about 10 KB a pass
        size_t(32) << 20,     // history bytes: 64 value histories of the longest; the factory skin has none
        size_t(1) << 20,      // glyphs measured: about 0.15 s of measuring; the factory skin
                              // measures 679 in 99 texts
        size_t(64) << 20,     // bitmaps kept: two window-sized caches of the largest window
                              // (4096 x 2048); the factory skin keeps none
        kDefaultLoadTime,     // the load's time: a second
        size_t(128) << 20,    // memory, the kinds weighed by GetMemoryWeight: each limit alone fits,
                              // every one at once does not
    };
    // The time accounts made from now on may take (eLoadTime): kDefaultLoadTime unless a test
    // set another (0 restores the default), as a machine that many times slower would see it.
    static size_t GetLoadTime();
    static void SetLoadTime(size_t microseconds);
    // What a kind counts, for the message that refuses a load ("bytes of decoded images").
    static const char* GetKindName(EKind kind);
    // What one unit of a kind costs in memory (bytes, as measured on the editor), and what the
    // kind costs once when any of it is in use, whatever its size; the sum is the kind eMemory.
    static size_t GetMemoryWeight(EKind kind);
    static size_t GetMemoryFixed(EKind kind);

    CLoadAccount();

    void SetLimit(EKind kind, size_t amount) { budgets[kind].Reset(amount); }
    size_t GetLimit(EKind kind) const { return budgets[kind].GetLimit(); }
    size_t GetUsed(EKind kind) const { return budgets[kind].GetUsed(); }

    // False when amount does not fit in what is left of kind; the account is then spent. Every
    // kTakesPerClockReading takes the load's clock is read too: a load past its time spends the
    // account (its kind eLoadTime) while the take itself goes through, so that whoever checks the
    // account next refuses the load, naming the time.
    bool Take(EKind kind, size_t amount)
    {
        if (--takesUntilClock == 0)
            ReadClock();
        if (budgets[kind].Take(amount))
            return true;
        if (spentKind == eKindCount)
            spentKind = budgets[eMemory].IsExhausted() ? eMemory : kind;
        return false;
    }
    // Whether amount of kind fits now, without taking it: for work weighed whole before it starts.
    bool Fits(EKind kind, size_t amount) const { return !IsSpent() && budgets[kind].Fits(amount); }
    void Give(EKind kind, size_t amount) { budgets[kind].Give(amount); }
    bool IsSpent() const { return GetSpentKind() != eKindCount; }
    // The kind that ran out first (or any that ran out through its bare budget); eKindCount
    // while none has.
    EKind GetSpentKind() const;
    // For code that takes a bare budget (text substitution); running it out spends the account.
    CBudget& GetBudget(EKind kind) { return budgets[kind]; }

    // The load's clock: it runs from the account's creation, on the thread that made it, until
    // stopped; started again, it adds to the time taken so far. Stopping reads it a last time.
    // Whatever is made for the load after it ended (collection items, drawers sized later) is
    // bounded by the other kinds only.
    void StartClock();
    void StopClock();
    // Takes the time run since the last reading; false when the load passed its time (the
    // account is then spent).
    bool ReadClock();

    // An amount of each kind: what a collection item cost, given back when the item goes, so that
    // a collection shrunk and grown again is not charged twice.
    struct CAmounts
    {
        size_t amounts[eKindCount] = {};
    };
    void Give(const CAmounts& cost);

    // Measures what one collection item takes while it is built, the items of its nested
    // collections excluded (each of those measures and gives back its own), and its histories
    // too (each gives back its own charge when it goes).
    class CItemCost
    {
    public:
        explicit CItemCost(CLoadAccount* account);
        // Ends the measure if End was not called (the build was left by an exception).
        ~CItemCost();
        CItemCost(const CItemCost&) = delete;
        CItemCost& operator=(const CItemCost&) = delete;

        // What the item took since the measure began.
        CAmounts End();

    private:
        CLoadAccount* account;
        bool open;
    };

private:
    struct CFrame
    {
        CAmounts start;     // used amounts when the item began
        CAmounts excluded;  // what its nested items took
    };
    CAmounts GetUsedAmounts() const;
    void BeginItem();
    CAmounts EndItem();

    std::array<CBudget, eKindCount> budgets;
    std::vector<CFrame> items;
    EKind spentKind = eKindCount;
    bool clockRunning = false;
    uint64_t clockRead = 0;
    unsigned takesUntilClock = kTakesPerClockReading;
};

typedef std::shared_ptr<CLoadAccount> CLoadAccountPtr;

}  // namespace Core
}  // namespace Quarn
