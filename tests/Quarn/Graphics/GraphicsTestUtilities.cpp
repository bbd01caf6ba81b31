/*
 * Builds fixtures and checks for the graphics tests. It writes PNG files through libpng, wraps one
 * font's bytes in a TrueType collection, makes bitmaps whose pixels encode their own coordinates,
 * reads raw pixels, and compares a drawn bitmap against a stored PNG snapshot. Pixel reads treat a
 * 32-bit bitmap as unpadded rows of words, with alpha in the top byte and premultiplied colour
 * below it. Snapshot saving turns those words back into straight RGBA for WritePNG.
 * MatchesSnapshot either records the snapshot or loads and compares it, and on failure it saves
 * the drawn bitmap to the temporary folder.
 */
#include <gtest/gtest.h>

#include "GraphicsTestUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <png.h>

#include "Quarn/Graphics/ImageFile.h"
#include "Quarn/Graphics/NativeGraphics.h"
#include "LeakSuppressions.h"


namespace GraphicsTest {


CTempFolder::CTempFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array. If
    // creation fails, the object falls back to /tmp itself.
    char pattern[] = "/tmp/quarn-graphics-XXXXXX";
    const char* made = mkdtemp(pattern);
    folder = made != nullptr ? made : "/tmp";
}

CTempFolder::~CTempFolder()
{
    // The error_code overload keeps removal from throwing inside a destructor. The /tmp fallback
    // is never removed.
    std::error_code ignored;
    if (folder != "/tmp")
        std::filesystem::remove_all(folder, ignored);
}

bool WritePNG(const std::string& path, int width, int height, const std::vector<uint32_t>& rgba, EPNGKind kind,
              bool interlaced)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so any later libpng failure frees the write
    // structures, closes the file and returns false.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    int colorType = PNG_COLOR_TYPE_RGBA, channels = 4;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    std::vector<png_byte> data;
    for (uint32_t p : rgba)
    {
        // Each input word is 0xRRGGBBAA, as RGBA() packs it. Gray keeps only the green byte.
        const png_byte r = png_byte(p >> 24), g = png_byte(p >> 16), b = png_byte(p >> 8), a = png_byte(p);
        switch (kind)
        {
        case EPNGKind::RGBA: data.insert(data.end(), {r, g, b, a}); break;
        case EPNGKind::RGB: data.insert(data.end(), {r, g, b}); break;
        case EPNGKind::Gray: data.push_back(g); break;
        case EPNGKind::Palette:
        case EPNGKind::PaletteWithTRNS:
            // Palette kinds give every pixel its own entry, so a pixel's index is its position in
            // rgba. Its alpha is kept in the same order for the tRNS chunk.
            data.push_back(png_byte(palette.size()));
            palette.push_back(png_color{r, g, b});
            alphas.push_back(a);
            break;
        }
    }
    switch (kind)
    {
    case EPNGKind::RGBA: break;
    case EPNGKind::RGB: colorType = PNG_COLOR_TYPE_RGB, channels = 3; break;
    case EPNGKind::Gray: colorType = PNG_COLOR_TYPE_GRAY, channels = 1; break;
    // Both palette kinds land here, with one index byte per pixel.
    default: colorType = PNG_COLOR_TYPE_PALETTE, channels = 1; break;
    }
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (kind == EPNGKind::PaletteWithTRNS)
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // Rows point into data at width * channels bytes apart; for example, a 3-pixel-wide RGB image
    // has rows 9 bytes apart.
    for (int y = 0; y < height; ++y)
        rows.push_back(&data[size_t(y) * width * channels]);
    // Writes every pass of an interlaced image.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

bool WriteLargePNG(const std::string& path, int width, int height, bool interlaced)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // One bit per grey pixel and all-zero rows give an all-black image whose compressed size stays
    // tiny, and level 9 compression keeps it smallest.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 1, PNG_COLOR_TYPE_GRAY,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // A row holds (width + 7) / 8 bytes, for example 1024 for a width of 8192.
    std::vector<png_byte> row((size_t(width) + 7) / 8, 0);
    // png_set_interlace_handling returns 7 for Adam7 and 1 otherwise. libpng expects every row
    // once per pass and takes from it only the pixels that pass needs.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y)
            png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

std::string FontCollection(const std::string& font, int faces)
{
    // A TrueType collection's header, then the one face; the face's table offsets count from the
    // collection's start.
    const uint32_t shift = 12 + 4 * uint32_t(faces);
    auto be32 = [](uint32_t value) {
        return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    };
    // The 12-byte header (tag, version, face count) is followed by one 4-byte offset per face, all
    // pointing at the same face placed at shift. With 2 faces, shift is 20.
    std::string out = "ttcf" + be32(0x00010000) + be32(uint32_t(faces));
    for (int i = 0; i < faces; ++i)
        out += be32(shift);
    std::string face = font;
    if (face.size() < 12)
        return out + face;
    // numTables is the big-endian word at bytes 4 and 5 of the face. Its table records start at
    // byte 12 and are 16 bytes each, with the table's offset at byte 8 of a record.
    const unsigned tables = unsigned(uint8_t(face[4])) << 8 | uint8_t(face[5]);
    // The loop stops at a record that would run past the face's bytes. A face shorter than its
    // 12-byte header is appended unchanged.
    for (unsigned i = 0; i < tables && 12 + 16 * i + 16 <= face.size(); ++i)
    {
        const size_t at = 12 + 16 * i + 8;
        const uint32_t offset = uint32_t(uint8_t(face[at])) << 24 | uint32_t(uint8_t(face[at + 1])) << 16 |
                                uint32_t(uint8_t(face[at + 2])) << 8 | uint8_t(face[at + 3]);
        // Each offset grows by shift because, inside the collection, the face no longer starts at
        // byte 0.
        face.replace(at, 4, be32(offset + shift));
    }
    return out + face;
}

uint32_t NumberedPixel(int x, int y)
{
    // For example, (5, 6) gives 0xFF000506, and a y of 300 puts 1 in red and 44 in blue.
    return 0xFF000000u | uint32_t(y >> 8) << 16 | uint32_t(x & 0xFF) << 8 | uint32_t(y & 0xFF);
}

std::unique_ptr<Quarn::Graphics::CDIBBitmap> Numbered(int width, int height)
{
    std::unique_ptr<Quarn::Graphics::CDIBBitmap> bitmap(
        new Quarn::Graphics::CDIBBitmap(Quarn::Core::C2DSize(width, height), 32));
    // Words are indexed as y * width + x, so rows are taken to be exactly width words long.
    uint32_t* words = reinterpret_cast<uint32_t*>(bitmap->GetData());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            words[y * width + x] = NumberedPixel(x, y);
    return bitmap;
}

uint32_t Pixel32(const Quarn::Graphics::IBitmap& bitmap, int x, int y)
{
    const uint32_t* words = reinterpret_cast<const uint32_t*>(bitmap.GetData());
    return words[y * bitmap.GetSize().width + x];
}

uint8_t Pixel8(const Quarn::Graphics::IBitmap& bitmap, int x, int y)
{
    // 8-bit rows are padded to a multiple of 4 bytes, so a width of 5 gives a stride of 8.
    const int stride = ((bitmap.GetSize().width * 8 + 31) & ~31) / 8;
    return bitmap.GetData()[y * stride + x];
}

namespace {

bool SaveBitmap(const Quarn::Graphics::IBitmap& bitmap, const std::string& path)
{
    const Quarn::Core::C2DSize size = bitmap.GetSize();
    std::vector<uint32_t> rgba;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
        {
            const uint32_t w = Pixel32(bitmap, x, y);
            const uint32_t a = w >> 24;
            // Undoes premultiplication with rounding and clamps at 255, and a fully transparent
            // pixel becomes 0. For example, 0x80102030 has alpha 128 and red 16, and (16 * 255 +
            // 64) / 128 gives 32.
            auto straight = [a](uint32_t c) { return a == 0 ? 0u : (c * 255 + a / 2) / a > 255 ? 255u : (c * 255 + a / 2) / a; };
            rgba.push_back(RGBA(straight((w >> 16) & 0xFF), straight((w >> 8) & 0xFF), straight(w & 0xFF), a));
        }
    return WritePNG(path, size.width, size.height, rgba, EPNGKind::RGBA);
}

}  // namespace

::testing::AssertionResult MatchesSnapshot(const Quarn::Graphics::IBitmap& bitmap, const char* name)
{
    return MatchesSnapshot(bitmap, name, "Quarn/Graphics/snapshots");
}

::testing::AssertionResult MatchesSnapshot(const Quarn::Graphics::IBitmap& bitmap, const char* name, const char* folder)
{
    // The path joins QUARN_TEST_DATA_DIR, the folder and the name. Recording happens only when
    // QUARN_UPDATE_SNAPSHOTS is exactly "1", and it skips the comparison entirely.
    const std::string stored = std::string(QUARN_TEST_DATA_DIR) + "/" + folder + "/" + name + ".png";
    const char* update = std::getenv("QUARN_UPDATE_SNAPSHOTS");
    if (update != nullptr && std::strcmp(update, "1") == 0)
    {
        std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
        return SaveBitmap(bitmap, stored) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "cannot write " << stored;
    }
    bool alpha = false;
    // A missing or unreadable snapshot fails at once.
    CGContextRef expected = Quarn::Graphics::LoadPNGFile(stored.c_str(), &alpha);
    if (expected == nullptr)
        return ::testing::AssertionFailure() << "no snapshot " << stored << " (QUARN_UPDATE_SNAPSHOTS=1 records it)";
    const Quarn::Core::C2DSize size = bitmap.GetSize();
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (Quarn::Graphics::GetBitmapContextSize(expected) != size)
    {
        result = ::testing::AssertionFailure() << "snapshot " << name << " has another size";
    }
    else
    {
        // The snapshot's pixels are read as rows of exactly width 32-bit words and compared with
        // the bitmap's words.
        const uint32_t* want = static_cast<const uint32_t*>(Quarn::Graphics::GetBitmapContextData(expected));
        int differing = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
            {
                const uint32_t a = Pixel32(bitmap, x, y), b = want[y * size.width + x];
                // A pixel counts once if any of its four bytes differs by more than 40.
                for (int shift = 0; shift < 32; shift += 8)
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 40)
                    {
                        ++differing;
                        break;
                    }
            }
        // Fails only when more than 1% of pixels differ: for 72 x 24 = 1728 pixels, 17 differing
        // pixels pass and 18 fail.
        if (differing * 100 > size.width * size.height)
            result = ::testing::AssertionFailure() << differing << " pixels differ from snapshot " << name;
    }
    if (!result)
    {
        // The drawn picture goes to the temporary folder, never into the source tree, so that a
        // failing comparison can be looked at without leaving files behind in a checkout.
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error) / "quarn-snapshots";
        std::filesystem::create_directories(folder, error);
        const std::string drawn = (folder / (std::string(name) + ".png")).string();
        if (SaveBitmap(bitmap, drawn))
            result << " (drawn: " << drawn << ")";
    }
    // The pixel buffer is fetched from the context and freed before the context itself is
    // released.
    Quarn::Graphics::FreeBitmapPixels(Quarn::Graphics::GetBitmapContextData(expected));
    CGContextRelease(expected);
    return result;
}

}  // namespace GraphicsTest
