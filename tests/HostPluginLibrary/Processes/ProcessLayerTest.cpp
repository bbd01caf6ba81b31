/*
 * Drives a loaded process bundle through the test host's selector calls and checks the return
 * codes and out-parameters. The areas covered are type publishing, id allocation, control queries
 * and text conversions, token dispatch, page tables read from bundle resources, the resource
 * cache, shared resource state, start-up checks, broadcasts and view placement. Each test loads
 * the bundle through the fixture and creates processes by type code. The fixture resets the engine
 * singleton before and after every test, so call counts, gestalt values and added resources never
 * carry over between tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Carbon/ResourceRegistry.h"
#include "Platform/CoreFoundation/Clock.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/TestHost.h"

namespace {

const std::string kBundle = std::string(QUARN_TEST_BUNDLE_DIR) + "/ProcessBundle.so";
const uint32_t kStereo = FourCharCode("PrA1");
const uint32_t kHeld = FourCharCode("PrB2");
const uint32_t kTokens = FourCharCode("PrC3");
// Creating a process of this type fails with -7053 in the tests below, which is used to check how
// creation unwinds.
const uint32_t kFailing = FourCharCode("Fail");

// Selectors of the host protocol used here.
enum : uint32_t
{
    kGetViewRect = 4,
    kGetTypeName = 5,
    kGetTypeIDs = 6,
    kSetSampleRate = 7,
    kCreateProcess = 19,
    kSetViewOrigin = 48,
    kDeleteProcess = 20,
    kGetNumProcessTypes = 22,
    kGetNumControls = 40,
    kIsControlAutomatable = 41,
    kGetControlNumSteps = 42,
    kGetControlName = 44,
    kGetControlValue = 45,
    kPostControlValue = 46,
    kPostControlValueDelta = 81,
    kGetControlPointer = 86,
    kIsControlContinuous = 88,
    kGetControlValueString = 90,
    kEnableProcessType = 91,
    kSetControlValue = 99,
    kGetStemName = 108,
    kGetControlDefaultValue = 109,
    kGetProcessCount = 110,
    kGetControlPageCount = 120,
    kGetControlPageEntry = 121,
    kHasControlPageTable = 129,
    kGetControlNameOfLength = 131
};

class ProcessLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::RegisterStandInFrameworks();
        // Reset clears call counts and gestalt values left by an earlier test, and critical
        // sections are switched back on because Load returns -7075 without them.
        Platform::CHostEngine::Get().Reset();
        Platform::CHostEngine::Get().SetCriticalSectionsAvailable(true);
    }
    void TearDown() override
    {
        // The bundle is unloaded before its added resources are cleared, and the engine is reset
        // again because some tests change gestalt values and critical section availability.
        host.Unload();
        Platform::ClearResources(kBundle.c_str());
        Platform::CHostEngine::Get().Reset();
        Platform::CHostEngine::Get().SetCriticalSectionsAvailable(true);
    }

    // A fatal assertion inside a void helper only returns from the helper, so a failed load still
    // lets the calling test run on.
    void Load() { ASSERT_EQ(host.Load(kBundle), 0); }
    int32_t Create(uint32_t type)
    {
        // Starting at -1 makes a create call that never writes the id show up as an invalid id.
        int32_t id = -1;
        EXPECT_EQ(host.Call(kCreateProcess, type, &id), 0);
        return id;
    }
    int32_t Value(uint32_t type, int32_t id, int32_t control)
    {
        // 12345 is a sentinel, so an out-parameter the call never writes fails the comparison.
        int32_t value = 12345;
        EXPECT_EQ(host.Call(kGetControlValue, type, id, control, &value), 0);
        return value;
    }
    // Counts the token dispatches the engine recorded since the last Reset.
    int Tokens() { return Platform::CHostEngine::Get().CountCalls("FicSDSDispatchToken"); }

    Platform::CTestHost host;
};

TEST_F(ProcessLayer, TypesArePublishedInOrderAndHeldBackUntilEnabled)
{
    Load();
    int16_t count = 0;
    EXPECT_EQ(host.Call(kGetNumProcessTypes, &count), 0);
    EXPECT_EQ(count, 3);
    // 99 releases no held type, so the count stays at 3; passing 7 then adds kHeld as the fourth
    // type.
    EXPECT_EQ(host.Call(kEnableProcessType, 99), 0);
    EXPECT_EQ(host.Call(kGetNumProcessTypes, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(host.Call(kEnableProcessType, 7), 0);
    EXPECT_EQ(host.Call(kGetNumProcessTypes, &count), 0);
    EXPECT_EQ(count, 4);
    // The held-back type was listed last and keeps its place.
    std::vector<uint32_t> codes;
    for (int32_t index = 0; index < 4; ++index)
    {
        uint32_t manufacturer = 0, code = 0, third = 0;
        EXPECT_EQ(host.Call(kGetTypeIDs, index, &manufacturer, &code, &third), 0);
        codes.push_back(code);
    }
    EXPECT_EQ(codes, (std::vector<uint32_t>{kStereo, kTokens, kFailing, kHeld}));

    char name[64] = {0};
    // With a limit of 63, the name comes back as a C string.
    EXPECT_EQ(host.Call(kGetTypeName, kStereo, 63, name), 0);
    EXPECT_STREQ(name, "Unnamed");
    unsigned char product[64] = {0};
    EXPECT_EQ(host.Call(kGetTypeName, FourCharCode("????"), 8, product), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(product + 1), product[0]), "PTest");
    // An unknown code fails with -7125, and the same code is returned on delete and create for
    // codes no type has.
    EXPECT_EQ(host.Call(kGetTypeName, FourCharCode("Nope"), 63, name), -7125);
}

TEST_F(ProcessLayer, ProcessIdsAreTheSmallestFreeOnes)
{
    Load();
    // Ids are counted per type from 1, so kTokens gets 1 while kStereo holds 1 to 3. A freed id is
    // handed out again before any higher one.
    EXPECT_EQ(Create(kStereo), 1);
    EXPECT_EQ(Create(kStereo), 2);
    EXPECT_EQ(Create(kStereo), 3);
    EXPECT_EQ(Create(kTokens), 1);
    EXPECT_EQ(host.Call(kDeleteProcess, kStereo, 2), 0);
    EXPECT_EQ(Create(kStereo), 2);
    EXPECT_EQ(host.Call(kDeleteProcess, kStereo, 1), 0);
    EXPECT_EQ(Create(kStereo), 1);
    // An id that is not live, including 0, gives -7126.
    EXPECT_EQ(host.Call(kDeleteProcess, kStereo, 9), -7126);
    EXPECT_EQ(host.Call(kDeleteProcess, kStereo, 0), -7126);
    EXPECT_EQ(host.Call(kDeleteProcess, FourCharCode("Nope"), 1), -7125);
    int32_t id = 0;
    EXPECT_EQ(host.Call(kCreateProcess, kFailing, &id), -7053);
}


TEST_F(ProcessLayer, ControlsAnswerThroughTheConversions)
{
    Load();
    int32_t id = Create(kStereo);
    int16_t count = 0;
    EXPECT_EQ(host.Call(kGetNumControls, kStereo, id, &count), 0);
    EXPECT_EQ(count, 3);
    struct Case
    {
        int32_t control;
        int32_t steps;
        int16_t automatable;
        int32_t initial;  // the default step as a long
    };
    // Steps 0..1 of the bypass, 5 of 0..10 (from -0.5), 64 of 0..127.
    for (const Case& c : {Case{1, 2, 1, INT32_MIN}, Case{2, 11, 1, 0}, Case{3, 128, 0, 16909319}})
    {
        int32_t steps = 0;
        int16_t automatable = -1;
        int32_t defaultValue = 0;
        int32_t continuous = -1;
        EXPECT_EQ(host.Call(kGetControlNumSteps, kStereo, id, c.control, &steps), 0);
        EXPECT_EQ(host.Call(kIsControlAutomatable, kStereo, id, c.control, &automatable), 0);
        EXPECT_EQ(host.Call(kGetControlDefaultValue, kStereo, id, c.control, &defaultValue), 0);
        EXPECT_EQ(host.Call(kIsControlContinuous, kStereo, id, c.control, &continuous), 0);
        EXPECT_EQ(steps, c.steps) << c.control;
        EXPECT_EQ(automatable, c.automatable) << c.control;
        EXPECT_EQ(defaultValue, c.initial) << c.control;
        EXPECT_EQ(Value(kStereo, id, c.control), c.initial) << c.control;
        EXPECT_EQ(continuous, 0) << c.control;
    }

    struct Text
    {
        int32_t control;
        int32_t value;
        int32_t maxLength;
        const char* text;
    };
    // The cases cover three things. A maxLength of 0 yields an empty string. INT32_MAX on control
    // 2 would read "10", which does not fit in one character, so it gives "*". The bypass reads
    // "On" for 0 and "Off" for -1.
    for (const Text& t : {Text{2, 0, 2, "5"}, Text{2, 0, 0, ""}, Text{2, INT32_MAX, 1, "*"}, Text{2, INT32_MIN, 31, "0"},
                          Text{2, 0, 131, "5"}, Text{1, INT32_MAX, 1, "1"}, Text{1, 0, 31, "On"},
                          Text{1, -1, 131, "Off"}, Text{3, INT32_MAX, 3, "127"}})
    {
        char out[64];
        // Filling with 'x' means a result with no terminator fails EXPECT_STREQ instead of passing
        // by chance.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(host.Call(kGetControlValueString, kStereo, id, t.control, t.value, out, t.maxLength), 0);
        EXPECT_STREQ(out, t.text) << t.control << " " << t.value << " " << t.maxLength;
    }

    unsigned char name[64] = {0};
    EXPECT_EQ(host.Call(kGetControlName, kStereo, id, 1, name), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Master Bypass");
    // The name "Master Bypass" is fitted to 6 and then 3 characters. The length out-parameter
    // reads 0 in both cases.
    for (int32_t limit : {6, 3})
    {
        int16_t length = -1;
        EXPECT_EQ(host.Call(kGetControlNameOfLength, kStereo, id, 1, name, limit, FourCharCode("PcTL"), &length), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), limit == 6 ? "Bypass" : "Byp");
        EXPECT_EQ(length, 0);
    }

    // Host values are stored whole and read back through the conversions.
    EXPECT_EQ(host.Call(kSetControlValue, kStereo, id, 2, INT32_MAX), 0);
    char out[8] = {0};
    // INT32_MAX stored on control 2 converts to its top step, "10".
    EXPECT_EQ(host.Call(kGetControlValueString, kStereo, id, 2, Value(kStereo, id, 2), out, 7), 0);
    EXPECT_STREQ(out, "10");
    EXPECT_EQ(host.Call(kSetControlValue, kStereo, id, 1, 0), 0);
    EXPECT_EQ(host.Call(kGetControlValueString, kStereo, id, 1, Value(kStereo, id, 1), out, 7), 0);
    EXPECT_STREQ(out, "On");
}

TEST_F(ProcessLayer, OutOfRangeControlIndicesReadNothingAndSendNoToken)
{
    Load();
    int32_t plain = Create(kStereo);
    int32_t tokens = Create(kTokens);
    // The kStereo process has controls 1 to 3, so each of these indices is out of range, including
    // both extremes of int32_t.
    for (int32_t index : {0, -1, 4, INT32_MIN, INT32_MAX})
    {
        int32_t value = 7;
        int32_t continuous = 7;
        int32_t steps = 7;
        // The length byte starts at 9, so only a call that clears it gives the 0 checked below.
        unsigned char name[40] = {9, 'x'};
        char text[40] = "x";
        void* pointer = &value;
        EXPECT_EQ(host.Call(kGetControlValue, kStereo, plain, index, &value), 0);
        EXPECT_EQ(host.Call(kIsControlContinuous, kStereo, plain, index, &continuous), 0);
        EXPECT_EQ(host.Call(kGetControlNumSteps, kStereo, plain, index, &steps), 0);
        EXPECT_EQ(host.Call(kGetControlName, kStereo, plain, index, name), 0);
        EXPECT_EQ(host.Call(kGetControlValueString, kStereo, plain, index, 0, text, 31), 0);
        EXPECT_EQ(value, 0);
        // Out of range, a query reports continuous as 1 and steps as 0 rather than leaving the
        // sentinels.
        EXPECT_EQ(continuous, 1);
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(name[0], 0);
        EXPECT_STREQ(text, "");

        // On kStereo, sets and posts to a bad index return 0 and store nothing. On kTokens, sets,
        // posts and pointer queries return -7300 while delta posts still return 0.
        EXPECT_EQ(host.Call(kSetControlValue, kStereo, plain, index, 5), 0);
        EXPECT_EQ(host.Call(kPostControlValue, kStereo, plain, index, 5), 0);
        EXPECT_EQ(host.Call(kSetControlValue, kTokens, tokens, index, 5), -7300) << index;
        EXPECT_EQ(host.Call(kPostControlValue, kTokens, tokens, index, 5), -7300) << index;
        EXPECT_EQ(host.Call(kPostControlValueDelta, kTokens, tokens, index, 5), 0) << index;
        EXPECT_EQ(host.Call(kGetControlPointer, kTokens, tokens, index, &pointer), -7300) << index;
        // The failed pointer query also writes null into the out-parameter.
        EXPECT_EQ(pointer, nullptr);
    }
    EXPECT_EQ(Tokens(), 0);
    for (int32_t control = 1; control <= 3; ++control)
    {
        // No out-of-range set reached a real control, so none of them reads 5.
        EXPECT_NE(Value(kStereo, plain, control), 5);
    }

    // A valid control: the set stores the value and sends its token; the post only sends one.
    EXPECT_EQ(host.Call(kSetControlValue, kTokens, tokens, 2, 77), 0);
    EXPECT_EQ(Tokens(), 1);
    EXPECT_EQ(Value(kTokens, tokens, 2), 77);
    EXPECT_EQ(host.Call(kPostControlValue, kTokens, tokens, 2, 99), 0);
    EXPECT_EQ(Tokens(), 2);
    EXPECT_EQ(Value(kTokens, tokens, 2), 77);
}

TEST_F(ProcessLayer, PostedDeltasSaturateAndEveryHostSetIsCounted)
{
    Load();
    int32_t id = Create(kStereo);
    struct Case
    {
        int32_t start;
        int32_t delta;
        int32_t end;
    };
    // Deltas saturate instead of wrapping. For example, 2147483640 + 10 gives INT32_MAX, and
    // INT32_MIN + INT32_MAX gives exactly -1.
    for (const Case& c : {Case{2147483640, 10, INT32_MAX}, Case{-2147483640, -10, INT32_MIN}, Case{3, -5, -2},
                          Case{INT32_MIN, INT32_MAX, -1}, Case{INT32_MAX, INT32_MIN, -1}})
    {
        EXPECT_EQ(host.Call(kSetControlValue, kStereo, id, 2, c.start), 0);
        EXPECT_EQ(host.Call(kPostControlValueDelta, kStereo, id, 2, c.delta), 0);
        EXPECT_EQ(Value(kStereo, id, 2), c.end) << c.start << " " << c.delta;
    }
    int32_t changes = -1;
    EXPECT_EQ(host.Call(kGetProcessCount, kStereo, id, &changes), 0);
    // Five sets and five posts (a post sets the value while no token service is active).
    EXPECT_EQ(changes, 10);
    // Index 0 stores nothing, as the previous test shows, yet the set still raises the count from
    // 10 to 11.
    EXPECT_EQ(host.Call(kSetControlValue, kStereo, id, 0, 1), 0);
    EXPECT_EQ(host.Call(kGetProcessCount, kStereo, id, &changes), 0);
    EXPECT_EQ(changes, 11);
}

TEST_F(ProcessLayer, PageTablesAnswerFromTheTypesResourceAndRefuseEmptyPages)
{
    // Records {key, entries, width, values}: key 2 with five entries, key 1 with three, end.
    const int16_t table[] = {2, 5, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 3, 3, 11, 12, 13, 0};
    Platform::AddResource(kBundle.c_str(), FourCharCode("PgTL"), 128, "PrA1", table, sizeof table);
    // A resource of another type's name is not this type's.
    Platform::AddResource(kBundle.c_str(), FourCharCode("MkTL"), 128, "PrC3", table, sizeof table);
    Load();
    int32_t id = Create(kStereo);
    const uint32_t pages = FourCharCode("PgTL");
    const uint32_t missing = FourCharCode("MkTL");
    struct Count
    {
        uint32_t table;
        int16_t slots;
        int32_t count;
    };
    // Slots -1 and 2 both count the key-2 record's 5 pages, and slots 1 counts the key-1 record's
    // 3. Slots 4 matches no key but still reports 1 page. Zero or negative slots other than -1,
    // and the table named for another type, give -1.
    for (const Count& c : {Count{pages, -1, 5}, Count{pages, 2, 5}, Count{pages, 4, 1}, Count{pages, 1, 3},
                           Count{pages, 0, -1}, Count{pages, -3, -1}, Count{missing, 2, -1}})
    {
        EXPECT_EQ(host.Call(kGetControlPageCount, kStereo, id, c.table, c.slots), c.count) << c.slots;
    }
    struct Entry
    {
        int16_t slots;
        int16_t page;
        int16_t position;
        int32_t value;
    };
    // An entry is found at page × slots + position within the record's values. For example, {2, 2,
    // 1} picks index 5, which holds 6. A page or position past the record reads 0, and the slot-4
    // page reads 13 at position 2.
    for (const Entry& e : {Entry{-1, 1, 1, 4}, Entry{-1, 5, 0, 0}, Entry{-1, 0, 2, 0}, Entry{2, 2, 1, 6},
                           Entry{2, 5, 0, 0}, Entry{2, 0, 2, 0}, Entry{4, 0, 2, 13}, Entry{4, 0, 3, 0},
                           Entry{4, 1, 0, 0}, Entry{0, 0, 0, -1}, Entry{-2, 0, 0, -1}, Entry{2, -1, 0, 0}})
    {
        EXPECT_EQ(host.Call(kGetControlPageEntry, kStereo, id, pages, e.slots, e.page, e.position), e.value)
            << e.slots << " " << e.page << " " << e.position;
    }
    EXPECT_EQ(host.Call(kGetControlPageEntry, kStereo, id, missing, 2, 0, 0), -1);
    // The presence check is 1 for the key-2 record, whether asked for by -1 or 2, and 0 for slot 4
    // and for the other type's table.
    for (const Count& c : {Count{pages, -1, 1}, Count{pages, 2, 1}, Count{pages, 4, 0}, Count{missing, -1, 0}})
    {
        EXPECT_EQ(host.Call(kHasControlPageTable, kStereo, id, c.table, c.slots), c.count) << c.slots;
    }
}

TEST_F(ProcessLayer, TheResourceCacheKeepsTenTypesAndEvictsTheLeastRecentlyUsed)
{
    Platform::CManualClock clock;
    // The manual clock lets the test order cache uses by time without waiting.
    Platform::SetClock(&clock);
    const int16_t before[] = {1, 5, 0, 0};
    const int16_t after[] = {1, 9, 0, 0};
    const uint32_t pages = FourCharCode("PgTL");
    const uint32_t marks = FourCharCode("MkTL");
    for (uint32_t type : {pages, marks})
    {
        Platform::AddResource(kBundle.c_str(), type, 128, "PrA1", before, sizeof before);
    }
    Load();
    int32_t id = Create(kStereo);  // caches the ten types it preloads
    for (uint32_t type : {pages, marks})
    {
        // Replacing the resources after creation only shows through once a type has left the
        // cache.
        Platform::AddResource(kBundle.c_str(), type, 128, "PrA1", after, sizeof after);
    }
    clock.Advance(1.0);
    EXPECT_EQ(host.Call(kGetControlPageCount, kStereo, id, pages, -1), 5);  // cached, and used now
    // A type with no resource still takes a cache slot. It pushes out marks, which has not been
    // used since creation, while pages was just used.
    EXPECT_EQ(host.Call(kGetControlPageCount, kStereo, id, FourCharCode("XXXX"), -1), -1);
    EXPECT_EQ(host.Call(kGetControlPageCount, kStereo, id, pages, -1), 5);
    EXPECT_EQ(host.Call(kGetControlPageCount, kStereo, id, marks, -1), 9);  // it was evicted
    host.Unload();
    // The host is unloaded and the clock detached before the local clock goes out of scope.
    Platform::SetClock(nullptr);
}

TEST_F(ProcessLayer, ResourceMapAndSharedDataLiveWhileProcessesExist)
{
    Platform::CHostEngine& engine = Platform::CHostEngine::Get();
    engine.SetGestalt(FourCharCode("hsds"), 1);
    Load();
    int files = Platform::CountOpenResourceFiles();
    // Two processes of different types share one extra open resource file and one server/object
    // pair.
    int32_t first = Create(kStereo);
    int32_t second = Create(kTokens);
    EXPECT_EQ(Platform::CountOpenResourceFiles(), files + 1);
    EXPECT_EQ(engine.CountCalls("FicNewServer"), 1);
    EXPECT_EQ(engine.CountCalls("FicNewObject"), 1);
    EXPECT_EQ(host.Call(kDeleteProcess, kStereo, first), 0);
    EXPECT_EQ(Platform::CountOpenResourceFiles(), files + 1);
    // Deleting one of two processes releases nothing. Only the last delete closes the file and
    // makes the two FicDelete calls.
    EXPECT_EQ(engine.CountCalls("FicDelete"), 0);
    EXPECT_EQ(host.Call(kDeleteProcess, kTokens, second), 0);
    EXPECT_EQ(Platform::CountOpenResourceFiles(), files);
    EXPECT_EQ(engine.CountCalls("FicDelete"), 2);

    // A failed first creation undoes both.
    int32_t id = 0;
    EXPECT_EQ(host.Call(kCreateProcess, kFailing, &id), -7053);
    EXPECT_EQ(Platform::CountOpenResourceFiles(), files);
    // The failed creation still made a second server, then released it together with its object,
    // which adds two more FicDelete calls.
    EXPECT_EQ(engine.CountCalls("FicNewServer"), 2);
    EXPECT_EQ(engine.CountCalls("FicDelete"), 4);
    // So does a creation for a code no type has.
    EXPECT_EQ(host.Call(kCreateProcess, FourCharCode("Nope"), &id), -7125);
    EXPECT_EQ(Platform::CountOpenResourceFiles(), files);
    // An unknown code gets past the shared setup far enough that two more FicDelete calls are
    // needed to undo it.
    EXPECT_EQ(engine.CountCalls("FicDelete"), 6);
}

// The host's plug-in interface object, answering the support level it is given.
class CHostInterface : public IHostPlugInInterface
{
public:
    // Stores the level that GetCriticalSectionSupport later returns. TryEnterCriticalSection
    // always succeeds.
    explicit CHostInterface(int32_t support) : support(support) {}
    int32_t GetCriticalSectionSupport() override { return support; }
    bool TryEnterCriticalSection(HostWord) override { return true; }
    int32_t support;
};

TEST_F(ProcessLayer, StartUpReportsTheHostLocksCode)
{
    Platform::CHostEngine& engine = Platform::CHostEngine::Get();
    engine.SetCriticalSectionsAvailable(false);
    // Without critical sections, Load fails with -7075. Unload is called after each failed load
    // before the next try.
    EXPECT_EQ(host.Load(kBundle), -7075);
    host.Unload();

    engine.SetCriticalSectionsAvailable(true);
    CHostInterface refusing(0);
    // The interface object's address is handed over as the "pisi" gestalt value, and support 0
    // makes Load return -7060.
    engine.SetGestalt(FourCharCode("pisi"), reinterpret_cast<HostWord>(&refusing));
    EXPECT_EQ(host.Load(kBundle), -7060);
    host.Unload();

    CHostInterface supporting(1);
    engine.SetGestalt(FourCharCode("pisi"), reinterpret_cast<HostWord>(&supporting));
    EXPECT_EQ(host.Load(kBundle), 0);
    host.Unload();
    // Every critical section made was deleted with the group.
    EXPECT_EQ(engine.CountCriticalSections(), 0);
}

TEST_F(ProcessLayer, BroadcastsReachEveryProcessAndTwoChannelTypesNameTheirStereoStem)
{
    Load();
    int32_t id = Create(kStereo);
    int32_t other = Create(kTokens);
    // The single sample-rate call goes to both live processes.
    EXPECT_EQ(host.Call(kSetSampleRate, 96000), 0);
    unsigned char name[32];
    // After the call, byte 31 must read 0 even though the buffer was filled with 'x'.
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(host.Call(kGetStemName, kStereo, id, 2, name), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "stereo mode");
    EXPECT_EQ(name[31], 0);
    // Only stem 2 of the kStereo process has a name. The other process's stem 2 and kStereo's stem
    // 1 give -7000.
    EXPECT_EQ(host.Call(kGetStemName, kTokens, other, 2, name), -7000);
    EXPECT_EQ(host.Call(kGetStemName, kStereo, id, 1, name), -7000);
}

TEST_F(ProcessLayer, TheViewMovesToTheOriginTheHostGives)
{
    Load();
    int32_t id = Create(kStereo);
    Rect rect = {1, 2, 3, 4};
    EXPECT_EQ(host.Call(kGetViewRect, kStereo, id, &rect), 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 0);
    // The origin travels as one long: h in the upper half, v in the lower.
    EXPECT_EQ(host.Call(kSetViewOrigin, kStereo, id, (30 << 16) | 12), 0);
    EXPECT_EQ(host.Call(kGetViewRect, kStereo, id, &rect), 0);
    EXPECT_EQ(rect.top, 12);
    EXPECT_EQ(rect.left, 30);
    // Id 5 was never created, so the rect query fails with -7126.
    EXPECT_EQ(host.Call(kGetViewRect, kStereo, 5, &rect), -7126);
}

}  // namespace
