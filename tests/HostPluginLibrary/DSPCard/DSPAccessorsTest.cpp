/*
 * Tests the DSP accessor functions in their two modes, chosen by a global flag. With the flag
 * clear, they read card, chip and shell record fields directly. With it set, they call driver
 * functions that the host engine records and answers. TearDown clears the flag, releases the DSI
 * library, clears bundle identifiers and resets the engine, so each test starts alike.
 */
#include <gtest/gtest.h>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/DSPCard/DSPAccessors.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "Platform/CoreFoundation/BundleRegistry.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/TestHost.h"

namespace {

class DSPAccessorsFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The flag is cleared before the library is released, so no later accessor call is sent to
        // a driver that is gone.
        SetDSIAccessorFlag(false);
        ReleaseDSILibrary();
        Platform::ClearBundleIdentifiers();
        Platform::CHostEngine::Get().Reset();
    }
};

TEST_F(DSPAccessorsFixture, RecordsReadDirectlyWithoutTheFlag)
{
    struct Case
    {
        int32_t card;
        int32_t chip;
        int32_t driver;
        bool presto;
    };
    // Each row gives a card type and chip number, with the driver type and presto answer expected.
    // For card 28, chip 2 is presto and chip 3 is not. Card 7 yields driver -1.
    const Case cases[] = {
        {10, 0, 1072, false},  {18, 0, 60960, false}, {20, 0, 61056, false}, {21, 0, 61072, false},
        {25, 0, 61120, false}, {26, 5, 61120, true},  {28, 2, 61120, true},  {28, 3, 61120, false},
        {29, 0, 61120, false}, {31, 3, 61120, true},  {31, 4, 61120, false}, {7, 0, -1, false},
    };
    for (const Case& c : cases)
    {
        SHostDSPCard card = {nullptr, c.card, nullptr};
        SHostDSPChip chip = {};
        chip.card = &card;
        chip.chipNumber = c.chip;
        int32_t driver = 0;
        // The call reports 0 even for card 7, whose driver type comes back as -1.
        EXPECT_EQ(GetDriverType(&chip, &driver), 0);
        EXPECT_EQ(driver, c.driver) << c.card;
        EXPECT_EQ(IsPresto(&chip), c.presto) << c.card << " " << c.chip;
        EXPECT_EQ(IsCardType21(&chip), c.card == 21);
        EXPECT_EQ(IsCardType18(&chip), c.card == 18);
    }

    SHostDSPChip second = {};
    // Only the second chip has flag bit 9 set. IsDSP321 reports 1 for it and 0 for the first.
    second.flags = 1u << 9;
    SHostDSPChip first = {};
    first.next = &second;
    first.shell = &second;
    // The starting 9 shows that the call overwrites the output in both cases.
    uint8_t is321 = 9;
    EXPECT_EQ(IsDSP321(&first, &is321), 0);
    EXPECT_EQ(is321, 0);
    EXPECT_EQ(IsDSP321(&second, &is321), 0);
    EXPECT_EQ(is321, 1);
    SHostDSPChip* next = nullptr;
    // With the flag clear, the next chip, client value and shell pointer come straight from the
    // chip record's fields.
    EXPECT_EQ(GetNextDSP(&first, &next), 0);
    EXPECT_EQ(next, &second);
    EXPECT_EQ(SetDSPClientValue(&first, 77), 0);
    HostWord value = 0;
    EXPECT_EQ(GetDSPClientValue(&first, &value), 0);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(GetDSPShellPointer(&first), &second);
    EXPECT_EQ(DSPWaitHostBit(&first, 3), -1);  // not one of the six masks

    void* shell = nullptr;
    // A new shell's id, standard mark and maxLocation are read back through its record.
    // maxLocation starts at 0.
    ASSERT_EQ(CreateDSPShell(&shell), 0);
    SetShellID(shell, 5);
    SetShellIsStandard(shell, 1);
    EXPECT_EQ(static_cast<SHostDSPShell*>(shell)->id, 5);
    EXPECT_EQ(static_cast<SHostDSPShell*>(shell)->isStandard, 1);
    EXPECT_EQ(static_cast<SHostDSPShell*>(shell)->maxLocation, 0);
    EXPECT_EQ(DestroyDSPShell(shell), 0);
}

TEST_F(DSPAccessorsFixture, TheFlagSendsEveryAccessorToTheDriver)
{
    Platform::RegisterStandInFrameworks();
    // The frameworks must be registered and the driver initialised before SelectDSPAccessors can
    // ask it anything.
    ASSERT_EQ(InitSADriver(), 0);
    // The stand-in driver lists no cards or chips: the flag stays clear.
    SelectDSPAccessors();
    EXPECT_FALSE(GetDSIAccessorFlag());
    EXPECT_FALSE(IsCardTypePresent(18));
    EXPECT_FALSE(HasDSP321());

    // The flag is forced on, so the calls below go to the driver even though it lists nothing.
    SetDSIAccessorFlag(true);
    SHostDSPChip chip = {};
    // The chip's shell field points at the chip itself. A null answer below therefore shows the
    // value came from the driver, not the field.
    chip.shell = &chip;
    Platform::CHostEngine& engine = Platform::CHostEngine::Get();
    // The engine's answer has bits above the low 16, so the return value shows they are dropped.
    engine.SetResult("DsiIsDSP321", 0x10003);
    uint8_t is321 = 0;
    EXPECT_EQ(IsDSP321(&chip, &is321), 3);  // the driver's code, as 16 bits
    EXPECT_EQ(DSPWaitHostBit(&chip, 8), 0);
    std::vector<Platform::SHostCall> calls = engine.GetCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().function, "DsiWaitHostBit");
    EXPECT_EQ(calls.back().arguments[1], 7);  // mask 8 is bit 7
    EXPECT_EQ(calls.back().arguments[3], 1000000000);
    EXPECT_EQ(GetDSPShellPointer(&chip), nullptr);
}

TEST_F(DSPAccessorsFixture, CardPresenceNeedsTheDriver)
{
    // No driver is initialised in this test, so the presence check throws CDAEError instead of
    // returning.
    try
    {
        IsCardTypePresent(18);
        ADD_FAILURE() << "no driver";
    }
    catch (const CDAEError& error)
    {
        EXPECT_LT(error.code, 0);
    }
}

}  // namespace
