/*
 * Checks Base64Encode and Base64Decode. Encoding returns a terminated text that the caller frees
 * with delete[]. Decoding returns a byte block and writes its size to an out parameter only on
 * success. The tests cover known vectors, every byte value, joined padded pieces, malformed input
 * and empty input.
 */
#include "Quarn/Serialization/Base64.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

using Quarn::Serialization::Base64Decode;
using Quarn::Serialization::Base64Encode;

TEST(Base64Test, EncodesAndDecodesTheStandardVectors)
{
    struct Case
    {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\x00\x01", "//4AAQ=="},
    };
    for (const Case& c : cases)
    {
        // strlen stops at the zero inside "\xff\xfe\x00\x01" and would give 2, so that case uses
        // its true size of 4.
        const int size = c.bytes[0] == '\xff' ? 4 : static_cast<int>(strlen(c.bytes));
        std::unique_ptr<char[]> text(Base64Encode(c.bytes, size));
        EXPECT_STREQ(text.get(), c.text);

        // -1 can never be a real size, so a decode that skips writing the size fails the size
        // check.
        int decodedSize = -1;
        std::unique_ptr<char[]> bytes(Base64Decode(c.text, decodedSize));
        ASSERT_NE(bytes, nullptr) << c.text;
        EXPECT_EQ(decodedSize, size);
        EXPECT_EQ(std::string(bytes.get(), static_cast<size_t>(decodedSize)),
                  std::string(c.bytes, static_cast<size_t>(size)));
    }
}

TEST(Base64Test, EveryByteValueSurvives)
{
    char bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<char>(i);
    std::unique_ptr<char[]> text(Base64Encode(bytes, 256));
    int size = 0;
    std::unique_ptr<char[]> decoded(Base64Decode(text.get(), size));
    ASSERT_EQ(size, 256);
    EXPECT_EQ(memcmp(decoded.get(), bytes, 256), 0);
}

TEST(Base64Test, PaddingEndsAnyGroup)
{
    // Pieces encoded separately and joined decode as a whole.
    int size = 0;
    std::unique_ptr<char[]> bytes(Base64Decode("Zg==Zm8=Zm9v", size));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes.get(), static_cast<size_t>(size)), "ffofoo");
}

TEST(Base64Test, MalformedTextsDecodeToNullAndLeaveTheSize)
{
    // Each text breaks a rule: a length that is not a multiple of four, a stray or blank
    // character, padding first, padding followed by data, too much padding, or no text at all.
    const char* const texts[] = {"Zm9vY", "Zg=", "Zm9v!A==", "Zm 9", "=Zg=", "Z===", "Zg=A", nullptr};
    for (const char* text : texts)
    {
        // 77 is a marker: a failed decode must leave the size untouched.
        int size = 77;
        EXPECT_EQ(Base64Decode(text, size), nullptr) << (text ? text : "(null)");
        EXPECT_EQ(size, 77);
    }
}

TEST(Base64Test, EmptyTextGivesAnEmptyBlock)
{
    int size = 5;
    std::unique_ptr<char[]> bytes(Base64Decode("", size));
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0);
    std::unique_ptr<char[]> text(Base64Encode(nullptr, 0));
    EXPECT_STREQ(text.get(), "");
}

}  // namespace
