/*
 * Checks string and URL behaviour through table-driven cases. It covers MacRoman Pascal strings
 * converted to UTF-8 and back, and conversions that fail by returning false or null instead of
 * crashing. It also covers comparison by character order, reference counts and constant strings,
 * path-component edits on file-system URLs, and file-system references that exist only for paths
 * present on disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/CoreFoundation/CoreFoundation.h"

namespace {

// Gives "<fails>" when the string cannot be written as UTF-8 into 512 bytes, so a failed
// conversion shows in the assertion output.
std::string Text(CFStringRef string)
{
    char buffer[512];
    return CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<fails>";
}

TEST(CFString, PascalStringsConvertFromMacRomanAndBack)
{
    struct Case
    {
        std::string pascal;  // length byte included
        const char* utf8;
    };
    // The first byte of each entry is its length. The third entry's 3 MacRoman bytes become 7
    // bytes of UTF-8, and the empty entry is a lone zero length byte.
    const Case cases[] = {
        {std::string("\x05Other", 6), "Other"},
        {std::string("\x00", 1), ""},
        {std::string("\x03\x8A\xA9\xDB", 4), "\xC3\xA4\xC2\xA9\xE2\x82\xAC"},  // a-umlaut, copyright, euro
        {std::string("\x01\xF0", 2), "\xEF\xA3\xBF"},                            // the maker's logo
    };
    for (const Case& c : cases)
    {
        CFStringRef string = CFStringCreateWithPascalString(
            kCFAllocatorDefault, reinterpret_cast<const unsigned char*>(c.pascal.data()), kCFStringEncodingMacRoman);
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(Text(string), c.utf8);
        char roman[256];
        ASSERT_TRUE(CFStringGetCString(string, roman, sizeof roman, kCFStringEncodingMacRoman));
        // Converting back to MacRoman must give exactly the bytes after the length byte, so the
        // round trip loses nothing.
        EXPECT_EQ(std::string(roman), c.pascal.substr(1));
        CFRelease(string);
    }
    EXPECT_EQ(CFStringCreateWithPascalString(kCFAllocatorDefault, nullptr, kCFStringEncodingMacRoman), nullptr);
}

TEST(CFString, ConversionFailuresAreResults)
{
    // A character MacRoman lacks, a buffer one byte short, malformed UTF-8 and plain ASCII limits.
    CFStringRef cyrillic = CFStringCreateWithCString(kCFAllocatorDefault, "\xD0\x96", kCFStringEncodingUTF8);
    // The buffer starts as "x" so the check below shows that a failed conversion still leaves an
    // empty string.
    char buffer[8] = "x";
    EXPECT_FALSE(CFStringGetCString(cyrillic, buffer, sizeof buffer, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "");
    CFStringRef five = CFStringCreateWithCString(kCFAllocatorDefault, "Other", kCFStringEncodingASCII);
    // "Other" has 5 characters and needs 6 bytes with its terminator, so a 5-byte buffer fails and
    // a 6-byte one succeeds.
    EXPECT_FALSE(CFStringGetCString(five, buffer, 5, kCFStringEncodingUTF8));
    EXPECT_TRUE(CFStringGetCString(five, buffer, 6, kCFStringEncodingUTF8));
    // A lone UTF-8 lead byte is malformed and a byte above 127 is not ASCII, so both creations
    // return null.
    EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, "\xC3", kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, "\xE4", kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, nullptr, kCFStringEncodingUTF8), nullptr);
    // The length counts characters, not bytes: two UTF-8 bytes give 1.
    EXPECT_EQ(CFStringGetLength(cyrillic), 1);
    CFRelease(cyrillic);
    CFRelease(five);
}

TEST(CFString, CompareOrdersByCharacters)
{
    struct Case
    {
        const char* a;
        const char* b;
        CFOptionFlags options;
        CFComparisonResult result;
    };
    // Comparison goes by character code. A shorter prefix sorts first, uppercase sorts before
    // lowercase unless case is ignored, and a character beyond ASCII sorts after 'z'. The first
    // two identifiers differ first at 'A' against 'S'.
    const Case cases[] = {
        {"com.digidesign.framework.DAE", "com.digidesign.framework.DAE", 0, kCFCompareEqualTo},
        {"com.digidesign.framework.DAE", "com.digidesign.framework.DSI", 0, kCFCompareLessThan},
        {"abc", "ab", 0, kCFCompareGreaterThan},
        {"ABC", "abc", 0, kCFCompareLessThan},
        {"ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"\xC3\xA4", "z", 0, kCFCompareGreaterThan},
    };
    for (const Case& c : cases)
    {
        CFStringRef a = CFStringCreateWithCString(kCFAllocatorDefault, c.a, kCFStringEncodingUTF8);
        CFStringRef b = CFStringCreateWithCString(kCFAllocatorDefault, c.b, kCFStringEncodingUTF8);
        EXPECT_EQ(CFStringCompare(a, b, c.options), c.result) << c.a << " vs " << c.b;
        CFRelease(a);
        CFRelease(b);
    }
}

TEST(CFString, ReferenceCountsAndConstantStrings)
{
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, "x", kCFStringEncodingUTF8);
    EXPECT_EQ(CFGetRetainCount(string), 1);
    // CFRetain returns its argument and raises the count, so two releases are needed to free the
    // string.
    EXPECT_EQ(CFRetain(string), string);
    EXPECT_EQ(CFGetRetainCount(string), 2);
    CFRelease(string);
    CFRelease(string);
    CFRelease(nullptr);  // refused quietly

    // CFSTR gives one string per text, which no release frees.
    CFStringRef constant = CFSTR("kCFRunLoopDefaultMode");
    // The same text gives the same object as the library's constant, which still reads correctly
    // after the release.
    EXPECT_EQ(constant, kCFRunLoopDefaultMode);
    CFRelease(constant);
    EXPECT_EQ(Text(kCFRunLoopDefaultMode), "kCFRunLoopDefaultMode");
}

TEST(CFURL, PathComponents)
{
    struct Case
    {
        const char* path;
        const char* parent;
        const char* appended;  // with "DAE.framework"
        const char* last;
    };
    // A trailing slash is dropped from both the parent and the last component. The parent of a
    // top-level name is "/", and the root is its own parent and its own last component.
    const Case cases[] = {
        {"/Applications/Host.app", "/Applications", "/Applications/Host.app/DAE.framework", "Host.app"},
        {"/Library/Frameworks/", "/Library", "/Library/Frameworks/DAE.framework", "Frameworks"},
        {"/host", "/", "/host/DAE.framework", "host"},
        {"/", "/", "/DAE.framework", "/"},
    };
    for (const Case& c : cases)
    {
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR(c.path), kCFURLPOSIXPathStyle, true);
        CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, url);
        CFURLRef appended =
            CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, url, CFSTR("DAE.framework"), false);
        CFStringRef parentPath = CFURLCopyFileSystemPath(parent, kCFURLPOSIXPathStyle);
        CFStringRef appendedPath = CFURLCopyFileSystemPath(appended, kCFURLPOSIXPathStyle);
        CFStringRef last = CFURLCopyLastPathComponent(url);
        EXPECT_EQ(Text(parentPath), c.parent) << c.path;
        EXPECT_EQ(Text(appendedPath), c.appended) << c.path;
        EXPECT_EQ(Text(last), c.last) << c.path;
        // Appending with isDirectory false gives a URL without a directory path, even when the
        // base URL had one.
        EXPECT_FALSE(CFURLHasDirectoryPath(appended));
        for (CFTypeRef object : {CFTypeRef(url), CFTypeRef(parent), CFTypeRef(appended), CFTypeRef(parentPath),
                                 CFTypeRef(appendedPath), CFTypeRef(last)})
        {
            CFRelease(object);
        }
    }
}

TEST(CFURL, FileSystemReferenceOnlyForWhatExists)
{
    FSRef ref;
    CFURLRef here = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR("/tmp"), kCFURLPOSIXPathStyle, true);
    CFURLRef missing = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR("/Library/Frameworks/DAE.framework"),
                                                     kCFURLPOSIXPathStyle, false);
    EXPECT_TRUE(CFURLGetFSRef(here, &ref));
    // An existing path fills ref.path, while a missing path or a null URL returns false.
    EXPECT_STREQ(ref.path, "/tmp");
    EXPECT_FALSE(CFURLGetFSRef(missing, &ref));
    EXPECT_FALSE(CFURLGetFSRef(nullptr, &ref));
    uint8_t small[4];
    // "/tmp" needs 5 bytes with its terminator, so a 4-byte buffer fails.
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(here, true, small, sizeof small));
    // A null path string gives a null URL.
    EXPECT_EQ(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, nullptr, kCFURLPOSIXPathStyle, false), nullptr);
    CFRelease(here);
    CFRelease(missing);
}

}  // namespace
