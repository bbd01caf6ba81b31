#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/DSPCard/DSPAccessors.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/DSPCard/ProcessDSP.h"
#include "Platform/Carbon/Log.h"
#include "Platform/Carbon/ResourceRegistry.h"
#include "Platform/CoreFoundation/BundleRegistry.h"
#include "Platform/Host/Engine/DSIDriver.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/TestHost.h"

namespace {

// The path buffer is zero-filled, so the returned string ends at the first NUL. The copied URL is
// released before returning because the bytes already live in the local buffer.
std::string BundlePath(CFBundleRef bundle)
{
    CFURLRef url = CFBundleCopyBundleURL(bundle);
    uint8_t path[1024] = {};
    CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
    CFRelease(url);
    return reinterpret_cast<const char*>(path);
}

// A card-18 chip of the stand-in driver, reached through the driver's functions.
class ProcessDSPFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here stops SetUp, and gtest then skips the test body, so no test runs
        // against a half-bound driver.
        Platform::RegisterStandInFrameworks();
        engine.Reset();
        ASSERT_EQ(InitSADriver(), 0);
        ASSERT_EQ(BindDAELibrary(), 0);
        // Card type 18 is the type for which GetNewCProcessDSP returns a plain CProcessDSP.
        card.cardType = 18;
        chip.card = &card;
        driver.SetChips(&chip);
        // Attach, load and detach are expected to put the chip back on this shell, so its address
        // is what the traffic checks compare against.
        driver.SetShells(&firstShell);
        SetDSIAccessorFlag(true);
    }
    void TearDown() override
    {
        // The log sink is cleared because tests install lambdas that capture a local vector by
        // reference, and that vector is gone once the test body ends.
        SetDSIAccessorFlag(false);
        ReleaseDSILibrary();
        ReleaseDAELibrary();
        Platform::ClearBundleIdentifiers();
        Platform::ClearResources(nullptr);
        Platform::SetLogSink(nullptr);
        engine.Reset();
    }

    // The words sent by the message commands, one list per message.
    std::vector<std::vector<int32_t>> SentMessages() const
    {
        std::vector<std::vector<int32_t>> messages;
        for (const Platform::SChipTraffic& entry : driver.GetTraffic("DsiDoHostCommandWithDataList"))
        {
            EXPECT_EQ(entry.chip, &chip);
            EXPECT_EQ(entry.arguments, (std::vector<HostWord>{13 + 18, 0}));  // message command + base, not first
            messages.push_back(entry.sent);
        }
        return messages;
    }

    // Both are process-wide singletons; the references only name them, and SetUp and TearDown
    // reset their state.
    Platform::CHostEngine& engine = Platform::CHostEngine::Get();
    Platform::CHostDSIDriver& driver = Platform::CHostDSIDriver::Get();
    SHostDSPCard card = {};
    SHostDSPChip chip = {};
    SHostDSPShell firstShell = {};
};

TEST(ProcessDSPCreation, TheCardTypeChoosesTheObject)
{
    // A null type marks a card for which GetNewCProcessDSP must throw instead of returning an
    // object.
    struct Case
    {
        int32_t cardType;
        int32_t chipNumber;
        uint32_t flags;
        const std::type_info* type;
    };
    const Case cases[] = {
        {18, 0, 0, &typeid(CProcessDSP)},
        {21, 0, 0, &typeid(COnyxChipDSP)},
        {26, 0, 0, &typeid(CPrestoChipDSP)},
        {7, 0, 1u << 9, &typeid(C321ChipDSP)},
        {7, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SHostDSPCard card = {nullptr, c.cardType, nullptr};
        SHostDSPChip chip = {};
        chip.card = &card;
        chip.chipNumber = c.chipNumber;
        chip.flags = c.flags;
        if (!c.type)
        {
            try
            {
                // Deleting the result means an object returned by mistake is not leaked before the
                // failure is recorded.
                delete GetNewCProcessDSP(&chip);
                ADD_FAILURE() << "no object for card type " << c.cardType;
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_STREQ(error.what(), "unrecognized card type in GetNewCProcessDSP()");
            }
            continue;
        }
        CProcessDSP* object = GetNewCProcessDSP(&chip);
        // Dereferencing the pointer inside typeid gives the most-derived class, so each subclass
        // is told apart from CProcessDSP.
        EXPECT_EQ(typeid(*object), *c.type) << c.cardType;
        delete object;
    }
}

TEST_F(ProcessDSPFixture, AttachLoadAndDetachThroughTheDriver)
{
    CFBundleRef bundle = CFBundleGetMainBundle();
    const uint8_t code[] = {1, 2, 3, 4, 5, 6};
    // Adds a six-byte 'SACD' resource with id 5 at the main bundle's path. The open-file count
    // taken next lets the test check that loading closes every resource file it opens, even when
    // it throws.
    Platform::AddResource(BundlePath(bundle).c_str(), FourCharCode("SACD"), 5, "", code, sizeof code);
    const int openFiles = Platform::CountOpenResourceFiles();

    CProcessDSP* object = GetNewCProcessDSP(&chip);
    ASSERT_EQ(object->AttachDSP(&chip), 0);
    EXPECT_NE(object->GetCriticalSection(), 0);
    // Attaching creates a standard shell with id 'Digi' whose host code handler is
    // DSPHostCodeHandler.
    SHostDSPShell* shell = static_cast<SHostDSPShell*>(object->GetShell());
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->id, static_cast<HostWord>(FourCharCode("Digi")));
    EXPECT_EQ(shell->isStandard, 1);
    EXPECT_EQ(shell->hostCodeHandler, reinterpret_cast<void*>(&DSPHostCodeHandler));
    EXPECT_EQ(object->GetRegisterBlock(), nullptr);  // the driver owns the host port

    driver.ClearTraffic();
    object->LoadDSPCode(&bundle, 5);
    ASSERT_NE(shell->dspCode, nullptr);
    EXPECT_EQ(std::memcmp(shell->dspCode, code, sizeof code), 0);
    std::vector<Platform::SChipTraffic> traffic = driver.GetTraffic();
    // Reset, then install the driver's first shell, then install ours with the object as its
    // client.
    ASSERT_EQ(traffic.size(), 3u);
    // The chip held no shell of ours: it is reset to the driver's first shell, then given ours.
    EXPECT_EQ(traffic[0].function, "ResetDSP");
    EXPECT_EQ(traffic[1].arguments, (std::vector<HostWord>{ToHostWord(&firstShell), 0}));
    // The object is cast to CDSP* before conversion because the driver is given the CDSP base's
    // address, which need not equal the CProcessDSP address.
    EXPECT_EQ(traffic[2].arguments, (std::vector<HostWord>{ToHostWord(shell), ToHostWord(static_cast<CDSP*>(object))}));
    EXPECT_EQ(chip.clientValue, ToHostWord(static_cast<CDSP*>(object)));
    EXPECT_EQ(Platform::CountOpenResourceFiles(), openFiles);

    try
    {
        // Resource 6 does not exist, so a CDAEError with code -7061 is expected. The open-file
        // count must still match afterwards.
        object->LoadDSPCode(&bundle, 6);
        ADD_FAILURE() << "no code resource 6";
    }
    catch (const CDAEError& error)
    {
        EXPECT_EQ(error.code, -7061);
    }
    EXPECT_EQ(Platform::CountOpenResourceFiles(), openFiles);

    driver.ClearTraffic();
    // Detaching clears host bit 10, puts the first shell back and zeroes the chip's client value.
    object->DetachDSP();
    traffic = driver.GetTraffic();
    ASSERT_EQ(traffic.size(), 2u);
    EXPECT_EQ(traffic[0].function, "DsiSetHostBit");
    EXPECT_EQ(traffic[0].arguments, (std::vector<HostWord>{10, 0}));
    EXPECT_EQ(traffic[1].arguments, (std::vector<HostWord>{ToHostWord(&firstShell), 0}));
    EXPECT_EQ(chip.clientValue, 0);

    // Deleting the object frees both its shell and its critical section.
    delete object;
    EXPECT_EQ(driver.CountShells(), 0);
    EXPECT_EQ(engine.CountCriticalSections(), 0);
}

TEST_F(ProcessDSPFixture, MessagesReachTheChipUnderTheMessageCommand)
{
    CProcessDSP object;
    ASSERT_EQ(object.AttachDSP(&chip), 0);
    // Connection addresses are sent with this base added; for example, ConnectInput's last
    // argument 4 goes out as 4 + 0xFFC0.
    const int32_t base = 0xFFC0;
    driver.ClearTraffic();
    object.ConnectInput(1, 2, 3, 4);
    object.DisconnectOutput(1, 2, 3);
    object.SendFlagMessage6(5, 6, true);
    object.SendFlagMessage7(5, 6, false);
    object.SetConnectionAddress(9);
    object.SetConnectionAddresses(10, 11);
    object.SendMessage15(true);
    // Messages without a source send -1, -1 in its place. DisconnectOutput always ends with 63 +
    // base, and the flag messages send 0xFFFFFF for true and 0 for false.
    EXPECT_EQ(SentMessages(), (std::vector<std::vector<int32_t>>{
                                  {1, 1, 2, 3, 4 + base},
                                  {2, 1, 2, 3, 63 + base},
                                  {6, 5, 6, 0xFFFFFF},
                                  {7, 5, 6, 0},
                                  {7, -1, -1, 9 + base},
                                  {8, -1, -1, 10 + base, 11 + base},
                                  {15, -1, -1, 1},
                              }));
    int16_t first = 0, second = 0;
    // Returns the last pair given to SetConnectionAddresses, without the base.
    object.GetConnectionAddresses(&first, &second);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 11);
    EXPECT_EQ(object.GetLockDepth(), 0);  // every message left the lock again

    // The version is asked twice, the answer read only the first time.
    driver.ClearTraffic();
    // Queued words are what the chip hands back to the next receives on that chip.
    driver.QueueWords(&chip, {42});
    EXPECT_EQ(object.QueryVersion(), 42);
    std::vector<Platform::SChipTraffic> traffic = driver.GetTraffic();
    ASSERT_EQ(traffic.size(), 2u);
    EXPECT_EQ(traffic[0].received, (std::vector<int32_t>{42}));
    EXPECT_TRUE(traffic[1].received.empty());

    // A long message is refused while message 12 answers -1.
    driver.ClearTraffic();
    driver.QueueWords(&chip, {-1});
    // A reply of -1 to message 12 makes the call return -7433 without sending message 11.
    EXPECT_EQ(object.SendLongMessage(1, 2, 0x12345678), -7433);
    EXPECT_EQ(SentMessages(), (std::vector<std::vector<int32_t>>{{12, -1, -1}}));
    driver.ClearTraffic();
    driver.QueueWords(&chip, {0});
    EXPECT_EQ(object.SendLongMessage(1, 2, 0x12345678), 0);
    // The long value is split into its high byte and its low 24 bits: 0x12345678 becomes 0x12 and
    // 0x345678.
    EXPECT_EQ(SentMessages().back(), (std::vector<int32_t>{11, -1, -1, 1, 2, 0x12, 0x345678}));

    // Reply words combine as the low byte of the first over the low 24 bits of the second, also
    // when the first is negative (reported to the debugger).
    std::vector<std::string> logged;
    Platform::SetLogSink([&](const char* text) { logged.push_back(text); });
    driver.QueueWords(&chip, {-2, 0x7FABCDEF});
    // The low byte of -2 is 0xFE and the low 24 bits of 0x7FABCDEF are 0xABCDEF, which gives
    // 0xFEABCDEF.
    EXPECT_EQ(static_cast<uint32_t>(object.GetCurrentTimeOfDay()), 0xFEABCDEFu);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("CProcessDSP::GetCurrentTimeOfDay TODHi is negative!;g"), std::string::npos);
    int32_t out = 0;
    EXPECT_EQ(object.QueryLong(true, 3, -1, &out), 1);  // nothing sent
    driver.QueueWords(&chip, {0x01, 0x000002});
    EXPECT_EQ(object.QueryLong(false, 3, 4, &out), 0);
    // 0x01 over 0x000002 gives 0x01000002.
    EXPECT_EQ(out, 0x01000002);
}

TEST_F(ProcessDSPFixture, StateDataIsCheckedBeforeAnythingIsSent)
{
    CProcessDSP object;
    ASSERT_EQ(object.AttachDSP(&chip), 0);
    std::vector<std::string> logged;
    Platform::SetLogSink([&](const char* text) { logged.push_back(text); });
    // The 16-byte handle holds four 32-bit words, so a count of 5 overruns it. x holds 7 and 8,
    // and y holds 9.
    Handle small = NewHandleClear(16);
    Handle x = NewHandleClear(8);
    reinterpret_cast<int32_t*>(*x)[0] = 7;
    reinterpret_cast<int32_t*>(*x)[1] = 8;
    Handle y = NewHandleClear(4);
    reinterpret_cast<int32_t*>(*y)[0] = 9;
    driver.ClearTraffic();

    // Every call here must fail with -108 before any traffic: null X, an X count larger than the
    // handle, a negative count, a Y handle too small for a count of 2 (8 bytes needed, 4 held),
    // and a null Y.
    EXPECT_EQ(object.SetStateData(nullptr, 1, y, 1, 0, 0, 0, 0, 0), -108);
    EXPECT_EQ(object.SetStateData(small, 5, y, 1, 0, 0, 0, 0, 0), -108);
    EXPECT_EQ(object.SetStateData(small, -1, y, 1, 0, 0, 0, 0, 0), -108);
    EXPECT_EQ(object.SetStateData(x, 2, y, 2, 0, 0, 0, 0, 0), -108);  // Y too small for its count
    EXPECT_EQ(object.SetStateData(x, 2, nullptr, 1, 0, 0, 0, 0, 0), -108);
    EXPECT_TRUE(driver.GetTraffic().empty());
    ASSERT_GE(logged.size(), 2u);
    EXPECT_NE(logged[0].find("CProcessDSP::SetStateData anXStateMem == NULL."), std::string::npos);
    EXPECT_NE(logged[1].find("CProcessDSP::SetStateData anXStateMem valid, but too small!"), std::string::npos);

    // A valid call produces five sends in order: a header block, then X's two words as one block,
    // then three single words.
    EXPECT_EQ(object.SetStateData(x, 2, y, 1, 3, 4, 5, 6, 1), 0);
    std::vector<Platform::SChipTraffic> traffic = driver.GetTraffic();
    ASSERT_EQ(traffic.size(), 5u);
    EXPECT_EQ(traffic[0].sent, (std::vector<int32_t>{9, 6, 1, 5, 2, 4}));
    EXPECT_EQ(traffic[1].sent, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(traffic[2].sent, (std::vector<int32_t>{1}));
    EXPECT_EQ(traffic[3].sent, (std::vector<int32_t>{3}));
    EXPECT_EQ(traffic[4].sent, (std::vector<int32_t>{9}));
    DisposeHandle(small);
    DisposeHandle(x);
    DisposeHandle(y);
}

TEST_F(ProcessDSPFixture, ChipClassesUseTheirOwnCommandsAndSends)
{
    card.cardType = 21;
    COnyxChipDSP onyx;
    ASSERT_EQ(onyx.AttachDSP(&chip), 0);
    driver.ClearTraffic();
    // Onyx host commands are encoded as (command + 58) * 2; the Presto check further down uses
    // (command + 74) * 2.
    onyx.DoHostCommand(2);
    const int32_t words[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(onyx.SendWords(words, 7), 0);
    std::vector<Platform::SChipTraffic> traffic = driver.GetTraffic();
    ASSERT_EQ(traffic.size(), 8u);
    EXPECT_EQ(traffic[0].arguments[0], (2 + 58) * 2);
    std::vector<int32_t> checked;
    for (size_t i = 1; i < traffic.size(); ++i)
    {
        if (traffic[i].function == "DsiSendLo24of32Check")
        {
            checked.push_back(traffic[i].sent.at(0));
        }
    }
    // Of seven words, only the third and seventh go through the checked send; the rest use the
    // plain send.
    EXPECT_EQ(checked, (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(onyx.SendWords(nullptr, 2), -9013);

    CPrestoChipDSP presto;
    presto.AttachDSP(&chip);
    driver.ClearTraffic();
    presto.DoHostCommand(2);
    EXPECT_EQ(driver.GetTraffic().at(0).arguments[0], (2 + 74) * 2);

    // Flag 0x10 maps to host bit 5. Flag 0x40 is refused with -1.
    EXPECT_EQ(onyx.SetFlag(0x10), 0);
    EXPECT_EQ(driver.GetHostBit(&chip, 5), 1);
    EXPECT_TRUE(onyx.IsFlagSet(0x10));
    EXPECT_EQ(onyx.ClearFlag(0x10), 0);
    EXPECT_FALSE(onyx.IsFlagSet(0x10));
    EXPECT_EQ(onyx.SetFlag(0x40), -1);  // not a host flag
    driver.SetHostBit(&chip, 8, 1);
    EXPECT_TRUE(onyx.IsStatusSet(0x100));
    EXPECT_FALSE(onyx.IsStatusSet(0x080));
    // IsStatusSet needs every bit of the mask: with only host bit 8 set, 0x300 is false.
    EXPECT_FALSE(onyx.IsStatusSet(0x300));

    C321ChipDSP dsp321;
    dsp321.AttachDSP(&chip);
    dsp321.SetHostFlag();
    EXPECT_EQ(driver.GetHostBit(&chip, 5), 1);
    driver.SetHostBit(&chip, 7, 1);
    EXPECT_EQ(dsp321.GetHostFlagB(), 1);
    dsp321.ClearHostFlag();
    EXPECT_EQ(dsp321.GetHostFlagA(), 0);
    // The 321 chip reads flag B from host bit 7, and its address base is 0x801800.
    EXPECT_EQ(dsp321.GetAddressBase(), 0x801800);
}

TEST(ProcessDSPHostPort, RegistersAreReadAndWrittenDirectlyWithoutTheDriver)
{
    // Each register uses the last byte of a four-byte slot: control at 3, command at 7, status at
    // 11, and the data word's high, middle and low bytes at 23, 27 and 31.
    uint8_t registers[32] = {};
    registers[3] = 0xFF;   // control
    registers[11] = 0x07;  // status: receive, send and command ready
    registers[23] = 0x80;
    registers[27] = 0x00;
    registers[31] = 0x01;
    SHostDSPCard card = {nullptr, 18, nullptr};
    SHostDSPChip chip = {};
    chip.card = &card;
    chip.hostPort = registers;
    Platform::RegisterStandInFrameworks();
    ASSERT_EQ(InitSADriver(), 0);

    CProcessDSP object;
    // With no chip attached, ReceiveWord gives -1, and host commands and Execute give -7201.
    EXPECT_EQ(object.ReceiveWord(), -1);  // no chip yet
    EXPECT_EQ(object.DoHostCommand(1), -7201);
    EXPECT_EQ(object.Execute(1), -7201);
    object.AttachDSP(&chip);
    EXPECT_EQ(registers[3], 0xFE);  // bit 0 of the control register cleared
    EXPECT_TRUE(object.IsCardType18());
    EXPECT_EQ(object.ReceiveWord(), -8388607);  // 0x800001 sign-extended
    EXPECT_EQ(object.DoHostCommand(5), 0);
    // A card-18 command byte is the command plus 18 with bit 7 set: 5 gives 0x97.
    EXPECT_EQ(registers[7], (5 + 18) | 0x80);
    EXPECT_EQ(object.SendWord(0x123456), 0);
    EXPECT_EQ(registers[23], 0x12);
    EXPECT_EQ(registers[27], 0x34);
    EXPECT_EQ(registers[31], 0x56);
    int32_t read[2] = {};
    // A negative count or a null buffer gives -9013 before any register is touched.
    EXPECT_EQ(object.DoHostCommandWithData(1, -1, read, 0, nullptr), -9013);
    EXPECT_EQ(object.DoHostCommandWithData(1, 2, nullptr, 0, nullptr), -9013);
    EXPECT_EQ(object.DoHostCommandWithData(1, 2, read, 0, nullptr), 0);
    // The data registers still hold the word just sent, so the second word read is 0x123456.
    EXPECT_EQ(read[1], 0x123456);

    // A lock taken twice is left twice; a stray unlock changes nothing.
    EXPECT_EQ(object.Lock(), 1);
    EXPECT_EQ(object.Lock(), 0);
    object.Unlock();
    object.Unlock();
    object.Unlock();
    EXPECT_EQ(object.GetLockDepth(), 0);
    EXPECT_EQ(object.Lock(), 1);
    object.Unlock();
    // Without the fixture, this test undoes its own driver, bundle and engine setup.
    ReleaseDSILibrary();
    Platform::ClearBundleIdentifiers();
    Platform::CHostEngine::Get().Reset();
}

TEST(ProcessDSPHostPort, OnyxChipsUseThirtyTwoBitRegistersAndGiveUpAfterThirtyTicks)
{
    uint32_t registers[4] = {};  // control, command, status, data
    SHostDSPCard card = {nullptr, 21, nullptr};
    SHostDSPChip chip = {};
    chip.card = &card;
    chip.hostPort = reinterpret_cast<volatile uint8_t*>(registers);
    COnyxChipDSP onyx;
    onyx.AttachDSP(&chip);
    // The command register gets (3 + 58) * 2 + 1 = 123. The status never shows ready, yet the call
    // returns 0 once it stops waiting.
    EXPECT_EQ(onyx.DoHostCommand(3), 0);  // the chip never takes it: ends quietly after the wait
    EXPECT_EQ(registers[1], static_cast<uint32_t>((3 + 58) * 2 + 1));
    registers[2] = 3;  // receive and send ready
    registers[3] = 0x00FFFFFE;
    // Only the low 24 bits are read and then sign-extended, so 0x00FFFFFE gives -2.
    EXPECT_EQ(onyx.ReceiveWord(), -2);
    EXPECT_EQ(onyx.SendWord(0x7123456), 0);
    // Only the low 24 bits are written, so 0x7123456 leaves 0x123456.
    EXPECT_EQ(registers[3], 0x123456u);
    registers[2] = 0;
    // A status that never shows the bit gives -7218; an object with no chip gives -7201.
    EXPECT_EQ(onyx.WaitForStatus(2), -7218);
    COnyxChipDSP unattached;
    EXPECT_EQ(unattached.WaitForStatus(2), -7201);
}

TEST_F(ProcessDSPFixture, ShellRoutinesAndExportsReachTheChipsObject)
{
    // Only routines 256 through 273 have handlers; those outside the range give null.
    for (int16_t routine : {0, 255, 274, -1})
    {
        EXPECT_EQ(DSPHostCodeHandler(routine), nullptr) << routine;
    }
    for (int16_t routine = 256; routine <= 273; ++routine)
    {
        EXPECT_NE(DSPHostCodeHandler(routine), nullptr) << routine;
    }
    // With this record, Dispatcher returns the fourth field, 77. Setting kind to 1 makes it return
    // 0, as a null record also does.
    SDSPDispatchRecord record = {1, 0, 256, 77, 0};
    EXPECT_EQ(Dispatcher(&record), 77);
    record.kind = 1;
    EXPECT_EQ(Dispatcher(&record), 0);
    EXPECT_EQ(Dispatcher(nullptr), 0);

    // The handlers are cast to the signatures these tests call them with: routine 256 takes a chip
    // and two words, and routine 266 takes only a chip.
    typedef int16_t (*ThreeWords)(SHostDSPChip*, HostWord, HostWord);
    typedef int16_t (*OneChip)(SHostDSPChip*);
    ThreeWords getXWord = reinterpret_cast<ThreeWords>(DSPHostCodeHandler(256));
    OneChip initShell = reinterpret_cast<OneChip>(DSPHostCodeHandler(266));
    // The chip has no client object yet, so the handler gives -7201 and CDSPGetLoLong gives 0.
    EXPECT_EQ(getXWord(&chip, 1, 2), -7201);  // no object on the chip yet
    EXPECT_EQ(CDSPGetLoLong(&chip), 0);
    EXPECT_EQ(CDSPGetLoLong(nullptr), 0);

    CProcessDSP object;
    object.AttachDSP(&chip);
    // The client value is set by hand, as LoadDSPCode would do, so the exported routines find the
    // object through the chip.
    chip.clientValue = ToHostWord(static_cast<CDSP*>(&object));
    driver.ClearTraffic();
    EXPECT_EQ(getXWord(&chip, 1, 2), 0);
    EXPECT_EQ(initShell(&chip), 0);  // the shell command 0 under the lock
    CDSPDoHostCommand(&chip, 3);
    CDSPSendLoLong(&chip, 0x55);
    // A null chip must produce no traffic, which is why the list below holds exactly five calls.
    CDSPDoHostCommand(nullptr, 3);
    driver.QueueWords(&chip, {-5});
    EXPECT_EQ(CDSPGetLoLong(&chip), -5);
    std::vector<Platform::SChipTraffic> traffic = driver.GetTraffic();
    ASSERT_EQ(traffic.size(), 5u);
    EXPECT_EQ(traffic[0].function, "SGetXWord");
    EXPECT_EQ(traffic[0].arguments, (std::vector<HostWord>{1, 2}));
    EXPECT_EQ(traffic[1].function, "DsiDoHostCommand");
    // The shell's command 0 goes out as 0 + 18, the card-18 encoding without the ready bit.
    EXPECT_EQ(traffic[1].arguments[0], 0 + 18);
    EXPECT_EQ(traffic[2].arguments[0], 3 + 18);
    EXPECT_EQ(traffic[3].sent, (std::vector<int32_t>{0x55}));
    EXPECT_EQ(traffic[4].received, (std::vector<int32_t>{-5}));
}

}  // namespace
