/*
 * Weighs drawing per thread and keeps the process-wide defaults for frames. A frame's constructor
 * makes it the thread's current frame when weighing is on and reads the thread's CPU clock. Take,
 * in the header, adds weight and calls TakePastCheck only once the total passes nextCheck.
 * TakePastCheck then either stops the frame, for its budget or its time, or sets the next clock
 * reading. The destructor hands current back to the frame it put aside. The weight helpers
 * saturate at kMostWeight, so large counts cannot wrap.
 */
#include "Quarn/Graphics/DrawFrame.h"

#include <cmath>
#include "Quarn/Core/ThreadClock.h"

namespace Quarn {
namespace Graphics {

// Each thread has its own chain of open frames, linked through previous.
thread_local CDrawFrame* CDrawFrame::current = nullptr;

namespace {

uint64_t frameBudget = CDrawFrame::kDefaultBudget;
uint64_t frameTimeLimit = CDrawFrame::kDefaultTimeLimit;
bool weighing = true;

// The weight at which the clock is read after spent, never past the budget.
uint64_t NextCheck(uint64_t spent, uint64_t budget)
{
    // With the default budget of 64 << 20 and nothing spent, the next check is at 262144. Near the
    // end it is the budget itself, so passing the budget always reaches TakePastCheck. Callers
    // pass spent <= budget, so the subtraction cannot wrap.
    return budget - spent > CDrawFrame::kWeightPerClockReading ? spent + CDrawFrame::kWeightPerClockReading : budget;
}

}  // namespace

// this->budget is the member, set before nextCheck because it is declared first. The parameter
// would be 0 for a default frame.
CDrawFrame::CDrawFrame(uint64_t budget, uint64_t timeLimit)
    : budget(budget != 0 ? budget : frameBudget), nextCheck(NextCheck(0, this->budget)),
      timeLimit(timeLimit != 0 ? timeLimit : frameTimeLimit), previous(current)
{
    // When weighing is off the frame is not made current, so drawing is weighed by whatever frame
    // was open before, or by none.
    if (weighing)
    {
        current = this;
        started = Core::GetThreadCPUMicroseconds();
    }
}

bool CDrawFrame::TakePastCheck()
{
    // A frame past its budget stops without reading the clock.
    if (spent <= budget)
    {
        const uint64_t now = Core::GetThreadCPUMicroseconds();
        // A clock that has not moved or went back counts as within time.
        if (now <= started || now - started <= timeLimit)
        {
            nextCheck = NextCheck(spent, budget);
            return true;
        }
        pastTime = true;
    }
    stopped = true;
    return false;
}

CDrawFrame::~CDrawFrame()
{
    // A frame that was never made current leaves the thread's frame as it is.
    if (current == this)
        current = previous;
}

uint64_t CDrawFrame::GetFrameBudget() { return frameBudget; }

void CDrawFrame::SetFrameBudget(uint64_t budget) { frameBudget = budget != 0 ? budget : kDefaultBudget; }

void CDrawFrame::SetWeighing(bool on) { weighing = on; }

uint64_t CDrawFrame::GetFrameTimeLimit() { return frameTimeLimit; }

void CDrawFrame::SetFrameTimeLimit(uint64_t microseconds)
{
    frameTimeLimit = microseconds != 0 ? microseconds : kDefaultTimeLimit;
}

// Bytes of the form 10xxxxxx continue a UTF-8 sequence: "é" (C3 A9) counts 1. A null text counts
// 0.
size_t CountGlyphs(const char* text)
{
    size_t count = 0;
    if (text != nullptr)
    {
        // A glyph is a sequence: its continuation bytes are not counted again.
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
            count += (*c & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

uint64_t CDrawFrame::WeightOfText(const char* text)
{
    // "abc" weighs 256 + 3 * 256 = 1024.
    return kCallWeight + uint64_t(CountGlyphs(text)) * kGlyphWeight;
}

namespace {

// Far past any frame's budget, and small enough that a few of them add up without wrapping.
const uint64_t kMostWeight = uint64_t(1) << 60;

// Saturates instead of wrapping when a * b would pass kMostWeight.
uint64_t Times(uint64_t a, uint64_t b)
{
    return a != 0 && b > kMostWeight / a ? kMostWeight : a * b;
}

}  // namespace

uint64_t CDrawFrame::WeightOfDrawnText(const char* text, double size)
{
    // A size that is not a number, negative or absurdly large weighs as the largest box a
    // surface could show.
    const double side = size > 0 ? (size < 65536 ? std::ceil(size) : 65536) : 0;
    // At size 12.5 the side is 13 and the box is 169, less than kGlyphWeight, so each glyph weighs
    // 256. At size 40 each glyph weighs 1600.
    const uint64_t box = uint64_t(side) * uint64_t(side);
    return kCallWeight + Times(uint64_t(CountGlyphs(text)), box > kGlyphWeight ? box : kGlyphWeight);
}

uint64_t CDrawFrame::WeightOfScaled(const Core::C2DRectangle& source, const Core::C2DSize& imageSize,
                                    const Core::C2DRectangle& destination, const Core::C2DRectangle& clip)
{
    const uint64_t shown = WeightOf(destination, clip) - kCallWeight;
    if (shown == 0)
        return kCallWeight;
    // The source is clipped to the image. A 1000x1000 source shrunk into a 100x100 place reads
    // 4,000,000 against 10,000 shown.
    const uint64_t read =
        (WeightOf(source, Core::C2DRectangle(0, 0, imageSize.width, imageSize.height)) - kCallWeight) * kScaledPixelWeight;
    return kCallWeight + (read > shown ? read : shown);
}

uint64_t CDrawFrame::WeightOfRender(const Core::C2DSize& view)
{
    // Negative sides count as 0 pixels.
    const uint64_t pixels = uint64_t(view.width > 0 ? view.width : 0) * uint64_t(view.height > 0 ? view.height : 0);
    return kCallWeight + Times(pixels, kViewPixelWeight);
}

uint64_t CDrawFrame::WeightOfViewPoints(uint64_t points)
{
    // No call weight: these points add to a render's own weight.
    return Times(points, kViewPointWeight);
}

}  // namespace Graphics
}  // namespace Quarn
