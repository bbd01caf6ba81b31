/*
 * Tests the plug-in entry points: the selector table that _PI_GetRoutineDescriptor serves, opening
 * and closing the plug-in bundle, and how each entry turns exceptions into codes, repacks host
 * arguments, takes the host lock and reaches the host callback. NewMachOPlugIn gets its process
 * group from CProcessGroup::CreateProcessGroup, which this program defines at its end to call the
 * global groupFactory. The fixture points that factory at a CRecordingGroup kept in its group
 * field, opens the main bundle in SetUp and closes it in TearDown. Call looks up a selector and
 * invokes its entry with seven host words, so tests reach the group only through the table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/EntryPoints/EntryPoints.h"
#include "HostPluginLibrary/EntryPoints/ResourceFileGuard.h"
#include "Platform/Carbon/InputState.h"

namespace {

// Four-character codes used as recognizable argument values in the rewrite checks.
const HostWord kType = FourCharCode("Type");
const HostWord kIcon = FourCharCode("ICON");

// What CProcessGroup::CreateProcessGroup does in this test program.
std::function<CProcessGroup*()> groupFactory;

// A group that records the arguments its operations receive and counts the host lock.
class CRecordingGroup : public CProcessGroup
{
public:
    // The reference to deleted lets a test see the group destroyed after the entry points took it
    // over.
    explicit CRecordingGroup(bool& deleted) : deleted(deleted) {}
    ~CRecordingGroup() override { deleted = true; }

    int32_t Initialize() override
    {
        initialized = true;
        return 0;
    }
    int32_t GetProductName(unsigned char* out, int32_t) override
    {
        out[0] = 0;
        return 0;
    }
    int32_t GetTypeIDs(int32_t, uint32_t*, uint32_t*, uint32_t*) override { return 0; }
    // Each entry is counted in locks, and depth tracks nesting; the host-lock test checks that
    // depth is back to 0 after every call, so each EnterHostLock is paired with a LeaveHostLock.
    int32_t EnterHostLock() override
    {
        ++locks;
        return ++depth;
    }
    int32_t LeaveHostLock() override { return --depth; }

    int32_t TypeShortQuery(uint32_t typeCode, int32_t processID, int32_t a, int32_t b, int16_t*) override
    {
        // seen holds the arguments exactly as they reached the group, after any rewriting by the
        // entry, for ArgumentRewrites to compare.
        seen = {static_cast<HostWord>(typeCode), processID, a, b};
        return 0;
    }
    int32_t SetBypass(uint32_t, int32_t, int32_t, uint8_t bypassed) override
    {
        seen = {bypassed};
        return 0;
    }
    int32_t ProcessExtA(uint32_t, int32_t, int32_t, uint8_t flag) override
    {
        seen = {flag};
        return 0;
    }
    int32_t GetControlValueString(uint32_t t, int32_t p, int32_t control, int32_t value, char*, int32_t max) override
    {
        seen = {static_cast<HostWord>(t), p, control, value, max};
        return 0;
    }
    int32_t ParameterSpecQueryB(uint32_t t, int32_t p, int16_t a, int16_t b, int16_t c, int16_t d, char*) override
    {
        seen = {static_cast<HostWord>(t), p, a, b, c, d};
        return 0;
    }
    int32_t GetControlPageEntry(uint32_t t, int32_t p, uint32_t type, int16_t slots, int16_t page,
                                int16_t slot) override
    {
        seen = {static_cast<HostWord>(t), p, static_cast<HostWord>(type), slots, page, slot};
        return 0;
    }
    int32_t MatchPlugInSpecStems(SFicPlugInSpec*, int32_t arg, int32_t inB, int32_t outB, int32_t inA,
                                 int32_t outA) override
    {
        seen = {arg, inB, outB, inA, outA};
        return 0;
    }
    int32_t GetControlAutomationData(uint32_t, int32_t, int32_t control, void** out) override
    {
        *out = &seen;
        // Writes its pointer even on failure; only control 1 succeeds, which lets selector 74 show
        // both outcomes.
        return control == 1 ? 0 : -7300;
    }
    int32_t GetTDMAutomationElements(uint32_t, int32_t, int32_t, SFicTDMAutoElem*** out) override
    {
        *out = reinterpret_cast<SFicTDMAutoElem**>(&seen);
        // The pointer is written before the throw, so selector 73 must answer 0 even though an
        // output was set.
        throw CDAEError(-7125);
    }
    // Delegates to throwing so a test can make selector 40 throw or return whatever code it needs.
    int32_t GetNumControls(uint32_t, int32_t, int16_t*) override { return throwing(); }

    bool& deleted;
    bool initialized = false;
    int locks = 0;
    int32_t depth = 0;
    std::vector<HostWord> seen;
    std::function<int32_t()> throwing = [] { return 0; };
};

class EntryPointsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory stores each new group in the fixture's group field, so tests reach the very
        // instance the entry points own.
        groupFactory = [this] { return group = new CRecordingGroup(deleted); };
        bundle = CFBundleGetMainBundle();
        ASSERT_EQ(NewMachOPlugIn(bundle), 0);
    }
    void TearDown() override
    {
        // Closing deletes the group, so every test starts from a new one; clearing the factory
        // makes CreateProcessGroup return null outside the fixture.
        CloseMachOPlugIn();
        groupFactory = nullptr;
    }

    static HostWord Call(uint32_t selector, HostWord a1 = 0, HostWord a2 = 0, HostWord a3 = 0, HostWord a4 = 0,
                         HostWord a5 = 0, HostWord a6 = 0, HostWord a7 = 0)
    {
        HostSelectorEntry entry = nullptr;
        // A failed lookup is reported as a test failure and -1 is returned without calling
        // anything.
        EXPECT_EQ(_PI_GetRoutineDescriptor(selector, &entry), 0) << selector;
        return entry ? entry(a1, a2, a3, a4, a5, a6, a7) : -1;
    }

    CFBundleRef bundle = nullptr;
    CRecordingGroup* group = nullptr;
    bool deleted = false;
};

TEST(SelectorTable, GapsAndLimits)
{
    // Of selectors 0 to 173, nine are gaps, so 174 - 9 = 165 entries are present.
    const std::vector<uint32_t> gaps = {11, 13, 21, 26, 34, 60, 61, 106, 107};
    int present = 0;
    for (uint32_t selector = 0; selector <= 173; ++selector)
    {
        // The entry is preset to a nonzero value so the check shows a failed lookup writes null.
        HostSelectorEntry entry = reinterpret_cast<HostSelectorEntry>(1);
        int32_t result = _PI_GetRoutineDescriptor(selector, &entry);
        bool gap = std::find(gaps.begin(), gaps.end(), selector) != gaps.end();
        EXPECT_EQ(result, gap ? -9007 : 0) << selector;
        EXPECT_EQ(entry == nullptr, gap) << selector;
        present += entry ? 1 : 0;
    }
    EXPECT_EQ(present, 165);
    for (uint32_t selector : {174u, 0xFFFFFFFFu, 0x80000000u})
    {
        HostSelectorEntry entry = reinterpret_cast<HostSelectorEntry>(1);
        EXPECT_EQ(_PI_GetRoutineDescriptor(selector, &entry), -9007);
        EXPECT_EQ(entry, nullptr);
    }
    // A null output pointer gets its own code, distinct from an unknown selector.
    EXPECT_EQ(_PI_GetRoutineDescriptor(0, nullptr), -9013);
}

TEST(SelectorTable, EmptyEntriesWorkWithoutAGroup)
{
    // No bundle is opened in this test, so these entries answer 0 without any process group.
    for (uint32_t selector : {43u, 56u, 57u, 58u, 76u, 77u, 78u, 83u, 84u, 112u, 115u, 119u})
    {
        HostSelectorEntry entry = nullptr;
        _PI_GetRoutineDescriptor(selector, &entry);
        EXPECT_EQ(CallHostEntry(entry, 1, 2, 3, 4), 0) << selector;
    }
    unsigned char bytes[3] = {7, 7, 7};
    HostSelectorEntry entry = nullptr;
    _PI_GetRoutineDescriptor(98, &entry);
    // Selector 98 writes a single zero byte at the address in its fourth argument and leaves the
    // bytes around it untouched.
    EXPECT_EQ(CallHostEntry(entry, 1, 2, 3, bytes + 1), 0);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 7);
    // An entry that needs the group answers -7026 before the bundle is opened.
    _PI_GetRoutineDescriptor(22, &entry);
    int16_t count = 5;
    EXPECT_EQ(CallHostEntry(entry, &count), -7026);
}

TEST(NewMachOPlugIn, ResultsOfTheGroupsCreation)
{
    bool deleted = false;
    struct Case
    {
        const char* what;
        std::function<CProcessGroup*()> factory;
        int32_t result;
    };
    // A null group and each kind of exception map to a code. A CDAEError is passed through, except
    // that -70000 comes back as -4464, which is -70000 + 65536, its low 16 bits read as signed.
    // bad_alloc here gives -7401, unlike the -9006 an entry returns.
    const Case cases[] = {
        {"no group", [] { return nullptr; }, -7003},
        {"host error", []() -> CProcessGroup* { throw CDAEError(-7125); }, -7125},
        {"wide host error", []() -> CProcessGroup* { throw CDAEError(-70000); }, -4464},
        {"out of memory", []() -> CProcessGroup* { throw std::bad_alloc(); }, -7401},
        {"other", []() -> CProcessGroup* { throw 1; }, -7401},
        {"group", [&deleted] { return new CRecordingGroup(deleted); }, 0},
    };
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFIndex retained = CFGetRetainCount(bundle);
    for (const Case& c : cases)
    {
        groupFactory = c.factory;
        EXPECT_EQ(NewMachOPlugIn(bundle), c.result) << c.what;
        // The bundle is kept even when creating the group fails, and the retain count staying at
        // retained + 1 shows that each call let go of the previous reference.
        EXPECT_EQ(GetPlugInBundleRef(), bundle);
        EXPECT_EQ(CFGetRetainCount(bundle), retained + 1);  // earlier references were let go
    }
    // Only the last case succeeds, and its group has been initialized.
    EXPECT_TRUE(static_cast<CRecordingGroup*>(GetProcessGroup())->initialized);
    CloseMachOPlugIn();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(GetProcessGroup(), nullptr);
    EXPECT_EQ(GetPlugInBundleRef(), nullptr);
    EXPECT_EQ(CFGetRetainCount(bundle), retained);
    CloseMachOPlugIn();  // twice is harmless
    groupFactory = nullptr;
}

TEST_F(EntryPointsFixture, EveryEntryTurnsExceptionsIntoCodes)
{
    struct Case
    {
        std::function<int32_t()> operation;
        HostWord result;
    };
    const Case cases[] = {
        {[]() -> int32_t { throw CDAEError(-7125); }, -7125},
        {[]() -> int32_t { throw std::bad_alloc(); }, -9006},
        {[]() -> int32_t { throw 3; }, -7401},
        {[] { return -7300; }, -7300},
    };
    for (const Case& c : cases)
    {
        group->throwing = c.operation;
        int opened = ResourceFileGuard::GetOpenedCount();
        // Selector 40 reaches GetNumControls. A CDAEError yields its own code, bad_alloc -9006,
        // anything else -7401, and a plain return passes through; no resource file guard is
        // opened.
        EXPECT_EQ(Call(40, 1, 2), c.result);  // GetNumControls: no resource file
        EXPECT_EQ(ResourceFileGuard::GetOpenedCount(), opened);
    }
    // A selector flagged for the resource file opens and closes one guard, even when it throws.
    int opened = ResourceFileGuard::GetOpenedCount();
    int closed = ResourceFileGuard::GetClosedCount();
    group->throwing = []() -> int32_t { throw CDAEError(-7125); };
    // Selector 39 returns 0 and opens and closes exactly one guard.
    EXPECT_EQ(Call(39, 1, 2, 3, 4), 0);  // SetBypass is flagged
    EXPECT_EQ(ResourceFileGuard::GetOpenedCount(), opened + 1);
    EXPECT_EQ(ResourceFileGuard::GetClosedCount(), closed + 1);
}

TEST_F(EntryPointsFixture, ArgumentRewrites)
{
    // The host words arrive as type 2, process 3, a = 1 and b = 4.
    Call(59, 1, 2, 3, 4, 5);
    EXPECT_EQ(group->seen, (std::vector<HostWord>{2, 3, 1, 4}));
    struct Flag
    {
        uint32_t selector;
        HostWord value;
        HostWord passed;
    };
    // Selector 39 treats the whole word as a flag, so 0x100 becomes 1, while selector 143 keeps
    // only the low byte, so 0x1FF becomes 0xFF and 0x100 becomes 0.
    for (const Flag& f : {Flag{39, 0x100, 1}, Flag{39, 0, 0}, Flag{143, 0x1FF, 0xFF}, Flag{143, 0x100, 0}})
    {
        Call(f.selector, 1, 2, 3, f.value);
        EXPECT_EQ(group->seen, (std::vector<HostWord>{f.passed})) << f.selector << " " << f.value;
    }
    // The fifth word, the string buffer, is not recorded; the maximum 31 comes from the sixth.
    Call(90, kType, 7, 3, 99, 0, 31);
    EXPECT_EQ(group->seen, (std::vector<HostWord>{kType, 7, 3, 99, 31}));
    // Only the low 16 bits of each packed word reach the group: 0x10001 becomes 1 and 0x20004
    // becomes 4.
    Call(97, kType, 7, 0x10001, 2, 3, 0x20004, 0);
    EXPECT_EQ(group->seen, (std::vector<HostWord>{kType, 7, 1, 2, 3, 4}));
    Call(121, kType, 7, kIcon, 0x10005, 6, 7);
    EXPECT_EQ(group->seen, (std::vector<HostWord>{kType, 7, kIcon, 5, 6, 7}));
    // Stems {argument 5, argument 3} and {6, 4}, unpacked again in the operation's order.
    Call(138, 0, 9, 1, 2, 3, 4);
    EXPECT_EQ(group->seen, (std::vector<HostWord>{9, 1, 2, 3, 4}));

    // Selectors 73 and 74 answer the operation's pointer, or 0 when it fails or throws.
    EXPECT_EQ(Call(74, 0, 0, 1), reinterpret_cast<HostWord>(&group->seen));
    EXPECT_EQ(Call(74, 0, 0, 2), 0);
    EXPECT_EQ(Call(73, 0, 0, 1), 0);
}

TEST_F(EntryPointsFixture, HostLockFollowsTheHostVersionNumber)
{
    struct Case
    {
        int32_t version;
        uint32_t selector;
        bool locks;
    };
    // At version 99 selectors 0, 47 and 22 take the lock while 144 and 75 do not; at 100 every
    // listed selector takes it; at 98 none do.
    const Case cases[] = {
        {99, 0, true},   {99, 47, true},   {99, 144, false}, {99, 75, false}, {99, 22, true},  {100, 0, true},
        {100, 47, true}, {100, 144, true}, {100, 105, true}, {98, 0, false},  {98, 47, false},
    };
    for (const Case& c : cases)
    {
        CProcessGroupInterface::SetHostVersionNumber(c.version);
        group->locks = 0;
        Call(c.selector);
        EXPECT_EQ(group->locks, c.locks ? 1 : 0) << c.version << " " << c.selector;
        EXPECT_EQ(group->depth, 0);
    }
    // At 0 no entry takes it.
    CProcessGroupInterface::SetHostVersionNumber(0);
    group->locks = 0;
    for (uint32_t selector = 0; selector <= 173; ++selector)
    {
        HostSelectorEntry entry = nullptr;
        // Selector 14 is skipped because it installs its first argument as the host callback, as
        // the DSP card test shows.
        if (_PI_GetRoutineDescriptor(selector, &entry) == 0 && selector != 14)
        {
            entry(0, 0, 0, 0, 0, 0, 0);
        }
    }
    EXPECT_EQ(group->locks, 0);
}

TEST_F(EntryPointsFixture, ProcessGroupInterfaceDefaults)
{
    // The interface's own defaults, which the process group's routing overrides.
    CProcessGroupInterface& defaults = *group;
    struct Selector
    {
        int16_t value;
        int32_t supported;
    };
    // Selectors 0 to 173 and -6 to -1 count as supported; 174 and -7 fall outside.
    for (const Selector& s :
         {Selector{0, 1}, Selector{173, 1}, Selector{174, 0}, Selector{-6, 1}, Selector{-1, 1}, Selector{-7, 0}})
    {
        EXPECT_EQ(defaults.IsSelectorSupported(s.value), s.supported) << s.value;
    }
    struct Name
    {
        int16_t limit;
        const char* name;
    };
    // The name is written as a length-prefixed string cut to the limit, so a limit of 3 gives
    // "Oth" and a limit of 0 or below gives an empty name.
    for (const Name& n : {Name{3, "Oth"}, Name{0, ""}, Name{-2, ""}, Name{31, "Other"}})
    {
        unsigned char out[256] = {9, 'x'};
        EXPECT_EQ(defaults.GetManufacturerName(n.limit, out), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), n.name);
    }
    int32_t out = 5;
    uint32_t out2 = 5;
    // Code 21 sets out to 1 and out2 to 27, while 20 sets out to 0.
    EXPECT_EQ(defaults.GetDSPCodeInfo(21, &out, 1, &out2), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(out2, 27u);
    EXPECT_EQ(defaults.GetDSPCodeInfo(20, &out, 1, &out2), 0);
    EXPECT_EQ(out, 0);
    uint8_t equal = 1;
    EXPECT_EQ(defaults.CProcessGroupInterface::CompareChunk(0, 0, nullptr, &equal), -9007);
    // The default CompareChunk reports -9007 and clears equal rather than leaving it.
    EXPECT_EQ(equal, 0);
    EXPECT_EQ(defaults.FixedErrorQuery(), -7102);
    EXPECT_EQ(defaults.CProcessGroupInterface::GetLatency(0, 0, nullptr), 0);  // null outputs are left alone
    uint8_t canConnect = 0;
    EXPECT_EQ(defaults.CProcessGroupInterface::CanConnectOutput(0, 0, 0, &canConnect), 0);
    EXPECT_EQ(canConnect, 1);
    SFicTimeCodeInfo info = {3, 0, 2997};
    defaults.CProcessGroupInterface::SetTimeCodeInfo(&info);
    defaults.CProcessGroupInterface::SetSampleRate(48000);
    EXPECT_EQ(defaults.GetTimeCodeFormat(), 3);
    EXPECT_EQ(defaults.GetTimeCodeRate(), 2997);
    EXPECT_EQ(defaults.GetSampleRate(), 48000);
    EXPECT_EQ(defaults.SetHostVersion(1234), 1234);
    // SetHostVersion returns the number it was given and stores it in the static host version.
    EXPECT_EQ(CProcessGroupInterface::GetHostVersionNumber(), 1234);
    // With no host callback installed, the DSP card operation answers -7175.
    EXPECT_EQ(defaults.DSPCardOperationB(1, 2), -7175);  // no host callback
}

TEST_F(EntryPointsFixture, YieldHostLockFreesTheLockWhileEventsAreHandled)
{
    // The lock is entered three times, so the yield must release every level of nesting.
    for (int i = 0; i < 3; ++i)
    {
        group->EnterHostLock();
    }
    int32_t depthInside = -1;
    // While YieldHostLock handles events, the watcher sees depth 0 and an empty event mask;
    // afterwards the depth is back at 3.
    Platform::SetEventAvailWatcher([&](EventMask mask) {
        depthInside = group->depth;
        EXPECT_EQ(mask, 0);
    });
    group->YieldHostLock();
    Platform::ResetInput();
    EXPECT_EQ(depthInside, 0);
    EXPECT_EQ(group->depth, 3);
}

// Globals, so that the plain function RecordCallback can record each callback's selector and its
// block as host words.
std::vector<int16_t> callbackSelectors;
std::vector<std::vector<HostWord>> callbackBlocks;
SHostDSPCardAnswerBlock answerBlock;

// Acts as the host: it expects a null component record, copies the block, and for selector 10 with
// a block the size of an answer block writes 21 and 22 through the addresses the block carries. It
// returns -3 so the tests can see each operation returns the callback's result.
int16_t RecordCallback(int16_t selector, ComponentRecord* record, char** block)
{
    EXPECT_EQ(record, nullptr);
    callbackSelectors.push_back(selector);
    const HostWord* words = reinterpret_cast<const HostWord*>(*block);
    callbackBlocks.emplace_back(words, words + GetHandleSize(block) / sizeof(HostWord));
    if (selector == 10 && GetHandleSize(block) == sizeof answerBlock)
    {
        std::memcpy(&answerBlock, *block, sizeof answerBlock);
        // The host answers through the addresses the block carries.
        *reinterpret_cast<HostWord*>(answerBlock.out) = 21;
        *reinterpret_cast<int32_t*>(answerBlock.out2) = 22;
    }
    return -3;
}

TEST_F(EntryPointsFixture, DSPCardOperationsBuildTheirBlocksForTheHostCallback)
{
    // Selector 14 installs its first argument as the host callback.
    EXPECT_EQ(Call(14, reinterpret_cast<HostWord>(&RecordCallback)), 0);
    EXPECT_EQ(CProcessGroupInterface::GetHostCallback(), &RecordCallback);
    CProcessGroupInterface& defaults = *group;
    callbackSelectors.clear();
    callbackBlocks.clear();
    EXPECT_EQ(defaults.DSPCardOperationB(1, 2), -3);
    int16_t shortA = 0, shortB = 0;
    EXPECT_EQ(defaults.DSPCardOperationC(1, 2, &shortA, &shortB), -3);
    EXPECT_EQ(defaults.DSPCardOperationD(5, 6), -3);
    HostWord out = 9;
    int32_t out2 = 9;
    EXPECT_EQ(defaults.DSPCardOperationA(&out, &out2, 1, 2, 3, 4), -3);  // no engine: 'fshw' fails
    EXPECT_EQ(defaults.DSPCardOperationE(7, 8, &shortA), -3);
    EXPECT_EQ(defaults.DSPCardOperationF(9, 10), -3);
    int32_t value = 0;
    EXPECT_EQ(defaults.DSPCardHostCommand(11, &value), -3);
    // Each operation uses its own callback selector: B 11, C 12, D 14, A 10, E 19, F 20 and the
    // host command 15.
    EXPECT_EQ(callbackSelectors, (std::vector<int16_t>{11, 12, 14, 10, 19, 20, 15}));
    EXPECT_EQ(callbackBlocks[0], (std::vector<HostWord>{1, 2, 0}));  // chip, value, the host context whole
    // The caller's output addresses travel in the block as host words.
    EXPECT_EQ(callbackBlocks[1], (std::vector<HostWord>{1, 2, reinterpret_cast<HostWord>(&shortA),
                                                        reinterpret_cast<HostWord>(&shortB)}));
    EXPECT_EQ(callbackBlocks[2], (std::vector<HostWord>{5, 6, 0, 0}));
    EXPECT_EQ(callbackBlocks[4], (std::vector<HostWord>{7, 8, reinterpret_cast<HostWord>(&shortA), 0}));
    EXPECT_EQ(callbackBlocks[5], (std::vector<HostWord>{9, 10, 0, 0}));
    EXPECT_EQ(callbackBlocks[6], (std::vector<HostWord>{11, reinterpret_cast<HostWord>(&value)}));
    // Only operation A's block has the size of an answer block, so only it receives the 21 and 22
    // written below.
    ASSERT_EQ(callbackBlocks[3].size() * sizeof(HostWord), sizeof(SHostDSPCardAnswerBlock));
    EXPECT_EQ(answerBlock.out, reinterpret_cast<HostWord>(&out));
    EXPECT_EQ(answerBlock.out2, reinterpret_cast<HostWord>(&out2));
    EXPECT_EQ(out, 21);
    EXPECT_EQ(out2, 22);
    CProcessGroupInterface::ClearHostCallback();
}

}  // namespace

// Returns whatever the factory builds, or null when none is set, which NewMachOPlugIn reports as
// -7003.
CProcessGroup* CProcessGroup::CreateProcessGroup()
{
    return groupFactory ? groupFactory() : nullptr;
}
