#pragma once

// Counts heap allocations made through operator new on any thread while armed. The test
// executable replaces the global operator new and delete (AllocationCounter.cpp), so real-time
// code can be shown to allocate nothing:
//
//   Quarn::Testing::CAllocationCounter counter;   // armed from construction
//   filter.Process(context);
//   EXPECT_EQ(0, counter.GetCount());
//
// Counters nest; each one reports the allocations made since it was created or last re-armed.

#include <cstddef>
#include <new>

namespace Quarn {
namespace Testing {

class CAllocationCounter
{
public:
    enum EScope
    {
        eAnyThread,
        // Only the allocations of the thread that made the counter (the audio thread of a test
        // whose other threads, such as a worker loop, allocate at their own pace); the counter
        // is then used on that thread only.
        eThisThread
    };

    explicit CAllocationCounter(EScope scope = eAnyThread);  // armed
    ~CAllocationCounter();                                  // disarmed
    CAllocationCounter(const CAllocationCounter&) = delete;
    CAllocationCounter& operator=(const CAllocationCounter&) = delete;

    // Restarts the count and counts from now on.
    void Arm();
    // Stops counting; the count stays readable.
    void Disarm();
    bool IsArmed() const;
    // Allocations while armed.
    std::size_t GetCount() const;

private:
    std::size_t Current() const;

    EScope scope;
    std::size_t start;
    std::size_t stop;
    bool armed;
};

// The number of allocations since the program started, whether or not a counter is armed.
std::size_t GetTotalAllocationCount();

// Makes one allocation through operator new fail as memory running out does (the throwing forms
// throw std::bad_alloc, the nothrow forms return null), so that a test can show what code does
// when it meets it. The nth allocation counted from arming fails, once; with eOtherThreads only
// the allocations of threads other than the arming one are counted (a worker loop's). Only our
// code's allocations count: those the XML parsers (Xerces-C, TinyXML) make themselves neither
// count nor fail, and one made for them while they run (a string of the standard library's)
// leaves its failure to the next one, since those libraries are not written to meet operator new
// throwing. One is armed at a time in the program:
//
//   Quarn::Testing::CAllocationFailure failure(1000);   // armed from construction
//   RunSomething();
//   failure.Disarm();                                   // HasFailed(): whether it was reached
//
// With eWithXercesHeap, what Xerces-C allocates through its memory manager counts and fails too:
// Xerces meets that heap refusing (it throws its OutOfMemoryException), so the code around it can
// be shown to meet it in turn, as a real shortage would have it.
class CAllocationFailure
{
public:
    enum EScope
    {
        eAnyThread,
        eOtherThreads
    };
    enum EReach
    {
        eOurCode,
        eWithXercesHeap
    };

    explicit CAllocationFailure(std::size_t nth, EScope scope = eAnyThread, EReach reach = eOurCode);  // armed
    // A burst, as memory that runs short for a while: the nth allocation fails, then every
    // every-th one after it, count of them in all (the nth included).
    CAllocationFailure(std::size_t nth, std::size_t every, std::size_t count, EScope scope = eAnyThread,
                       EReach reach = eOurCode);
    ~CAllocationFailure();                                                    // disarmed
    CAllocationFailure(const CAllocationFailure&) = delete;
    CAllocationFailure& operator=(const CAllocationFailure&) = delete;

    // No allocation fails from now on; on the arming thread.
    void Disarm();
    // Whether the armed allocation was reached (and failed).
    bool HasFailed() const;
    // How many allocations failed (more than one in a burst).
    std::size_t GetFailedCount() const;
    // The allocations counted towards the (first) failure so far (until it was reached, or
    // disarmed), so that a failure armed past the end of some work counts that work's allocations.
    std::size_t GetCount() const;

private:
    std::size_t nth;
    std::size_t counted;
    bool armed;
};

// What a work run with an allocation failing did: whether std::bad_alloc came out of it, and
// whether it reached the failing allocation at all.
struct CFailedRun
{
    bool threw;
    bool reached;
};

// As FailEachAllocationInTurn below, with a burst of failures from each allocation in turn: the
// nth, then every every-th one after it, count of them in all (memory that runs short for a
// while, so that what is done about the first failure meets the next ones).
//
//   EXPECT_TRUE(FailBurstsFromEachAllocationInTurn(life, 3, 200));
template <class Life>
bool FailBurstsFromEachAllocationInTurn(Life life, std::size_t every, std::size_t count, std::size_t most = 200,
                                        CAllocationFailure::EScope scope = CAllocationFailure::eAnyThread,
                                        CAllocationFailure::EReach reach = CAllocationFailure::eOurCode)
{
    for (std::size_t nth = 1; nth <= most; ++nth)
    {
        bool reached = false;
        life(nth, [&](auto&& work) {
            CAllocationFailure failure(nth, every, count, scope, reach);
            bool threw = false;
            try
            {
                work();
            }
            catch (const std::bad_alloc&)
            {
                threw = true;
            }
            reached = failure.HasFailed();
            return CFailedRun{threw, reached};
        });
        if (!reached)
            return true;
    }
    return false;
}

// Lives one life for each allocation of its work failing in turn (the 1st, the 2nd, ...) until a
// life's work reaches no failure: life(nth, failing) sets up, calls failing(work) once, which runs
// work with the nth allocation failing, then checks what is left. False when the work still
// reached its failure after most lives. With eOtherThreads only the allocations of the work's
// other threads (a worker loop it waits for) count and fail.
//
//   EXPECT_TRUE(FailEachAllocationInTurn([&](std::size_t nth, auto failing) {
//       CThing thing;
//       const bool threw = failing([&] { thing.Add(item); }).threw;
//       EXPECT_EQ(threw ? 0 : 1, thing.GetCount()) << nth;
//   }));
template <class Life>
bool FailEachAllocationInTurn(Life life, std::size_t most = 200,
                              CAllocationFailure::EScope scope = CAllocationFailure::eAnyThread,
                              CAllocationFailure::EReach reach = CAllocationFailure::eOurCode)
{
    return FailBurstsFromEachAllocationInTurn(life, 1, 1, most, scope, reach);
}

}  // namespace Testing
}  // namespace Quarn
