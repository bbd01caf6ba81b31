#include "Quarn/Graphics/DrawFrame.h"

#include "Quarn/Core/ThreadClock.h"

namespace Quarn {
namespace Graphics {

thread_local CDrawFrame* CDrawFrame::current = nullptr;

namespace {

uint64_t frameBudget = CDrawFrame::kDefaultBudget;
uint64_t frameTimeLimit = CDrawFrame::kDefaultTimeLimit;
bool weighing = true;

// The weight at which the clock is read after spent, never past the budget.
uint64_t NextCheck(uint64_t spent, uint64_t budget)
{
    return budget - spent > CDrawFrame::kWeightPerClockReading ? spent + CDrawFrame::kWeightPerClockReading : budget;
}

}  // namespace

CDrawFrame::CDrawFrame(uint64_t budget)
    : budget(budget != 0 ? budget : frameBudget), nextCheck(NextCheck(0, this->budget)), timeLimit(frameTimeLimit),
      previous(current)
{
    if (weighing)
    {
        current = this;
        started = Core::GetThreadCPUMicroseconds();
    }
}

bool CDrawFrame::TakePastCheck()
{
    if (spent <= budget)
    {
        if (Core::GetThreadCPUMicroseconds() - started <= timeLimit)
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
    return kCallWeight + uint64_t(CountGlyphs(text)) * kGlyphWeight;
}

}  // namespace Graphics
}  // namespace Quarn
