#pragma once

// Helpers of the graphics tests: small PNG fixtures written on the fly, pixel reads, and
// snapshots of drawn bitmaps kept beside the tests and compared with a tolerance.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Graphics/2DGraphics.h"
#include "Quarn/Graphics/Bitmap.h"

namespace GraphicsTest {

// A folder of its own below the system's temporary folder, removed with the object.
class CTempFolder
{
public:
    CTempFolder();
    ~CTempFolder();
    std::string Path(const char* name) const { return folder + "/" + name; }

private:
    std::string folder;
};

enum class EPNGKind
{
    RGBA,
    RGB,
    Gray,
    Palette,          // the colours become palette entries, alpha ignored
    PaletteWithTRNS,  // palette with each entry's alpha in a transparency chunk
};

// Writes straight (not premultiplied) RGBA pixels, row after row, as the kind of PNG asked for.
bool WritePNG(const std::string& path, int width, int height, const std::vector<uint32_t>& rgba, EPNGKind kind,
              bool interlaced = false);
// An all-black grey PNG of one bit a pixel: a file of some kilobytes declaring an image as large
// as asked (8192 x 8192 decodes to 256 MB).
bool WriteLargePNG(const std::string& path, int width, int height, bool interlaced = false);
// A TrueType collection listing the one face of a font file (its bytes) faces times.
std::string FontCollection(const std::string& font, int faces);
inline uint32_t RGBA(unsigned r, unsigned g, unsigned b, unsigned a) { return r << 24 | g << 16 | b << 8 | a; }

// A 32-bit bitmap whose every pixel is different: (x, y) is NumberedPixel(x, y), opaque, with
// the low bytes of x and y in green and blue and the high bits of y in red. Images made from
// it share its pixels.
uint32_t NumberedPixel(int x, int y);
std::unique_ptr<Quarn::Graphics::CDIBBitmap> Numbered(int width, int height);

// The 32-bit word of pixel (x, y) of a 32-bit bitmap, or the byte of an 8-bit one.
uint32_t Pixel32(const Quarn::Graphics::IBitmap& bitmap, int x, int y);
uint8_t Pixel8(const Quarn::Graphics::IBitmap& bitmap, int x, int y);

// Counts the notifications of an event while it lives.
struct CEventCount : Quarn::Core::ICommand
{
    explicit CEventCount(Quarn::Core::IEventProvider& event) : event(event) { event.AddListener(this); }
    ~CEventCount() override { event.RemoveListener(this); }
    void Execute() override { ++count; }
    Quarn::Core::IEventProvider& event;
    int count = 0;
};

// Records the rectangles a drawer asks to repaint.
struct CRedrawRecorder : Quarn::Core::TIArgCommand<const Quarn::Core::C2DRectangle&>
{
    explicit CRedrawRecorder(Quarn::Graphics::I2DGraphics& drawer) : event(drawer.GetRedrawEvent())
    {
        event.AddListener(this);
    }
    ~CRedrawRecorder() override { event.RemoveListener(this); }
    void Execute(const Quarn::Core::C2DRectangle& r) override { rectangles.push_back(r); }
    Quarn::Core::TIArgEventProvider<const Quarn::Core::C2DRectangle&>& event;
    std::vector<Quarn::Core::C2DRectangle> rectangles;
};

// Compares a 32-bit bitmap with the snapshot tests/Quarn/Graphics/snapshots/<name>.png: at
// most 1% of the pixels may differ by more than 40 in a channel (font rendering differs a
// little between machines). With QUARN_UPDATE_SNAPSHOTS=1 in the environment the snapshot is
// written instead. A drawn bitmap that differs is written to the temporary folder for a person to
// look at.
::testing::AssertionResult MatchesSnapshot(const Quarn::Graphics::IBitmap& bitmap, const char* name);
// The same with the snapshots in another folder below tests/ ("Quarn/Controls/snapshots").
::testing::AssertionResult MatchesSnapshot(const Quarn::Graphics::IBitmap& bitmap, const char* name,
                                           const char* folder);

}  // namespace GraphicsTest
