/*
 * Checks the library's error guards and small helpers. The guards throw CDAEError codes,
 * CallGroupFunctorSafely turns thrown exceptions into return codes, and the other tests cover stem
 * channel counts, the option-key check, length-prefixed string routines, name fitting and stem
 * info list queries. SPascal builds length-prefixed strings in 256-byte buffers. SThrowing and
 * CallSafely adapt a lambda to SGenFuncRetLong, and CodeOf runs a guard and returns the code it
 * threw, or 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Utilities/HostUtilities.h"
#include "HostPluginLibrary/Utilities/PascalString.h"
#include "HostPluginLibrary/Utilities/StemInfo.h"
#include "Platform/Carbon/InputState.h"

namespace {

// A Pascal string in a 256-byte buffer.
struct SPascal
{
    explicit SPascal(const std::string& text = "")
    {
        // The text must be at most 255 bytes, since its size becomes the single length byte and
        // the copy lands after it.
        bytes[0] = static_cast<unsigned char>(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
    // Zero-initialised, so a default SPascal is the empty string.
    unsigned char bytes[256] = {};
};

template <typename Throw>
struct SThrowing : SGenFuncRetLong
{
    explicit SThrowing(Throw action) : action(action) {}
    // Returns whatever the wrapped lambda returns, or lets its exception escape to
    // CallGroupFunctorSafely.
    int32_t operator()() override { return action(); }
    Throw action;
};

template <typename Throw>
int32_t CallSafely(Throw action)
{
    SThrowing<Throw> functor(action);
    return CallGroupFunctorSafely(functor);
}

// Only CDAEError is caught here. Any other exception type leaves CodeOf uncaught.
int32_t CodeOf(void (*guard)())
{
    try
    {
        guard();
    }
    catch (const CDAEError& error)
    {
        return error.code;
    }
    return 0;
}

TEST(DAEError, GuardsThrowTheirCodes)
{
    int anything = 0;
    EXPECT_EQ(CodeOf([] { ThrowIfFalse(false); }), -7400);
    EXPECT_EQ(CodeOf([] { ThrowIfNull(nullptr); }), -7053);
    EXPECT_EQ(CodeOf([] { ThrowIfError(-9145); }), -9145);
    // Formats 0 to 10 are valid, so both 11 and -1 throw -7401.
    EXPECT_EQ(CodeOf([] { GetStemChannelCount(11); }), -7401);
    EXPECT_EQ(CodeOf([] { GetStemChannelCount(-1); }), -7401);
    EXPECT_NO_THROW(ThrowIfFalse(true));
    EXPECT_NO_THROW(ThrowIfNull(&anything));
    EXPECT_NO_THROW(ThrowIfError(0));
}

TEST(DAEError, CallGroupFunctorSafelyTurnsEveryExceptionIntoACode)
{
    EXPECT_EQ(CallSafely([]() -> int32_t { return 42; }), 42);
    EXPECT_EQ(CallSafely([]() -> int32_t { throw CDAEError(-7125); }), -7125);
    // -70000 lies outside the int16_t range and still comes back whole.
    EXPECT_EQ(CallSafely([]() -> int32_t { throw CDAEError(-70000); }), -70000);  // the whole code
    // std::bad_alloc maps to -9006. Every other non-CDAEError exception, whether an int or a
    // std::string, maps to -7401.
    EXPECT_EQ(CallSafely([]() -> int32_t { throw std::bad_alloc(); }), -9006);
    EXPECT_EQ(CallSafely([]() -> int32_t { throw 5; }), -7401);
    EXPECT_EQ(CallSafely([]() -> int32_t { throw std::string("x"); }), -7401);
}

TEST(HostUtilities, StemChannelCounts)
{
    // Indexed by format, so format 8 has 6 channels.
    const int32_t expected[] = {1, 2, 3, 4, 4, 5, 6, 6, 7, 7, 8};
    for (int32_t format = 0; format <= 10; ++format)
    {
        EXPECT_EQ(GetStemChannelCount(format), expected[format]) << format;
    }
}

TEST(HostUtilities, OptionKeyIsKeyCode58)
{
    Platform::ResetInput();
    EXPECT_FALSE(IsOptionKeyDown());
    Platform::SetKeyDown(59, true);  // Control, the next bit
    EXPECT_FALSE(IsOptionKeyDown());
    Platform::SetKeyDown(58, true);
    EXPECT_TRUE(IsOptionKeyDown());
    // Input state is cleared again so later tests start with no keys down.
    Platform::ResetInput();
}

TEST(PascalString, CopyAppendAndCompare)
{
    SPascal long300(std::string(255, 'x'));
    SPascal out;
    // CopyPString63 keeps the first 63 of the 255 characters, while CopyPString copies all 255.
    CopyPString63(long300.bytes, out.bytes);
    EXPECT_EQ(out.Text(), std::string(63, 'x'));
    CopyPString(long300.bytes, out.bytes);
    EXPECT_EQ(out.Text(), std::string(255, 'x'));

    struct Case
    {
        int32_t limit;
        const char* destination;
        const char* source;
        const char* result;
    };
    // The limit is the largest total length allowed. For example, "ab" with limit 5 takes three
    // characters of "Other". A destination already at or over the limit is left as it is.
    const Case cases[] = {
        {5, "ab", "Other", "abOth"},     // as many as fit
        {5, "abcde", "Other", "abcde"},  // at the limit: nothing
        {3, "abcde", "Other", "abcde"},  // over the limit: nothing, nothing cut
        {0, "", "Other", ""},           {-4, "", "Other", ""}, {31, "Byp", "ass", "Bypass"},
    };
    for (const Case& c : cases)
    {
        SPascal destination(c.destination);
        SPascal source(c.source);
        AppendPString(c.limit, source.bytes, destination.bytes);
        EXPECT_EQ(destination.Text(), c.result) << c.limit << " " << c.destination;
    }
    // A limit beyond 255 is still 255.
    SPascal full(std::string(250, 'y'));
    AppendPString(100000, long300.bytes, full.bytes);
    // 250 + 255 characters would overflow, so the length stops at 255.
    EXPECT_EQ(full.bytes[0], 255);

    SPascal a("abc"), b("abc"), c("abd"), d("ab");
    EXPECT_TRUE(EqualPStrings(a.bytes, b.bytes));
    EXPECT_FALSE(EqualPStrings(a.bytes, c.bytes));
    EXPECT_FALSE(EqualPStrings(a.bytes, d.bytes));
    // Two nulls compare equal, but a null against a real string does not.
    EXPECT_TRUE(EqualPStrings(nullptr, nullptr));
    EXPECT_FALSE(EqualPStrings(a.bytes, nullptr));
    // Null strings are refused without a crash.
    CopyPString(nullptr, out.bytes);
    EXPECT_EQ(out.bytes[0], 0);
    AppendPString(10, nullptr, out.bytes);
    CopyPString63(a.bytes, nullptr);
}

TEST(PascalString, PaddedNumbers)
{
    struct Case
    {
        int32_t number;
        int32_t width;
        const char* before;
        const char* result;
    };
    // Width is the minimum digit count, padded with zeros before the sign. So -7 at width 3
    // becomes "0-7", and width 0 adds no padding.
    const Case cases[] = {
        {7, 3, "", "007"}, {1234, 3, "", "1234"}, {42, 2, "In ", "In 42"}, {-7, 3, "", "0-7"}, {5, 0, "", "5"},
    };
    for (const Case& c : cases)
    {
        SPascal destination(c.before);
        AppendPaddedNumber(c.number, destination.bytes, c.width);
        EXPECT_EQ(destination.Text(), c.result) << c.number;
    }
    SPascal nearlyFull(std::string(253, 'z'));
    AppendPaddedNumber(7, nearlyFull.bytes, 5);
    // Only 2 bytes remain before 255, so "00007" is cut to its first two characters.
    EXPECT_EQ(nearlyFull.Text(), std::string(253, 'z') + "00");
}

TEST(PascalString, FitNameToLengthTakesTheFirstVariantThatFits)
{
    struct Case
    {
        const char* name;
        int32_t limit;
        const char* result;
    };
    // Variants are separated by '\n', and the first one whose length is within the limit wins. If
    // none fits, the last variant is cut to the limit. An empty last variant, a limit of 0 or
    // less, or a null name gives "".
    const Case cases[] = {
        {"Bypass\nByp", 31, "Bypass"},
        {"Bypass\nByp", 6, "Bypass"},
        {"Bypass\nByp", 5, "Byp"},
        {"Bypass\nByp", 4, "Byp"},
        {"Bypass\nByp", 2, "By"},  // none fits: the last, cut
        {"Low Shelf Gain\nLS Gain\nLSG", 7, "LS Gain"},
        {"Low Shelf Gain\nLS Gain\nLSG", 3, "LSG"},
        {"Plain", 3, "Pla"},
        {"", 8, ""},
        {"Bypass\n", 3, ""},  // an empty last variant
        {"Bypass", 0, ""},
        {"Bypass", -1, ""},
        {nullptr, 10, ""},
    };
    for (const Case& c : cases)
    {
        // The "garbage" start checks that every case overwrites the output, including the empty
        // results.
        SPascal out("garbage");
        FitNameToLength(out.bytes, c.name, c.limit);
        EXPECT_EQ(out.Text(), c.result) << (c.name ? c.name : "null") << " / " << c.limit;
    }
    // A name longer than any limit is cut at 255 characters.
    std::string huge(1000, 'n');
    SPascal out;
    FitNameToLength(out.bytes, huge.c_str(), 100000);
    EXPECT_EQ(out.Text(), std::string(255, 'n'));
}

TEST(StemInfo, ListQueries)
{
    SFicPlugInStemInfo first = {1, 10, 20, "Left"};
    SFicPlugInStemInfo second = {7, 30, 40, "Right"};  // any non-zero presence reads as 1
    SFicPlugInStemInfo absent = {0, 50, 60, "Gone"};
    // Each item is built from an info and a count. The count decides which numbers StemInfoCovers
    // matches, starting at field a.
    CStemInfoList list = {new CStemInfoItem(&first, 2), new CStemInfoItem(&second, 1), new CStemInfoItem(&absent, 0)};
    EXPECT_EQ(GetNumStemInfos(list), 3);

    SFicPlugInStemInfo out = {};
    GetStemInfo(list, 1, out);
    EXPECT_EQ(out.present, 1u);
    EXPECT_EQ(out.a, 30);
    EXPECT_STREQ(out.name, "Right");
    SFicPlugInStemInfo untouched = {9, 9, 9, "keep"};
    // Indices 3 and -1 are out of range and leave every field as it was.
    GetStemInfo(list, 3, untouched);  // index equal to the count
    GetStemInfo(list, -1, untouched);
    EXPECT_EQ(untouched.present, 9u);
    EXPECT_STREQ(untouched.name, "keep");
    GetStemInfo(list, 2, untouched);  // absent: only the presence changes
    EXPECT_EQ(untouched.present, 0u);
    EXPECT_EQ(untouched.a, 9);

    struct Case
    {
        int32_t number;
        bool covered;
    };
    // The first item covers 10 and 11 (a = 10, count 2) but not 12. The second covers 30. The
    // absent item, with count 0, covers nothing, so 50 is not covered.
    for (const Case& c : {Case{10, true}, Case{11, true}, Case{12, false}, Case{30, true}, Case{50, false}})
    {
        EXPECT_EQ(StemInfoCovers(list, c.number), c.covered) << c.number;
    }
    EXPECT_NO_THROW(CheckStemInfoIndex(list, 2));
    for (int32_t index : {-1, 3})
    {
        try
        {
            CheckStemInfoIndex(list, index);
            ADD_FAILURE() << index;
        }
        catch (const CDAEError& error)
        {
            // Bad indices throw -7103, unlike the -7401 used for stem formats.
            EXPECT_EQ(error.code, -7103);
        }
    }
    ClearStemInfo(out);
    EXPECT_EQ(out.present, 0u);
    EXPECT_EQ(out.a, 0);
    EXPECT_EQ(out.b, 0);
    EXPECT_EQ(out.name[0], 0);
    // ClearStemInfo zeroes the numeric fields and name[0], but "Right" keeps its 't' at index 4.
    EXPECT_EQ(out.name[4], 't');  // only the first 16 bytes
    DeleteStemInfos(list);
    // After DeleteStemInfos, the list holds no items.
    EXPECT_TRUE(list.empty());
}

}  // namespace
