/*
 * Drives a DSP process group through its path to the card. A test group holds mono and stereo
 * process types of one and two channels. A host callback logs each selector and argument block and
 * writes answers. The fixture gives the host DSI driver one chip on a card of type 18 and a first
 * shell. The tests cover taking and returning chip entries, starting and stopping processes on a
 * chip, switching connections, sharing manager values, and numbering processes per chip. The
 * callback's state lives in the global host, so a plain function pointer can reach it, and SetUp
 * resets it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/DSPCard/DSPAccessors.h"
#include "HostPluginLibrary/Processes/DSPProcess.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Utilities/PascalString.h"
#include "HostPluginLibrary/DSPCard/ProcessDSP.h"
#include "HostPluginLibrary/Processes/ProcessGroup.h"
#include "Platform/CoreFoundation/BundleRegistry.h"
#include "Platform/Host/Engine/DSIDriver.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/TestHost.h"

namespace {

const uint32_t kMono = FourCharCode("DsM1");
const uint32_t kStereo = FourCharCode("DsS2");

// Reports the same count of inputs and outputs. Only the input numbered connectedInput counts as
// connected, so the default 0 marks none of ports 1 and 2.
class CCardProcess : public CDSPProcess
{
public:
    explicit CCardProcess(int16_t channels) : channels(channels) {}
    int32_t GetNumInputs(int16_t* out) override
    {
        *out = channels;
        return 0;
    }
    int32_t GetNumOutputs(int16_t* out) override
    {
        *out = channels;
        return 0;
    }
    int32_t IsInputConnected(int32_t port, uint8_t* out) override
    {
        *out = port == connectedInput ? 1 : 0;
        return 0;
    }

    int32_t connectedInput = 0;

private:
    int16_t channels;
};

// Selector 35 is answered from property35 and every other selector with 0. GetDSPKind returns
// kind. Tests set both to make chip allocation send extra requests.
class CCardType : public CDSPProcessType
{
public:
    CCardType(uint32_t code, int16_t channels) : code(code), channels(channels) {}
    int32_t GetTypeCode(uint32_t* out) override
    {
        *out = code;
        return 0;
    }
    int32_t GetNumInputs(int32_t, int16_t* out) override
    {
        *out = channels;
        return 0;
    }
    int32_t GetNumOutputs(int32_t, int16_t* out) override
    {
        *out = channels;
        return 0;
    }
    int32_t QueryTypeProperty(int32_t selector, int32_t* out) override
    {
        *out = selector == 35 ? property35 : 0;
        return 0;
    }
    int32_t GetDSPKind() override { return kind; }
    // Each new process has the channel count of its type.
    CProcess* NewProcess() override { return new CCardProcess(channels); }
    // No bundle in this test program.
    void PreloadResources() override {}

    int32_t property35 = 0;
    int32_t kind = 0;

private:
    uint32_t code;
    int16_t channels;
};

class CCardGroup : public CDSPProcessGroup
{
public:
    void CreateProcessTypes() override
    {
        // The mono type is added first, then the stereo type.
        AddProcessType(new CCardType(kMono, 1));
        AddProcessType(new CCardType(kStereo, 2));
    }
    int32_t GetTypeIDs(int32_t, uint32_t* manufacturer, uint32_t* plugIn, uint32_t* type) override
    {
        *manufacturer = FourCharCode("dvrn");
        *plugIn = FourCharCode("Test");
        *type = kMono;
        return 0;
    }
    int32_t GetProductName(unsigned char* out, int32_t maxLength) override
    {
        // With a 32-byte buffer, the group's name query returns "Card Path Test", as the first
        // test checks.
        FitNameToLength(out, "Card Path Test\nCard", maxLength);
        return 0;
    }
};

// The host side of the card requests: what each selector received, and its answers.
struct SCallbackHost
{
    std::vector<int16_t> selectors;
    std::vector<std::vector<HostWord>> blocks;
    std::map<int16_t, int16_t> results;
    HostWord chip = 0;
    int32_t chipValue = 5;
    int32_t driverValue = 77;

    // results and the answer values are kept, so a test can clear the log between steps without
    // re-arming failures.
    void Clear()
    {
        selectors.clear();
        blocks.clear();
    }
};
SCallbackHost host;

// Every call is logged first, so even a forced failure shows in the trace. The block's length is
// the handle size divided by the word size.
int16_t CardCallback(int16_t selector, ComponentRecord*, char** block)
{
    host.selectors.push_back(selector);
    const HostWord* words = reinterpret_cast<const HostWord*>(*block);
    host.blocks.emplace_back(words, words + GetHandleSize(block) / sizeof(HostWord));
    auto set = host.results.find(selector);
    if (set != host.results.end() && set->second != 0)
    {
        return set->second;
    }
    // Selector 10 writes the chip word and the chip value through the pointers in words 0 and 1.
    if (selector == 10)
    {
        *reinterpret_cast<HostWord*>(words[0]) = host.chip;
        *reinterpret_cast<int32_t*>(words[1]) = host.chipValue;
    }
    // Selector 15 writes the driver value through the pointer in word 1. It is 77 by default and
    // later shows up as the entry's attached value.
    if (selector == 15)
    {
        *reinterpret_cast<int32_t*>(words[1]) = host.driverValue;
    }
    // Selector 12 writes 100 and 200 through words 2 and 3. These reappear plus 0xFFC0 in the chip
    // messages of the property test.
    if (selector == 12)
    {
        *reinterpret_cast<int16_t*>(words[2]) = 100;
        *reinterpret_cast<int16_t*>(words[3]) = 200;
    }
    return 0;
}

class DSPCardPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::RegisterStandInFrameworks();
        engine.Reset();
        card.cardType = 18;
        chip.card = &card;
        int32_t clock = 100000000;
        // This value at offset 68 of the chip info gives 100000000 / 2 / 44100 = 1133 instructions
        // per sample in the first test.
        std::memcpy(chip.info + 68, &clock, sizeof clock);
        driver.SetChips(&chip);
        driver.SetShells(&firstShell);
        // A fresh host drops the log, forced results and answers left by the previous test.
        host = SCallbackHost();
        host.chip = ToHostWord(&chip);
        group = new CCardGroup();
        ASSERT_EQ(group->Initialize(), 0);
        ASSERT_TRUE(GetDSIAccessorFlag());  // the driver lists a chip and answers its shell
        // The callback is installed only after Initialize, so allocation requests during the tests
        // reach it.
        group->SetHostCallback(&CardCallback);
        mono = dynamic_cast<CCardType*>(group->FindProcessType(kMono));
        stereo = dynamic_cast<CCardType*>(group->FindProcessType(kStereo));
    }
    void TearDown() override
    {
        // The group is deleted while the callback is still installed, so its teardown can still
        // send requests. The shell count then shows that every shell made was destroyed.
        delete group;
        CProcessGroupInterface::ClearHostCallback();
        SetDSIAccessorFlag(false);
        Platform::ClearBundleIdentifiers();
        engine.Reset();
        EXPECT_EQ(driver.CountShells(), 0);
    }

    std::vector<HostWord> Block(int16_t selector) const
    {
        // The loop walks from the end, so the latest block for the selector wins. It returns an
        // empty vector when the selector never came.
        for (size_t i = host.selectors.size(); i-- > 0;)
        {
            if (host.selectors[i] == selector)
            {
                return host.blocks[i];
            }
        }
        return {};
    }

    Platform::CHostEngine& engine = Platform::CHostEngine::Get();
    Platform::CHostDSIDriver& driver = Platform::CHostDSIDriver::Get();
    SHostDSPCard card = {};
    SHostDSPChip chip = {};
    SHostDSPShell firstShell = {};
    CCardGroup* group = nullptr;
    CCardType* mono = nullptr;
    CCardType* stereo = nullptr;
};

TEST_F(DSPCardPath, GroupAnswersItsInterfaceAndChipFigures)
{
    void* part = nullptr;
    const int32_t before = group->GetReferenceCount();
    // QueryInterface adds a reference, which Release then gives back.
    ASSERT_EQ(group->QueryInterface(kProcessGroupInterfaceID, &part), 0);
    EXPECT_EQ(part, static_cast<IProcessGroup*>(group));
    EXPECT_EQ(group->GetReferenceCount(), before + 1);
    group->Release();
    void* typePart = nullptr;
    ASSERT_EQ(mono->QueryInterface(kProcessType2InterfaceID, &typePart), 0);
    EXPECT_EQ(typePart, static_cast<IProcessType2*>(mono));
    EXPECT_EQ(static_cast<IProcessType2*>(typePart)->GetGroupInterface(), static_cast<IProcessGroup*>(group));
    mono->Release();

    EXPECT_EQ(group->GetDSPInstructionsPerSample(&chip), 100000000 / 2 / 44100);
    // With a sample rate of 0, the figure is 0 rather than a division by zero.
    group->CProcessGroupInterface::SetSampleRate(0);
    EXPECT_EQ(group->GetDSPInstructionsPerSample(&chip), 0);
    int16_t answer = 9;
    // Selector 4 reports usage, 0 while no process runs. The 9 shows that it is overwritten.
    EXPECT_EQ(group->DSPCardQuery(&chip, 4, &answer), 0);
    EXPECT_EQ(answer, 0);
    unsigned char name[32] = {};
    EXPECT_EQ(group->DSPCardQuery(&chip, 1, reinterpret_cast<int16_t*>(name)), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name) + 1, name[0]), "Card Path Test");
    // Selector 2 is not answered and returns -1.
    EXPECT_EQ(group->DSPCardQuery(&chip, 2, &answer), -1);
    // The type's card property: the group's default code information (selector 21) answers 1.
    EXPECT_EQ(mono->GetCardProperty(), 1);
}

TEST_F(DSPCardPath, ChipsComeFromTheHostAndGoBackWhenUnused)
{
    CProcessDSP* entry = nullptr;
    ASSERT_EQ(mono->GuardedFindOrAddDSP(&entry, 0), 0);
    ASSERT_NE(entry, nullptr);
    // A chip is asked for with selector 10 and its driver value with 15. Selector 13 then sends
    // the chip, 77 and the new shell.
    EXPECT_EQ(host.selectors, (std::vector<int16_t>{10, 15, 13}));
    EXPECT_EQ(Block(13), (std::vector<HostWord>{ToHostWord(&chip), 77, ToHostWord(entry->GetShell())}));
    EXPECT_EQ(entry->GetChip(), &chip);
    EXPECT_EQ(entry->GetAttachedValue(), 77);
    EXPECT_EQ(*group->GetSharedListA(), (std::vector<SHostDSPChip*>{&chip}));
    EXPECT_EQ(*group->GetDSPEntries(), (std::vector<CProcessDSP*>{entry}));

    // An entry is never shared by default: the host is asked again, and its chip's entry answers.
    CProcessDSP* again = nullptr;
    ASSERT_EQ(stereo->GuardedFindOrAddDSP(&again, 0), 0);
    EXPECT_EQ(again, entry);
    EXPECT_EQ(group->GetDSPEntries()->size(), 1u);
    EXPECT_EQ(std::count(host.selectors.begin(), host.selectors.end(), 10), 2);

    // A used entry survives release. Only at use count 0 does it go back.
    entry->IncrementUseCount();
    EXPECT_EQ(mono->GuardedReleaseDSP(entry), 0);  // in use: kept
    EXPECT_EQ(group->GetDSPEntries()->size(), 1u);
    entry->DecrementUseCount();
    host.Clear();
    EXPECT_EQ(mono->GuardedReleaseDSP(entry), 0);
    EXPECT_TRUE(group->GetDSPEntries()->empty());
    EXPECT_TRUE(group->GetSharedListA()->empty());
    EXPECT_EQ(host.selectors, (std::vector<int16_t>{11}));
    // Returning the entry sends selector 11 with the chip and 77. It also zeroes the chip's client
    // value and destroys the shell.
    EXPECT_EQ(Block(11), (std::vector<HostWord>{ToHostWord(&chip), 77, 0}));
    EXPECT_EQ(chip.clientValue, 0);
    EXPECT_EQ(driver.CountShells(), 0);

    // An entry the group does not hold is not deleted.
    CProcessDSP stranger;
    EXPECT_EQ(mono->GuardedReleaseDSP(&stranger), -7150);
}

TEST_F(DSPCardPath, FailedAllocationsLeaveNothingBehind)
{
    struct Case
    {
        int16_t failing;
        int32_t expected;
        std::vector<int16_t> selectors;
    };
    const Case cases[] = {
        {10, -3, {10}},                  // the host refuses a chip
        {15, -3, {10, 15, 15, 11}},      // its driver value cannot be had: the chip goes back
        {13, -3, {10, 15, 13, 15, 11}},  // the host command fails: the entry is taken back
    };
    for (const Case& c : cases)
    {
        host.Clear();
        host.results = {{c.failing, -3}};
        // Starting from a non-null pointer shows that each failure writes nullptr.
        CProcessDSP* entry = reinterpret_cast<CProcessDSP*>(1);
        EXPECT_EQ(mono->GuardedFindOrAddDSP(&entry, 0), c.expected) << c.failing;
        EXPECT_EQ(entry, nullptr);
        EXPECT_EQ(host.selectors, c.selectors) << c.failing;
        EXPECT_TRUE(group->GetDSPEntries()->empty());
        EXPECT_TRUE(group->GetSharedListA()->empty());
        EXPECT_EQ(driver.CountShells(), 0);
    }
    host.results.clear();
    // With no chip from the host, allocation fails with -7077, and -7175 once there is no callback
    // at all.
    host.chip = 0;
    CProcessDSP* entry = nullptr;
    EXPECT_EQ(mono->GuardedFindOrAddDSP(&entry, 0), -7077);

    CProcessGroupInterface::ClearHostCallback();
    EXPECT_EQ(mono->GuardedFindOrAddDSP(&entry, 0), -7175);
}

TEST_F(DSPCardPath, TypePropertiesAddConnectionAddressesAndTheirRelease)
{
    // Kind 2 with property 35 set adds selectors 12 and 19 after 13, and releasing adds 14 and 20
    // before 11.
    mono->kind = 2;
    mono->property35 = 1;
    CProcessDSP* entry = nullptr;
    driver.ClearTraffic();
    ASSERT_EQ(mono->GuardedFindOrAddDSP(&entry, 0), 0);
    EXPECT_EQ(host.selectors, (std::vector<int16_t>{10, 15, 13, 12, 19}));
    const int32_t base = 0xFFC0;
    std::vector<std::vector<int32_t>> messages;
    for (const Platform::SChipTraffic& t : driver.GetTraffic("DsiDoHostCommandWithDataList"))
    {
        messages.push_back(t.sent);
    }
    // The host filled the two addresses of operation C; operation E left its -1024.
    EXPECT_EQ(messages, (std::vector<std::vector<int32_t>>{{8, -1, -1, 100 + base, 200 + base},
                                                           {7, -1, -1, -1024 + base}}));
    host.Clear();
    EXPECT_EQ(mono->GuardedReleaseDSP(entry), 0);
    EXPECT_EQ(host.selectors, (std::vector<int16_t>{14, 20, 11}));
}

TEST_F(DSPCardPath, ProcessesRegisterRunOnTheirChipAndReleaseIt)
{
    int32_t id = 0;
    // Creating a process registers it with the manager and starts it there, once each.
    ASSERT_EQ(mono->CreateProcess(&id), 0);
    CCardProcess* process = dynamic_cast<CCardProcess*>(mono->FindProcess(id));
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->GetDSPType(), mono);
    EXPECT_EQ(engine.CountCalls("IHostDSPManager::AddProcess"), 1);
    EXPECT_EQ(engine.CountCalls("IHostDSPManager::StartProcess"), 1);

    CProcessDSP* entry = nullptr;
    ASSERT_EQ(mono->GuardedFindOrAddDSP(&entry, 0), 0);
    IProcess2* part = process;
    EXPECT_EQ(part->GuardedStartDSP(entry), 0);
    EXPECT_EQ(part->IsDSPStarted(), 1);
    EXPECT_EQ(part->GetDSPValue(), ToHostWord(&chip));
    EXPECT_EQ(part->GetDSPEntryVirtual(), entry);
    EXPECT_EQ(entry->GetUseCount(), 1);
    EXPECT_EQ(process->GetNumberOnDSP(), 1);
    // The single process on the chip counts as 100 percent, through both the usage call and query
    // selector 4.
    EXPECT_EQ(group->GetDSPUsagePercent(&chip), 100);
    int16_t usage = 0;
    group->DSPCardQuery(&chip, 4, &usage);
    EXPECT_EQ(usage, 100);

    driver.ClearTraffic();
    process->ConnectInput(1, 5);
    ASSERT_EQ(driver.GetTraffic().size(), 1u);
    // Connecting input 1 to 5 sends one message with the type index, and the source is offset by
    // 0xFFC0.
    EXPECT_EQ(driver.GetTraffic()[0].sent, (std::vector<int32_t>{1, process->GetTypeIndex(), 1, 1, 5 + 0xFFC0}));

    part->SetDSPWord(41);
    // Only a word some process has set counts as in use.
    EXPECT_EQ(group->IsDSPInUse(41), 1);
    EXPECT_EQ(group->IsDSPInUse(42), 0);

    EXPECT_EQ(part->StopDSP(), 0);
    EXPECT_EQ(part->IsDSPStarted(), 0);
    EXPECT_EQ(entry->GetUseCount(), 0);
    EXPECT_EQ(process->GetDSPEntry(), nullptr);

    // Deleting a started process stops and removes it at the manager; its entry, free once the
    // process is gone, is left to the group's walk.
    EXPECT_EQ(part->GuardedStartDSP(entry), 0);
    driver.ClearTraffic();
    EXPECT_EQ(mono->DeleteProcess(id), 0);
    EXPECT_EQ(engine.CountCalls("IHostDSPManager::StopProcess"), 1);
    EXPECT_EQ(engine.CountCalls("IHostDSPManager::RemoveProcess"), 1);
    EXPECT_EQ(entry->GetUseCount(), 0);
    EXPECT_EQ(driver.GetTraffic().at(0).arguments[0], 0 + 18);  // its shell re-initialised
    EXPECT_EQ(group->ReleaseUnusedEntries(), 0);
    EXPECT_TRUE(group->GetDSPEntries()->empty());
}

TEST_F(DSPCardPath, ConnectionsAreSwitchedWhenTheHostAsksAndUndoneOnFailure)
{
    // With gestalt 'cmvc' at 1, starting and stopping a process switches its host connections.
    engine.SetGestalt(FourCharCode("cmvc"), 1);
    int32_t id = 0;
    ASSERT_EQ(stereo->CreateProcess(&id), 0);
    CCardProcess* process = dynamic_cast<CCardProcess*>(stereo->FindProcess(id));
    ASSERT_NE(process, nullptr);
    CProcessDSP* entry = nullptr;
    ASSERT_EQ(stereo->GuardedFindOrAddDSP(&entry, 0), 0);

    // Argument 1 of each matching call is collected. For the two-channel type these are ports 1
    // and 2.
    auto numbers = [this](const char* function) {
        std::vector<HostWord> seen;
        for (const Platform::SHostCall& call : engine.GetCalls())
        {
            if (call.function == function)
            {
                seen.push_back(call.arguments.at(1));
            }
        }
        return seen;
    };
    engine.ClearCalls();
    EXPECT_EQ(process->StartDSP(entry), 0);
    EXPECT_EQ(numbers("FicReactivateListener"), (std::vector<HostWord>{1, 2}));
    EXPECT_EQ(numbers("FicReactivateTalker"), (std::vector<HostWord>{1, 2}));
    EXPECT_EQ(engine.CountCalls("FicCreatePlugInSpec"), 2);
    EXPECT_EQ(process->StopDSP(), 0);
    EXPECT_EQ(numbers("FicDeactivateTalker"), (std::vector<HostWord>{1, 2}));
    // An input the host already connected is not reactivated.
    engine.ClearCalls();
    process->connectedInput = 2;
    EXPECT_EQ(process->StartDSP(entry), 0);
    EXPECT_EQ(numbers("FicReactivateListener"), (std::vector<HostWord>{1}));
    EXPECT_EQ(process->StopDSP(), 0);
    process->connectedInput = 0;

    // A talker the host refuses: the listeners are switched back and the placement undone; -7103
    // from the host counts as done.
    engine.ClearCalls();
    engine.SetResult("FicReactivateListener", -7103);
    engine.SetResult("FicReactivateTalker", -5);
    // The talker's -5 is returned, while the listeners' -7103 was not treated as a failure.
    EXPECT_EQ(process->StartDSP(entry), -5);
    EXPECT_EQ(numbers("FicDeactivateListener"), (std::vector<HostWord>{1, 2}));
    EXPECT_EQ(numbers("FicDeactivateTalker"), (std::vector<HostWord>{}));  // nothing was switched
    EXPECT_EQ(process->IsDSPStarted(), 0);
    EXPECT_EQ(entry->GetUseCount(), 0);
    EXPECT_EQ(process->GetDSPEntry(), nullptr);
}

TEST_F(DSPCardPath, ManagerValuesAreSharedWhileTheyHaveRoom)
{
    int32_t value = -1;
    // The manager is asked here too and has no value yet. This is why its count reaches 2 after
    // the next call.
    EXPECT_EQ(mono->GuardedGetDSPWithRoom(&value), -7077);  // the manager has none
    engine.SetDSPManagerValue(33);
    EXPECT_EQ(mono->GuardedGetDSPWithRoom(&value), 0);
    EXPECT_EQ(value, 33);
    EXPECT_EQ(*group->GetSharedListB(), (std::vector<int32_t>{33}));
    EXPECT_EQ(engine.CountCalls("IHostDSPManager::GetDSPManagerValue"), 2);
    // One output fits the default capacity of 1; two never do.
    EXPECT_TRUE(mono->HasCountRoom(33));
    EXPECT_FALSE(stereo->HasCountRoom(33));
    // The shared value has room, so it is reused without asking the manager again.
    EXPECT_EQ(mono->GuardedGetDSPWithRoom(&value), 0);
    EXPECT_EQ(engine.CountCalls("IHostDSPManager::GetDSPManagerValue"), 2);

    int32_t id = 0;
    ASSERT_EQ(mono->CreateProcess(&id), 0);
    CDSPProcess* process = dynamic_cast<CDSPProcess*>(mono->FindProcess(id));
    process->SetDSPWord(33);
    // Once a process holds word 33, the count no longer fits, and releasing the value is refused
    // without telling the manager.
    EXPECT_FALSE(mono->HasCountRoom(33));
    EXPECT_EQ(mono->GuardedReleaseUnusedDSP(33), 0);
    EXPECT_EQ(engine.CountCalls("IHostDSPManager::SetDSPManagerValue"), 0);
    process->ClearDSPWord();
    EXPECT_EQ(mono->GuardedReleaseUnusedDSP(33), 0);
    EXPECT_EQ(engine.CountCalls("IHostDSPManager::SetDSPManagerValue"), 1);
    EXPECT_TRUE(group->GetSharedListB()->empty());
}

TEST_F(DSPCardPath, TheGroupReleasesEntriesNoProcessUses)
{
    CProcessDSP* used = nullptr;
    ASSERT_EQ(mono->GuardedFindOrAddDSP(&used, 0), 0);
    used->IncrementUseCount();
    // A copy of the chip with next cleared gives a second entry that no process uses.
    SHostDSPChip other = chip;
    other.next = nullptr;
    CProcessDSP* unused = nullptr;
    ASSERT_EQ(group->AttachDSPProcess(&other, &unused, ToHostWord(&other), 1), 0);
    EXPECT_EQ(group->GetDSPEntries()->size(), 2u);
    EXPECT_EQ(group->ReleaseUnusedEntries(), 0);
    EXPECT_EQ(*group->GetDSPEntries(), (std::vector<CProcessDSP*>{used}));
    used->DecrementUseCount();
    // Decrementing twice drives the use count below zero, which makes the entry report an error.
    used->DecrementUseCount();
    EXPECT_EQ(group->ReleaseUnusedEntries(), -7150);  // an entry in error stops the walk
    EXPECT_EQ(group->GetDSPEntries()->size(), 1u);
    // The count is raised back to zero before the group is deleted.
    used->IncrementUseCount();
    // The group's own end detaches and deletes what is left.
}

TEST(DSPCardPathLists, ProcessesOnOneChipAreNumberedInTurn)
{
    CCardType type(kMono, 1);
    int32_t id = 0;
    // No fixture runs here, so the callback is cleared for a type built outside any group.
    CProcessGroupInterface::ClearHostCallback();
    for (HostWord chip : {1, 1, 2, 1})
    {
        ASSERT_EQ(type.CreateProcessObject(&id), 0);
        type.FindProcess(id)->SetDSPID(chip);
    }
    // Chips 1, 1, 2 and 1 yield numbers 1, 2, 1 and 1. The fourth process, on chip 1 again after
    // one on chip 2, is numbered 1, not 3.
    type.NumberProcessesPerDSP();
    std::vector<int16_t> numbers;
    for (CProcess* process : type.GetProcesses())
    {
        numbers.push_back(dynamic_cast<CDSPProcess*>(process)->GetNumberOnDSP());
    }
    EXPECT_EQ(numbers, (std::vector<int16_t>{1, 2, 1, 1}));
    // The type lives on the stack, so its processes are deleted before it goes.
    type.DeleteAllProcesses();
}

}  // namespace
