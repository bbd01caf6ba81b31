#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <vector>

#include "GraphicsTestUtilities.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Graphics/ImageFile.h"
#include "Quarn/Graphics/NativeGraphics.h"

using namespace Quarn::Graphics;
using GraphicsTest::EPNGKind;
using GraphicsTest::RGBA;
using Quarn::Core::C2DSize;

namespace {

// The premultiplied words of a loaded image, read back through a bitmap context.
std::vector<uint32_t> Words(CGImageRef image)
{
    const C2DSize size = GetNativeImageSize(image);
    CGContextRef context = CreateBitmapContext(size, 32);
    CGContextDrawImage(context, CGRectMake(0, 0, size.width, size.height), image);
    const uint32_t* data = static_cast<const uint32_t*>(GetBitmapContextData(context));
    std::vector<uint32_t> words(data, data + size.width * size.height);
    FreeBitmapPixels(GetBitmapContextData(context));
    CGContextRelease(context);
    return words;
}

int OpenFileCount()
{
    int count = 0;
    for (int fd = 0; fd < 1024; ++fd)
        if (std::FILE* probe = fdopen(dup(fd), "r"))
            ++count, std::fclose(probe);
    return count;
}

}  // namespace

TEST(ImageFile, DecodesEveryKindIntoPremultipliedAlphaFirst)
{
    GraphicsTest::CTempFolder folder;
    const std::vector<uint32_t> pixels = {RGBA(255, 255, 255, 128), RGBA(10, 20, 30, 255), RGBA(200, 100, 0, 0),
                                          RGBA(0, 0, 255, 254)};
    struct
    {
        EPNGKind kind;
        const char* name;
        bool alpha;
        std::vector<uint32_t> expected;
    } cases[] = {
        {EPNGKind::RGBA, "rgba.png", true, {0x80808080u, 0xFF0A141Eu, 0x00000000u, 0xFE0000FEu}},
        {EPNGKind::RGB, "rgb.PNG", false, {0xFFFFFFFFu, 0xFF0A141Eu, 0xFFC86400u, 0xFF0000FFu}},
        {EPNGKind::Gray, "grey.Png", false, {0xFFFFFFFFu, 0xFF141414u, 0xFF646464u, 0xFF000000u}},
        {EPNGKind::Palette, "palette.png", false, {0xFFFFFFFFu, 0xFF0A141Eu, 0xFFC86400u, 0xFF0000FFu}},
        {EPNGKind::PaletteWithTRNS, "trns.png", true, {0x80808080u, 0xFF0A141Eu, 0x00000000u, 0xFE0000FEu}},
    };
    for (const auto& c : cases)
    {
        const std::string path = folder.Path(c.name);
        ASSERT_TRUE(GraphicsTest::WritePNG(path, 2, 2, pixels, c.kind));
        bool alpha = !c.alpha;
        CGImageRef image = LoadImageFile(path.c_str(), &alpha);
        ASSERT_NE(nullptr, image) << c.name;
        EXPECT_EQ(c.alpha, alpha) << c.name;
        EXPECT_EQ(C2DSize(2, 2), GetNativeImageSize(image));
        EXPECT_EQ(32, GetNativeImageBitsPerPixel(image));
        EXPECT_EQ(c.expected, Words(image)) << c.name;
        CGImageRelease(image);
    }
}

TEST(ImageFile, PNGContextIsFlippedAndKeepsTheBytesInMemoryOrder)
{
    GraphicsTest::CTempFolder folder;
    const std::string path = folder.Path("one.png");
    ASSERT_TRUE(GraphicsTest::WritePNG(path, 1, 2, {RGBA(255, 255, 255, 128), RGBA(1, 2, 3, 255)}, EPNGKind::RGBA));
    bool alpha = false;
    CGContextRef context = LoadPNGFile(path.c_str(), &alpha);
    ASSERT_NE(nullptr, context);
    EXPECT_TRUE(alpha);
    const unsigned char* bytes = static_cast<const unsigned char*>(GetBitmapContextData(context));
    const unsigned char first[4] = {128, 128, 128, 128}, second[4] = {3, 2, 1, 255};
    EXPECT_EQ(0, std::memcmp(first, bytes, 4));
    EXPECT_EQ(0, std::memcmp(second, bytes + 4, 4));
    // User space runs top-down.
    EXPECT_DOUBLE_EQ(2.0, CGContextGetCTM(context).ty);
    FreeBitmapPixels(GetBitmapContextData(context));
    CGContextRelease(context);
}

// Memory running out anywhere in a PNG's decoding gives no image and frees libpng's state and
// the bitmap made so far, as the leak checker sees.
TEST(ImageFile, APNGDecodedWhileMemoryRunsOutFreesWhatItMade)
{
    GraphicsTest::CTempFolder folder;
    const std::string path = folder.Path("two.png");
    ASSERT_TRUE(GraphicsTest::WritePNG(path, 2, 2, {RGBA(1, 2, 3, 4), RGBA(5, 6, 7, 8), RGBA(9, 10, 11, 12),
                                                    RGBA(13, 14, 15, 16)},
                                       EPNGKind::RGBA));
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](std::size_t, auto failing) {
        CGContextRef context = nullptr;
        failing([&] { context = LoadPNGFile(path.c_str(), nullptr); });
        if (context != nullptr)
        {
            FreeBitmapPixels(GetBitmapContextData(context));
            CGContextRelease(context);
        }
    }));
}

TEST(ImageFile, OtherExtensionsGoThroughTheImageReader)
{
    GraphicsTest::CTempFolder folder;
    const std::vector<uint32_t> opaque = {RGBA(10, 20, 30, 255)}, translucent = {RGBA(255, 0, 0, 128)};
    struct
    {
        const char* name;
        const std::vector<uint32_t>* pixels;
        EPNGKind kind;
        bool alpha;
        uint32_t word;
    } cases[] = {
        {"opaque.png.bak", &opaque, EPNGKind::RGB, false, 0xFF0A141Eu},
        {"photo", &opaque, EPNGKind::RGB, false, 0xFF0A141Eu},
        {"translucent.img", &translucent, EPNGKind::RGBA, true, 0x80800000u},
    };
    for (const auto& c : cases)
    {
        const std::string path = folder.Path(c.name);
        ASSERT_TRUE(GraphicsTest::WritePNG(path, 1, 1, *c.pixels, c.kind));
        bool alpha = !c.alpha;
        CGImageRef image = LoadImageFile(path.c_str(), &alpha);
        ASSERT_NE(nullptr, image) << c.name;
        EXPECT_EQ(c.alpha, alpha) << c.name;
        EXPECT_EQ(32, GetNativeImageBitsPerPixel(image)) << c.name;
        EXPECT_EQ(c.word, Words(image)[0]) << c.name;
        CGImageRelease(image);
    }
}

TEST(ImageFile, DamagedOrMissingFilesGiveNull)
{
    GraphicsTest::CTempFolder folder;
    const std::string good = folder.Path("good.png");
    std::vector<uint32_t> pixels(64 * 64, RGBA(1, 2, 3, 255));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = RGBA(unsigned(i * 7) & 0xFF, unsigned(i * 13) & 0xFF, unsigned(i) & 0xFF, 200);
    ASSERT_TRUE(GraphicsTest::WritePNG(good, 64, 64, pixels, EPNGKind::RGBA));
    std::ifstream in(good, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    auto write = [&folder](const char* name, const std::string& bytes) {
        std::ofstream(folder.Path(name), std::ios::binary) << bytes;
        return folder.Path(name);
    };
    // A header declaring 100000 x 100000 pixels (the checksum is not what stops it).
    std::string huge = content;
    const unsigned char side[4] = {0x00, 0x01, 0x86, 0xA0};
    huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    huge.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    std::string corrupt = content;
    for (size_t i = 60; i < corrupt.size() - 20; i += 7)
        corrupt[i] = char(corrupt[i] ^ 0x5A);
    const std::string paths[] = {
        write("truncated.png", content.substr(0, content.size() / 2)),
        write("header-only.png", content.substr(0, 20)),
        write("corrupt.png", corrupt),
        write("huge.png", huge),
        write("huge.img", huge),
        write("empty.png", ""),
        write("text.png", "not an image at all"),
        write("text.jpg", "not an image at all"),
        folder.Path("missing.png"),
        folder.Path("missing.tif"),
        folder.Path(""),
    };
    const int openBefore = OpenFileCount();
    for (const std::string& path : paths)
    {
        bool alpha = true;
        EXPECT_EQ(nullptr, LoadImageFile(path.c_str(), &alpha)) << path;
        EXPECT_FALSE(alpha) << path;
        alpha = true;
        EXPECT_EQ(nullptr, LoadPNGFile(path.c_str(), &alpha)) << path;
        EXPECT_FALSE(alpha) << path;
    }
    EXPECT_EQ(openBefore, OpenFileCount());
    EXPECT_EQ(nullptr, LoadImageFile(nullptr, nullptr));
    EXPECT_EQ(nullptr, LoadImageFile("", nullptr));
    EXPECT_EQ(nullptr, LoadImageWithImageIO(nullptr, nullptr));
}

// Either reader weighs a file from its header before it decodes anything: one declaring more
// than an image may decode to (or a side past the bound) is refused, interlaced or not, and a
// film strip as tall as a side may be loads when its bytes fit.
TEST(ImageFile, EveryReaderWeighsTheFileFromItsHeaderFirst)
{
    GraphicsTest::CTempFolder folder;
    const struct
    {
        const char* name;
        int width, height;
        bool interlaced, tooLarge;
    } cases[] = {
        {"huge.png", 8192, 8192, false, true},
        {"huge.img", 8192, 8192, false, true},
        {"huge-interlaced.png", 8192, 8192, true, true},
        {"just-past.png", 2048, 2049, false, true},
        {"too-wide.png", kMaxImageFileSide + 1, 1, false, true},
        {"largest.png", 2048, 2048, false, false},
        {"strip.png", 40, kMaxImageFileSide, false, false},
        {"strip.img", 40, kMaxImageFileSide, true, false},
    };
    for (const auto& c : cases)
    {
        const std::string path = folder.Path(c.name);
        ASSERT_TRUE(GraphicsTest::WriteLargePNG(path, c.width, c.height, c.interlaced)) << c.name;
        CImageFile file(path.c_str());
        ASSERT_TRUE(file.IsOpen()) << c.name;
        EXPECT_EQ(c.tooLarge, file.IsTooLarge()) << c.name;
        CGImageRef image = file.Decode(nullptr);
        EXPECT_EQ(c.tooLarge, image == nullptr) << c.name;
        if (image != nullptr)
        {
            EXPECT_EQ(C2DSize(c.width, c.height), GetNativeImageSize(image)) << c.name;
        }
        CGImageRelease(image);
    }
    for (const char* name : {"huge.png", "huge.img", "just-past.png"})
    {
        const std::string path = folder.Path(name);
        EXPECT_EQ(nullptr, LoadImageFile(path.c_str(), nullptr)) << name;
        EXPECT_EQ(nullptr, LoadPNGFile(path.c_str(), nullptr)) << name;
        EXPECT_EQ(nullptr, LoadImageWithImageIO(path.c_str(), nullptr)) << name;
    }
}

TEST(ImageFile, InterlacedFilesDecodeAsPlainOnesAndCutShortOnesFail)
{
    GraphicsTest::CTempFolder folder;
    std::vector<uint32_t> pixels(37 * 29);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = RGBA(unsigned(i * 7) & 0xFF, unsigned(i * 13) & 0xFF, unsigned(i) & 0xFF, 255 - unsigned(i % 50));
    const std::string plain = folder.Path("plain.png"), interlaced = folder.Path("interlaced.png");
    ASSERT_TRUE(GraphicsTest::WritePNG(plain, 37, 29, pixels, EPNGKind::RGBA));
    ASSERT_TRUE(GraphicsTest::WritePNG(interlaced, 37, 29, pixels, EPNGKind::RGBA, true));
    // Each reader decodes the interlaced file as it decodes the plain one.
    std::filesystem::copy_file(plain, folder.Path("plain.img"));
    std::filesystem::copy_file(interlaced, folder.Path("interlaced.img"));
    for (const char* extension : {".png", ".img"})
    {
        CGImageRef a = LoadImageFile(folder.Path((std::string("plain") + extension).c_str()).c_str(), nullptr);
        CGImageRef b = LoadImageFile(folder.Path((std::string("interlaced") + extension).c_str()).c_str(), nullptr);
        ASSERT_TRUE(a && b) << extension;
        EXPECT_EQ(Words(a), Words(b)) << extension;
        CGImageRelease(a);
        CGImageRelease(b);
    }

    std::ifstream in(interlaced, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* name : {"cut.png", "cut.img"})
    {
        std::ofstream(folder.Path(name), std::ios::binary) << content.substr(0, content.size() * 2 / 3);
        CImageFile file(folder.Path(name).c_str());
        EXPECT_EQ(C2DSize(37, 29), file.GetDeclaredSize()) << name;
        EXPECT_EQ(nullptr, file.Decode(nullptr)) << name;
    }
}

namespace {

// A 1 x 1 PNG with an ancillary chunk declaring bodyLength bytes put after its header; the file
// holds holeLength bytes of that body (a hole: the file is sparse), then the rest of the image.
std::string WriteImageWithChunk(const std::string& path, uint32_t bodyLength, off_t holeLength)
{
    if (!GraphicsTest::WritePNG(path, 1, 1, {RGBA(10, 20, 30, 255)}, EPNGKind::RGBA))
        return "";
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t afterHeader = 8 + 25;  // the signature and the IHDR chunk
    const std::string header{char(bodyLength >> 24), char(bodyLength >> 16), char(bodyLength >> 8),
                             char(bodyLength), 'h', 'u', 'G', 'e'};
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content.substr(0, afterHeader) << header;
    // The body and its checksum in place, when they fit; the image's own chunks after them.
    const std::string rest = content.substr(afterHeader);
    FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr)
        return "";
    const off_t end = off_t(afterHeader + header.size()) + holeLength;
    const bool made = ftruncate(fileno(file), end) == 0 &&
                      pwrite(fileno(file), rest.data(), rest.size(), end) == ssize_t(rest.size());
    std::fclose(file);
    return made ? path : "";
}

}  // namespace

// A chunk is weighed by its header before its body is read: one claiming more than the file has
// left stops either reader there, and a file larger than any image decodes to is not read at all,
// whatever chunks it has. What is read is handed to the charge as it is read.
TEST(ImageFile, AChunkPastTheFileOrAFileLargerThanAnyImageIsRefusedWithoutReadingIt)
{
    GraphicsTest::CTempFolder folder;
    const uint32_t twoGB = 0x7FFFFFFF;
    const struct
    {
        const char* name;
        uint32_t claimed;
        off_t held;  // bytes of the chunk's body the file has
        EImageFileFailure failure;
        size_t mostRead;
    } cases[] = {
        // The header's 24 bytes, then the signature, IHDR and the claiming chunk's header again.
        {"claims.png", twoGB, 0, eImageFileChunkPastEnd, 24 + 8 + 25 + 8},
        {"claims.img", twoGB, 0, eImageFileChunkPastEnd, 24 + 8 + 25 + 8},
        {"small.png", 4096, 0, eImageFileChunkPastEnd, 24 + 8 + 25 + 8},
        {"small.img", 4096, 0, eImageFileChunkPastEnd, 24 + 8 + 25 + 8},
        // A byte more than the file has left after the chunk's header (its body and checksum).
        {"one-past.png", 0, 0, eImageFileChunkPastEnd, 24 + 8 + 25 + 8},
        {"one-past.img", 0, 0, eImageFileChunkPastEnd, 24 + 8 + 25 + 8},
        // 2 GB of the file's hole, the image after it.
        {"sparse.png", twoGB, off_t(twoGB) + 4, eImageFileTooLarge, 0},
        {"sparse.img", twoGB, off_t(twoGB) + 4, eImageFileTooLarge, 0},
        {"just-past.png", 4096, off_t(kMaxImageFileBytes), eImageFileTooLarge, 0},
    };
    for (const auto& c : cases)
    {
        const std::string path = WriteImageWithChunk(folder.Path(c.name), c.claimed, c.held);
        ASSERT_FALSE(path.empty()) << c.name;
        uint32_t claimed = c.claimed;
        if (claimed == 0)
        {
            // What follows the chunk's header, less its checksum, and one more.
            claimed = uint32_t(std::filesystem::file_size(path) - (8 + 25 + 8) - 4 + 1);
            std::fstream patch(path, std::ios::binary | std::ios::in | std::ios::out);
            patch.seekp(8 + 25);
            const char length[4] = {char(claimed >> 24), char(claimed >> 16), char(claimed >> 8), char(claimed)};
            patch.write(length, 4);
        }
        size_t read = 0;
        CImageFile file(path.c_str(), [&read](size_t bytes) {
            read += bytes;
            return true;
        });
        ASSERT_TRUE(file.IsOpen()) << c.name;
        bool alpha = true;
        EXPECT_EQ(nullptr, file.Decode(&alpha)) << c.name;
        EXPECT_FALSE(alpha) << c.name;
        EXPECT_EQ(c.failure, file.GetFailure()) << c.name;
        if (c.failure == eImageFileChunkPastEnd)
        {
            EXPECT_EQ(claimed, file.GetClaimedChunkLength()) << c.name;
        }
        EXPECT_LE(read, c.mostRead) << c.name;
        if (c.failure == eImageFileTooLarge)
        {
            EXPECT_TRUE(file.IsTooLarge() || file.GetDeclaredSize() == C2DSize()) << c.name;
        }
    }
    // The same chunks held whole are read, and dropped, by both readers; the charge pays each
    // byte read (the header, then the file up to the image's end at least).
    for (const char* name : {"held.png", "held.img"})
    {
        const std::string path = WriteImageWithChunk(folder.Path(name), 4096, 4096 + 4);
        ASSERT_FALSE(path.empty()) << name;
        size_t read = 0;
        CImageFile file(path.c_str(), [&read](size_t bytes) {
            read += bytes;
            return true;
        });
        CGImageRef image = file.Decode(nullptr);
        ASSERT_NE(nullptr, image) << name;
        EXPECT_EQ(std::vector<uint32_t>{0xFF0A141Eu}, Words(image)) << name;
        CGImageRelease(image);
        EXPECT_EQ(eImageFileDecoded, file.GetFailure()) << name;
        EXPECT_LT(24 + 8 + 25 + 8 + 4096 + 4, read) << name;
        EXPECT_GE(24 + std::filesystem::file_size(path), read) << name;
    }
}

// A charge that refuses what was read stops either reader at once: nothing more is read.
TEST(ImageFile, AReadTheChargeRefusesStopsEitherReader)
{
    GraphicsTest::CTempFolder folder;
    for (const char* name : {"paid.png", "paid.img"})
    {
        const std::string path = folder.Path(name);
        ASSERT_TRUE(GraphicsTest::WriteLargePNG(path, 512, 512));
        for (size_t room : {size_t(10), size_t(100)})
        {
            size_t read = 0;
            CImageFile file(path.c_str(), [&read, room](size_t bytes) {
                if (read + bytes > room)
                    return false;
                read += bytes;
                return true;
            });
            EXPECT_EQ(nullptr, file.Decode(nullptr)) << name << " " << room;
            EXPECT_EQ(eImageFileReadRefused, file.GetFailure()) << name << " " << room;
            EXPECT_LE(read, room) << name;
        }
    }
}
