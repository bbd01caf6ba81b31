#include "Quarn/Graphics/DrawFrame.h"

namespace Quarn {
namespace Graphics {

thread_local CDrawFrame* CDrawFrame::current = nullptr;

namespace {

uint64_t frameBudget = CDrawFrame::kDefaultBudget;
bool weighing = true;

}  // namespace

CDrawFrame::CDrawFrame(uint64_t budget) : budget(budget != 0 ? budget : frameBudget), previous(current)
{
    if (weighing)
        current = this;
}

CDrawFrame::~CDrawFrame()
{
    if (current == this)
        current = previous;
}

uint64_t CDrawFrame::GetFrameBudget() { return frameBudget; }

void CDrawFrame::SetFrameBudget(uint64_t budget) { frameBudget = budget != 0 ? budget : kDefaultBudget; }

void CDrawFrame::SetWeighing(bool on) { weighing = on; }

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
