/*
 * Tests the growable char string, its hash functor and ValueToString. Each test builds strings and
 * reads back size, capacity, data and text. Size includes the terminator: a null or default string
 * has size 0 and no buffer, while "" has size 1, yet both give "" from GetCString. Later tests
 * pass a string's own text into its own Append, Insert, Assign, Format and Replace, covering
 * changes while the buffer moves.
 */
#include "Quarn/Core/CharString.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

using Quarn::Core::CCharString;
using Quarn::Core::CCharStringEquals;
using Quarn::Core::CCharStringHash;
using Quarn::Core::ValueToString;

namespace {

// The null and "" forms compare equal despite sizes 0 and 1. A copy of the null form ends with
// size 1.
TEST(CharString, EmptyFormsReadAsEmptyAndCompareEqual)
{
    CCharString fromNull(static_cast<const char*>(nullptr));
    CCharString fromDefault;
    CCharString fromEmpty("");
    CCharString copiedEmpty(fromNull);

    EXPECT_EQ(0, fromNull.GetSize());
    EXPECT_EQ(nullptr, fromNull.GetData());
    EXPECT_EQ(0, fromDefault.GetSize());
    EXPECT_EQ(1, fromEmpty.GetSize());
    EXPECT_EQ(1, copiedEmpty.GetSize());

    for (const CCharString* s : {&fromNull, &fromDefault, &fromEmpty, &copiedEmpty})
    {
        ASSERT_NE(nullptr, s->GetCString());
        EXPECT_STREQ("", s->GetCString());
        EXPECT_EQ(0, s->GetLength());
        EXPECT_TRUE(*s == fromNull);
        EXPECT_TRUE(*s == "");
        EXPECT_TRUE(*s == static_cast<const char*>(nullptr));
        EXPECT_FALSE(*s != fromEmpty);
    }
}

// The list records each new capacity once, so it holds every growth step for sizes 2 through 41.
// The step sequence is fixed, not just a lower bound.
TEST(CharString, AppendingOneCharacterAtATimeFollowsTheGrowthRule)
{
    CCharString s;
    std::vector<int> capacities;
    for (int i = 0; i < 40; ++i)
    {
        s.Append("a");
        if (capacities.empty() || capacities.back() != s.GetCapacity())
            capacities.push_back(s.GetCapacity());
    }
    EXPECT_EQ((std::vector<int>{4, 8, 12, 20, 32, 48}), capacities);
    EXPECT_EQ(40, s.GetLength());
    EXPECT_EQ(41, s.GetSize());
    EXPECT_EQ(std::string(40, 'a'), s.GetCString());
    for (int i = 0; i < 40; ++i)
        s.Append("b");
    EXPECT_EQ(108, s.GetCapacity());  // 72 from 49 bytes, 108 from 73
}

// Empty(false) keeps the buffer and capacity, and Empty(true) frees it. Either way Duplicate still
// returns a fresh one-byte buffer holding the terminator, which the caller frees with delete[].
TEST(CharString, EmptyKeepsOrFreesAndDuplicateGivesOneByte)
{
    for (bool shrink : {false, true})
    {
        CCharString s("hello");
        const int capacity = s.GetCapacity();
        s.Empty(shrink);
        EXPECT_EQ(0, s.GetSize());
        EXPECT_EQ(shrink ? 0 : capacity, s.GetCapacity());
        EXPECT_EQ(shrink, s.GetData() == nullptr);
        char* copy = s.Duplicate();
        EXPECT_EQ('\0', copy[0]);
        delete[] copy;
    }
}

// A negative length leaves "" with size 1. Lengths at or past the current length change nothing.
// Length 2 cuts "abcdef" to "ab", size 3.
TEST(CharString, Truncate)
{
    CCharString s("abc");
    s.Truncate(-5);
    EXPECT_EQ(1, s.GetSize());
    EXPECT_STREQ("", s.GetCString());

    for (int length : {3, 4, 100})
    {
        CCharString t("abc");
        t.Truncate(length);
        EXPECT_STREQ("abc", t.GetCString());
        EXPECT_EQ(4, t.GetSize());
    }
    CCharString u("abcdef");
    u.Truncate(2);
    EXPECT_STREQ("ab", u.GetCString());
    EXPECT_EQ(3, u.GetSize());
}

// Find returns an index or -1. An empty pattern matches at the start, and '\0' is found at the
// terminator's index 3. A start at or past the length finds nothing.
TEST(CharString, Searches)
{
    CCharString abc("abc");
    EXPECT_EQ(0, abc.Find("", 0));
    EXPECT_EQ(3, abc.Find('\0', 0));
    EXPECT_EQ(2, abc.Find("c", 1));
    EXPECT_EQ(-1, abc.Find("c", 3));
    EXPECT_EQ(-1, abc.Find('a', 4));
    EXPECT_EQ(0, abc.Find("abc", -2));  // a negative start counts as 0
    EXPECT_EQ(-1, abc.Find(static_cast<const char*>(nullptr), 0));

    // With no text at all, even an empty pattern returns -1, unlike "abc".
    CCharString empty;
    CCharString emptyOne("");
    for (const char* pattern : {"", "a"})
    {
        EXPECT_EQ(-1, empty.Find(pattern, 0));
        EXPECT_EQ(-1, emptyOne.Find(pattern, 0));
    }

    // ReverseFind looks at or before the start index: in "a/b/c" start 2 finds 1. Start -1 and
    // starts past the end search from the end and find 3, while start 0 finds nothing.
    CCharString path("a/b/c");
    EXPECT_EQ(3, path.ReverseFind('/', -1));
    EXPECT_EQ(-1, path.ReverseFind('/', 0));
    EXPECT_EQ(1, path.ReverseFind('/', 2));
    EXPECT_EQ(3, path.ReverseFind('/', 99));
    EXPECT_EQ(3, path.Find('/', 2));

    // Matches do not overlap: "aaaa" holds "aa" twice, not three times. Empty and null patterns
    // count 0.
    EXPECT_EQ(2, CCharString("aaaa").Count("aa"));
    EXPECT_EQ(0, CCharString("aaaa").Count(""));
    EXPECT_EQ(0, CCharString("aaaa").Count(nullptr));
}

// Replace returns the number of matches. Removing all text frees the buffer. A growing replacement
// allocates exactly: "ayybyy" has size and capacity 7. No match, an empty pattern or an empty
// string change nothing and keep the capacity.
TEST(CharString, Replace)
{
    CCharString a("aaa");
    EXPECT_EQ(3, a.Replace("a", ""));
    EXPECT_EQ(0, a.GetSize());
    EXPECT_EQ(nullptr, a.GetData());

    CCharString x("axbx");
    EXPECT_EQ(2, x.Replace("x", "yy"));
    EXPECT_STREQ("ayybyy", x.GetCString());
    EXPECT_EQ(7, x.GetSize());
    EXPECT_EQ(7, x.GetCapacity());

    CCharString none("abc");
    const int capacity = none.GetCapacity();
    EXPECT_EQ(0, none.Replace("z", "y"));
    EXPECT_EQ(capacity, none.GetCapacity());
    EXPECT_EQ(0, none.Replace("", "y"));
    EXPECT_EQ(0, CCharString().Replace("a", "b"));

    // The replacement is never searched again.
    CCharString grow("aa");
    EXPECT_EQ(2, grow.Replace("a", "aa"));
    EXPECT_STREQ("aaaa", grow.GetCString());

    // A null replacement acts as an empty one and deletes the match.
    CCharString nullReplacement("a-b");
    EXPECT_EQ(1, nullReplacement.Replace("-", nullptr));
    EXPECT_STREQ("ab", nullReplacement.GetCString());
}

// Inserting at the length appends. A position past the length (5 > 4), a negative position or null
// text is ignored. A string with no buffer accepts an insert at 0.
TEST(CharString, InsertAndSubstrings)
{
    CCharString s("abc");
    s.Insert("X", 3);
    EXPECT_STREQ("abcX", s.GetCString());
    s.Insert("X", 5);
    EXPECT_STREQ("abcX", s.GetCString());
    s.Insert("12", 0);
    EXPECT_STREQ("12abcX", s.GetCString());
    s.Insert("-", 2);
    EXPECT_STREQ("12-abcX", s.GetCString());
    s.Insert(nullptr, 0);
    s.Insert("Y", -1);
    EXPECT_STREQ("12-abcX", s.GetCString());

    CCharString empty;
    empty.Insert("q", 0);
    EXPECT_STREQ("q", empty.GetCString());

    // The two numbers act as first and last index, both included: (1,1) gives "b" and a last index
    // before the first gives "". A last index past the end is clamped, and a first index at the
    // end leaves size 0.
    CCharString source("abcdef");
    CCharString out;
    out.AssignSubString(source, 2, 100);
    EXPECT_STREQ("cdef", out.GetCString());
    EXPECT_EQ(4, out.GetLength());
    out.AssignSubString(source, 6, 8);
    EXPECT_EQ(0, out.GetSize());
    out.AssignSubString(source, 3, 2);
    EXPECT_STREQ("", out.GetCString());
    source.GetSubString(1, 1, out);
    EXPECT_STREQ("b", out.GetCString());

    // AssignLeft keeps at most that many characters. A count of 0 leaves no buffer text, size 0.
    out.AssignLeft(CCharString("abc"), 10);
    EXPECT_STREQ("abc", out.GetCString());
    EXPECT_EQ(3, out.GetLength());
    out.AssignLeft(CCharString("abc"), 2);
    EXPECT_STREQ("ab", out.GetCString());
    out.AssignLeft(CCharString("abc"), 0);
    EXPECT_EQ(0, out.GetSize());
}

TEST(CharString, ValueToString)
{
    struct Case
    {
        int value;
        const char* text;
    };
    // Each case starts from "old" to show the old text is replaced. The lowest int is included,
    // whose magnitude does not fit in an int.
    for (const Case& c : {Case{-12, "-12"}, Case{0, "0"}, Case{1234567, "1234567"}, Case{2147483647, "2147483647"},
                          Case{-2147483647 - 1, "-2147483648"}})
    {
        CCharString out("old");
        ValueToString(c.value, out);
        EXPECT_STREQ(c.text, out.GetCString());
    }
}

// A leading number is parsed and trailing text ignored. When no number is found the result is
// false and the value is set to 0, including for a string with no buffer.
TEST(CharString, ToDouble)
{
    double value = -1;
    EXPECT_TRUE(CCharString("2.5dB").ToDouble(value));
    EXPECT_EQ(2.5, value);
    value = -1;
    EXPECT_FALSE(CCharString("dB").ToDouble(value));
    EXPECT_EQ(0, value);
    value = -1;
    EXPECT_FALSE(CCharString().ToDouble(value));
    EXPECT_EQ(0, value);
}

// Attach adopts a new[] buffer and drops the old text, taking size and capacity from the attached
// text, "xyz" + terminator = 4. Detach hands the buffer back, leaves the string bufferless and the
// caller must delete it.
TEST(CharString, AttachDetachAndOwnership)
{
    char* text = new char[4];
    std::strcpy(text, "xyz");
    CCharString s("a much longer text than the attached one");
    s.Attach(text);
    EXPECT_EQ(text, s.GetData());
    EXPECT_EQ(4, s.GetSize());
    EXPECT_EQ(4, s.GetCapacity());
    char* back = s.Detach();
    EXPECT_EQ(text, back);
    EXPECT_EQ(0, s.GetSize());
    EXPECT_EQ(0, s.GetCapacity());
    EXPECT_EQ(nullptr, s.GetData());
    delete[] back;

    s.Attach(nullptr);
    EXPECT_EQ(0, s.GetSize());

    char* adopted = new char[3];
    std::strcpy(adopted, "hi");
    // The flag chooses between adopting the pointer (true) and copying its text into a new buffer
    // (false).
    CCharString attached(adopted, true);
    EXPECT_EQ(adopted, attached.GetData());
    char copiedText[] = "copy";
    CCharString copied(copiedText, false);
    EXPECT_NE(copiedText, copied.GetData());
    EXPECT_STREQ("copy", copied.GetCString());

    // Re-attaching the own buffer keeps it alive.
    attached.Attach(attached.GetData());
    EXPECT_STREQ("hi", attached.GetCString());
}

TEST(CharString, GetCharPointer)
{
    // Valid indices run from 0 to the length, where index 3 of "abc" is the terminator. Beyond
    // that, or negative, gives null. A bufferless string still gives "" at 0.
    CCharString s("abc");
    EXPECT_STREQ("bc", s.GetCharPointer(1));
    EXPECT_STREQ("", s.GetCharPointer(3));
    EXPECT_EQ(nullptr, s.GetCharPointer(4));
    EXPECT_EQ(nullptr, s.GetCharPointer(-1));
    EXPECT_STREQ("", CCharString().GetCharPointer(0));
}

TEST(CharString, AssignmentAndComparison)
{
    // Assigning null frees the buffer. Assign(text, false) keeps the larger capacity, while true
    // reallocates, here to 4 for the three bytes of "ab". Assigning a default string gives size 1,
    // unlike a default-built one.
    CCharString s("abc");
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(0, s.GetSize());
    EXPECT_EQ(nullptr, s.GetData());

    CCharString t("a long text to make room");
    const int capacity = t.GetCapacity();
    t.Assign("ab", false);
    EXPECT_EQ(capacity, t.GetCapacity());
    t.Assign("ab", true);
    EXPECT_EQ(4, t.GetCapacity());
    t = CCharString();
    EXPECT_EQ(1, t.GetSize());

    // Order follows byte values, so "B" sorts before "a" and "b" and heads the map. An empty
    // string sorts before "a".
    EXPECT_TRUE(CCharString("abc") < CCharString("abd"));
    EXPECT_FALSE(CCharString("b") < CCharString("a"));
    EXPECT_TRUE(CCharString() < CCharString("a"));
    EXPECT_TRUE("abc" == CCharString("abc"));
    EXPECT_TRUE("abc" != CCharString("abd"));

    std::map<CCharString, int> ordered{{"b", 2}, {"a", 1}, {"B", 0}};
    EXPECT_STREQ("B", ordered.begin()->first.GetCString());
}

TEST(CharString, MakeLowerAndAppendVariants)
{
    CCharString s("MiXeD 123 Z");
    s.MakeLower();
    EXPECT_STREQ("mixed 123 z", s.GetCString());

    // The count limits how many characters are taken, here "xy" of "xyz". Null and "" appends
    // leave the text unchanged.
    CCharString a;
    a.Append(CCharString());
    EXPECT_EQ(1, a.GetSize());  // always terminated
    a.Append("xyz", 2);
    EXPECT_STREQ("xy", a.GetCString());
    a.Append(static_cast<const char*>(nullptr));
    a.Append("");
    EXPECT_STREQ("xy", a.GetCString());
    a.Append(CCharString("!"));
    EXPECT_STREQ("xy!", a.GetCString());
}

TEST(CharString, ReserveKeepsTextAndRoom)
{
    // Reserve(n) makes room for n characters plus the terminator and gives an empty string size 1.
    // Reserving below the length never cuts the text, even with the second argument true.
    CCharString s;
    s.Reserve(50);
    EXPECT_GE(s.GetCapacity(), 51);
    EXPECT_EQ(1, s.GetSize());
    EXPECT_STREQ("", s.GetCString());

    CCharString t("keep this text");
    t.Reserve(2, true);  // below the current length: the text stays whole
    EXPECT_STREQ("keep this text", t.GetCString());
    t.Reserve(100);
    EXPECT_GE(t.GetCapacity(), 101);
    EXPECT_STREQ("keep this text", t.GetCString());
}

TEST(CharString, FormatNeverWritesPastTheBuffer)
{
    // Without any reserved room, with too little and with enough: the sanitizer sees any
    // write past the buffer.
    CCharString none;
    // With no buffer, Format allocates. With 10 reserved it grows to fit 1020 characters. With
    // enough room the capacity stays, and size is always length + 1.
    none.Format("%d", 123456);
    EXPECT_STREQ("123456", none.GetCString());

    CCharString small;
    small.Reserve(10);
    const std::string longText(1000, 'q');
    small.Format("midi.input%d.channel%s", 12, longText.c_str());
    EXPECT_EQ(std::string("midi.input12.channel") + longText, small.GetCString());
    EXPECT_EQ(int(20 + longText.size()), small.GetLength());

    CCharString roomy;
    roomy.Reserve(100);
    const int capacity = roomy.GetCapacity();
    roomy.Format("%p_", static_cast<void*>(nullptr));
    EXPECT_EQ(capacity, roomy.GetCapacity());
    EXPECT_EQ(roomy.GetLength() + 1, roomy.GetSize());

    CCharString empty("x");
    empty.Format("%s", "");
    EXPECT_STREQ("", empty.GetCString());
}

TEST(CharString, FormatWithItsOwnTextAsArgument)
{
    // The arguments point into the buffer Format rewrites; the result shows they are read before
    // it changes.
    CCharString s("abc");
    s.Format("[%s|%s]", s.GetCString(), s.GetCString());
    EXPECT_STREQ("[abc|abc]", s.GetCString());
}

// Each case reads from the string's own buffer while changing it. The results match what copying
// the source text before the change would give, e.g. Insert of "abcd" at 2 gives "ababcdcd".
TEST(CharString, OwnTextIntoItself)
{
    CCharString a("abcdefgh");
    a.Append(a);
    EXPECT_STREQ("abcdefghabcdefgh", a.GetCString());

    CCharString b("abcd");
    b.Append(b.GetCString());  // grows while reading from the old buffer
    EXPECT_STREQ("abcdabcd", b.GetCString());

    CCharString c("abcd");
    c.Append(c.GetCharPointer(2), 2);
    EXPECT_STREQ("abcdcd", c.GetCString());

    CCharString d("abcd");
    d.Insert(d.GetCString(), 2);
    EXPECT_STREQ("ababcdcd", d.GetCString());

    CCharString e("abcdefgh");
    e = e.GetCharPointer(3);
    EXPECT_STREQ("defgh", e.GetCString());
    e.Assign(e.GetCString(), true);
    EXPECT_STREQ("defgh", e.GetCString());

    CCharString f("same");
    CCharString& alias = f;
    f = alias;
    EXPECT_STREQ("same", f.GetCString());

    CCharString g("hello world");
    g.AssignSubString(g, 6, 100);
    EXPECT_STREQ("world", g.GetCString());
    g.AssignLeft(g, 3);
    EXPECT_STREQ("wor", g.GetCString());

    CCharString h("a-b");
    EXPECT_EQ(1, h.Replace(h.GetCharPointer(1), h.GetCString()));  // pattern "-b", replacement "a-b"
    EXPECT_STREQ("aa-b", h.GetCString());
}

TEST(CharString, CopiesAreDeep)
{
    // Copy construction and assignment both allocate separate buffers, so appending to the copy
    // leaves the source unchanged.
    CCharString a("text");
    CCharString b(a);
    EXPECT_NE(a.GetData(), b.GetData());
    b.Append("!");
    EXPECT_STREQ("text", a.GetCString());

    CCharString target("old");
    target = b;
    EXPECT_NE(b.GetData(), target.GetData());
    EXPECT_STREQ("text!", target.GetCString());
}

TEST(CharStringHash, FiveTimesPlusSignedBytes)
{
    // The hash starts at 0 and, for each byte read as signed char, computes 5 * h + byte. The loop
    // below recomputes this in 64 bits masked to 32 to check the long case.
    EXPECT_EQ(0u, CCharStringHash()(CCharString()));
    EXPECT_EQ(size_t(uint32_t('a')), CCharStringHash()(CCharString("a")));
    EXPECT_EQ(size_t(5u * 'a' + 'b'), CCharStringHash()(CCharString("ab")));
    // Bytes above 127 count as negative.
    EXPECT_EQ(size_t(uint32_t(5 * 'a') + uint32_t(-1)), CCharStringHash()(CCharString("a\xff")));
    // Wraps modulo 2^32.
    std::string longText(40, 'z');
    uint64_t h = 0;
    for (char c : longText)
        h = (5 * h + uint64_t(c)) & 0xffffffffu;
    EXPECT_EQ(size_t(h), CCharStringHash()(CCharString(longText.c_str())));

    // With CCharStringEquals the hash serves as an unordered_map key. A char* key and a
    // CCharString with the same text reach the same entry.
    std::unordered_map<CCharString, int, CCharStringHash, CCharStringEquals> map;
    map["gain"] = 1;
    map[CCharString("freq")] = 2;
    EXPECT_EQ(1, map[CCharString("gain")]);
    EXPECT_EQ(2u, map.size());
}

}  // namespace
