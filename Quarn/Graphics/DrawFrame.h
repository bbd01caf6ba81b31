#pragma once

#include <cstddef>
#include <cstdint>

#include "Quarn/Core/2DGeometry.h"

namespace Quarn {
namespace Graphics {

// The glyphs of a UTF-8 text: one per character, whatever its bytes (no shaping here). What
// laying a text out costs, to draw it or to measure it.
size_t CountGlyphs(const char* text);

// What one frame (one paint of a window, or the first draw of a skin's load) may draw, weighed
// where the drawing is done: every drawing call of a surface weighs the pixels it touches after
// clipping plus a fixed cost, and text its glyphs, measured or drawn. A frame that reaches its
// budget draws nothing more: the calls after it return at once, so a skin that asks for more
// than any frame may draw leaves its frame unfinished instead of the editor busy.
//
// Frames belong to the thread that paints; a drawing call made while no frame is open on its
// thread (images prepared at load, a measure on another thread) is not weighed. The weighing is
// a thread-local load, an addition and a comparison per call.
class CDrawFrame
{
public:
    // A call costs about as much as this many pixels besides the pixels it touches: a skin that
    // paints a picture one tiny tile at a time pays for each call.
    static constexpr uint64_t kCallWeight = 256;
    // A glyph laid out or measured weighs about as much as a call; a glyph drawn weighs at least
    // that, and the pixels of its box (its size squared) when that is more: a large glyph costs
    // its area to paint, a small one its layout.
    static constexpr uint64_t kGlyphWeight = 256;
    // A pixel of a 3D view's render (cleared, rasterised, read back and copied to its window),
    // and a point of its objects (evaluated and sent to the renderer), each time it renders.
    static constexpr uint64_t kViewPixelWeight = 8;
    static constexpr uint64_t kViewPointWeight = 256;
    // A point of a list, or a segment of a polyline, besides its pixels.
    static constexpr uint64_t kPointWeight = 16;
    // What costs more than a plain pixel, measured per pixel at its worst (the skin engine's
    // README lists the figures): a pixel of a line drawn in software (blended, two across),
    // a pixel of a line stroked on a window (anti-aliased by the platform's rasteriser), and a
    // source pixel read to scale an image.
    static constexpr uint64_t kLinePixelWeight = 8;
    static constexpr uint64_t kStrokePixelWeight = 32;
    static constexpr uint64_t kScaledPixelWeight = 4;
    // The factory skin's full redraw weighs about 1.1 million (its window drawn over a few
    // times, and its texts); a frame may weigh sixty times that: eight layers over the largest
    // window a skin may have, or a quarter of a million glyphs.
    static constexpr uint64_t kDefaultBudget = uint64_t(64) << 20;
    // Weights are estimates of cost; a frame is also held to its thread's CPU time (in
    // microseconds at a Release build's speed, Core::GetThreadCPUMicroseconds): a frame past it
    // stops as one past its weight does. The factory skin's frame takes about a millisecond; a
    // frame cut at a fifth of a second leaves an editor at five frames a second at worst. The
    // clock counts drawing: the pixels and bitmaps a frame draws into are made outside it
    // (Platform::AllocatePixels), paid by the memory a skin may hold.
    static constexpr uint64_t kDefaultTimeLimit = 200000;
    // The clock is read each time this much more weight is taken: four times in the factory
    // skin's frame (a quarter of a millisecond apart), and some 30 ms apart in a frame whose calls
    // cost a hundred times more than they weigh.
    static constexpr uint64_t kWeightPerClockReading = uint64_t(1) << 18;

    // Opens a frame on this thread with the budget (the process's frame budget when 0) and the
    // time it may take (the process's frame time when 0: a load's first frame takes what is left
    // of the load's time instead); an open frame is put aside until this one closes.
    explicit CDrawFrame(uint64_t budget = 0, uint64_t timeLimit = 0);
    ~CDrawFrame();
    CDrawFrame(const CDrawFrame&) = delete;
    CDrawFrame& operator=(const CDrawFrame&) = delete;

    // The frame open on this thread, or null.
    static CDrawFrame* Current() { return current; }

    // Takes the weight from the open frame; false (draw nothing) once the frame reached its
    // budget. True when no frame is open.
    static bool Weigh(uint64_t weight)
    {
        CDrawFrame* frame = current;
        return frame == nullptr || frame->Take(weight);
    }
    // Whether a frame is open and has stopped: a drawer may skip work whose drawing would be
    // refused anyway.
    static bool IsCurrentStopped() { return current != nullptr && current->stopped; }

    // One comparison while the weight stays below the next clock reading and the budget.
    bool Take(uint64_t weight)
    {
        if (stopped)
            return false;
        spent += weight;
        if (spent <= nextCheck)
            return true;
        return TakePastCheck();
    }

    bool IsStopped() const { return stopped; }
    // Whether the frame stopped for its time rather than its weight.
    bool IsPastTime() const { return pastTime; }
    uint64_t GetSpent() const { return spent; }
    uint64_t GetBudget() const { return budget; }
    uint64_t GetTimeLimit() const { return timeLimit; }

    // The budget of frames opened without one: kDefaultBudget unless a host or a test set
    // another (0 restores the default). GUI thread.
    static uint64_t GetFrameBudget();
    static void SetFrameBudget(uint64_t budget);
    // The time frames opened from now on may take: kDefaultTimeLimit unless a test set another
    // (0 restores the default). GUI thread.
    static uint64_t GetFrameTimeLimit();
    static void SetFrameTimeLimit(uint64_t microseconds);
    // Whether frames weigh at all (on unless switched off): off, a frame opened is not made the
    // thread's frame and drawing goes unweighed, so that a benchmark can pair the two. GUI thread.
    static void SetWeighing(bool on);

    // The weight of touching the part of `area` inside `clip`, with the call's own cost.
    static uint64_t WeightOf(const Core::C2DRectangle& area, const Core::C2DRectangle& clip)
    {
        const int64_t left = area.position.x > clip.position.x ? area.position.x : clip.position.x;
        const int64_t top = area.position.y > clip.position.y ? area.position.y : clip.position.y;
        const int64_t areaRight = int64_t(area.position.x) + area.size.width;
        const int64_t clipRight = int64_t(clip.position.x) + clip.size.width;
        const int64_t areaBottom = int64_t(area.position.y) + area.size.height;
        const int64_t clipBottom = int64_t(clip.position.y) + clip.size.height;
        const int64_t right = areaRight < clipRight ? areaRight : clipRight;
        const int64_t bottom = areaBottom < clipBottom ? areaBottom : clipBottom;
        if (right <= left || bottom <= top)
            return kCallWeight;
        return kCallWeight + uint64_t(right - left) * uint64_t(bottom - top);
    }
    // The weight of laying out a text: its glyphs (UTF-8 sequences), with the call's own cost.
    static uint64_t WeightOfText(const char* text);
    // The weight of drawing a text at a size (pixels): each glyph by its box at that size.
    static uint64_t WeightOfDrawnText(const char* text, double size);
    // The weight of a scaled copy: it reads its source's pixels and writes the destination's
    // shown part, whichever is more, so a large image shrunk into a small place weighs its
    // source. A destination wholly clipped away weighs the call alone.
    static uint64_t WeightOfScaled(const Core::C2DRectangle& source, const Core::C2DSize& imageSize,
                                   const Core::C2DRectangle& destination, const Core::C2DRectangle& clip);
    // The weight of one render of a 3D view of that size, before its objects' points.
    static uint64_t WeightOfRender(const Core::C2DSize& view);
    // The weight of the points a 3D object draws in one render.
    static uint64_t WeightOfViewPoints(uint64_t points);

private:
    // Past the next clock reading or the budget: stops the frame, or reads the clock and sets
    // the next reading.
    bool TakePastCheck();

    static thread_local CDrawFrame* current;

    uint64_t budget;
    uint64_t spent = 0;
    // The weight at which the clock is read next, never past the budget.
    uint64_t nextCheck;
    uint64_t timeLimit;
    uint64_t started = 0;
    bool stopped = false;
    bool pastTime = false;
    CDrawFrame* previous;
};

}  // namespace Graphics
}  // namespace Quarn
