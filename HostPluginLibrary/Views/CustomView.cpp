/*
 * Gives every view its plate look and reads the common first group of a view's description.
 * Colours come from a fixed table of seven schemes of six shades, chosen through GetScheme, where
 * pressing and host highlighting override the view's own scheme. The two background patterns live
 * in one process-wide record. A view that finds at least one pattern loaded counts one use at
 * construction, and the view that brings the count to zero disposes of both. DrawPlate paints the
 * face and bevels in the fore colour and then restores the caller's fore colour.
 */
#include "HostPluginLibrary/Views/CustomView.h"

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/BundleResourceScope.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

namespace {

// Each row is a scheme and each column a shade from 0 to 5; SchemeColor is the only reader and
// clamps both indexes.
const RGBColor kSchemes[7][6] = {
    {{0xDDDD, 0xDDDD, 0xDDDD}, {0xBBBB, 0xBBBB, 0xBBBB}, {0xAAAA, 0xAAAA, 0xAAAA}, {0x8888, 0x8888, 0x8888},
     {0x5555, 0x5555, 0x5555}, {0x2222, 0x2222, 0x2222}},
    {{0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF}, {0xEEEE, 0xEEEE, 0xEEEE}, {0xCCCC, 0xCCCC, 0xCCCC},
     {0x8888, 0x8888, 0x8888}, {0x3333, 0x3333, 0x3333}},
    {{0xFFFF, 0xCCCC, 0xCCCC}, {0xFFFF, 0x9999, 0x9999}, {0xFFFF, 0x9999, 0x9999}, {0xFFFF, 0x6666, 0x6666},
     {0xFFFF, 0x3333, 0x3333}, {0x6666, 0x0000, 0x0000}},
    {{0xCCCC, 0xFFFF, 0xCCCC}, {0xCCCC, 0xFFFF, 0x9999}, {0x9999, 0xCCCC, 0x9999}, {0x6666, 0x9999, 0x6666},
     {0x3333, 0x6666, 0x3333}, {0x0000, 0x3333, 0x0000}},
    {{0xEEEE, 0xEEEE, 0xEEEE}, {0xEEEE, 0xEEEE, 0xEEEE}, {0xDDDD, 0xDDDD, 0xDDDD}, {0xBBBB, 0xBBBB, 0xBBBB},
     {0x7777, 0x7777, 0x7777}, {0x3333, 0x3333, 0x3333}},
    {{0xFFFF, 0xFFFF, 0xFFFF}, {0xCCCC, 0xFFFF, 0xFFFF}, {0x9999, 0xCCCC, 0xFFFF}, {0x6666, 0x9999, 0xCCCC},
     {0x3333, 0x6666, 0x9999}, {0x0000, 0x3333, 0x6666}},
    {{0xFFFF, 0xFFFF, 0xCCCC}, {0xFFFF, 0xFFFF, 0x9999}, {0xCCCC, 0xCCCC, 0x6666}, {0x9999, 0x9999, 0x3333},
     {0x6666, 0x6666, 0x0000}, {0x3333, 0x3333, 0x0000}},
};

struct SSharedPatterns
{
    // Handles from LoadPixPat, null until loaded and again after the last counting view is
    // destroyed.
    PixPatHandle patterns[2] = {nullptr, nullptr};
    // Number of live views that counted a use; it is checked before decrementing, so it never goes
    // negative.
    int uses = 0;
};

SSharedPatterns& Shared()
{
    static SSharedPatterns shared;
    return shared;
}

void Stroke(std::initializer_list<Point> points)
{
    // Points are written (h, v) by the callers through this helper's pairs.
    bool first = true;
    // The first point only moves the pen and each later one draws from the previous point, so {a,
    // b, c} strokes a-b and then b-c.
    for (Point p : points)
    {
        if (first)
        {
            ::MoveTo(p.h, p.v);
            first = false;
        }
        else
        {
            ::LineTo(p.h, p.v);
        }
    }
}

// QuickDraw's Point stores (v, h), and the arguments arrive in (h, v) order; for example, P(10, 3)
// gives v = 3 and h = 10.
Point P(int h, int v)
{
    return Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
}

}  // namespace

CCustomView::CCustomView()
{
    // Loading comes before counting, so the test below sees whatever this load managed to get.
    LoadSharedPatterns();
    SSharedPatterns& shared = Shared();
    // A view that finds no pattern holds no use, so its destructor neither decrements the count
    // nor disposes.
    if (shared.patterns[0] || shared.patterns[1])
    {
        ++shared.uses;
        holdsPatternUse = true;
    }
}

CCustomView::~CCustomView()
{
    SSharedPatterns& shared = Shared();
    // Only the view that brings the count to zero disposes; the handles are nulled so the next
    // view reloads them.
    if (holdsPatternUse && shared.uses > 0 && --shared.uses == 0)
    {
        for (PixPatHandle& pattern : shared.patterns)
        {
            if (pattern)
            {
                DisposePixPat(pattern);
                pattern = nullptr;
            }
        }
    }
}

void CCustomView::LoadSharedPatterns()
{
    SSharedPatterns& shared = Shared();
    // Returns early, without switching resource files, when both patterns are present; a failed
    // load leaves its slot null, and the next call tries it again.
    if (shared.patterns[0] && shared.patterns[1])
    {
        return;
    }
    // Keeps the bundle's resource file current until the loop ends, so ids 1001 and 1002 come from
    // the bundle.
    CBundleResourceScope scope;
    for (int i = 0; i < 2; ++i)
    {
        if (!shared.patterns[i])
        {
            shared.patterns[i] = LoadPixPat(static_cast<int16_t>(1001 + i));
        }
    }
}

void CCustomView::ReadDescription(CDescriptionReader& reader)
{
    // The group must start with a four-char id; any other node throws through Expect.
    const SParseNode* node = Expect(reader.NextGroup(), kNodeFourChar);
    SetID(static_cast<uint32_t>(node->value));
    for (node = node->next; node; node = node->next)
    {
        if (IsKeyword(node, kKeyPlate))
        {
            plate = true;
        }
        else if (IsKeyword(node, kKeyInversePlate))
        {
            // inversePlate implies plate, and DrawPlate then draws the sunken bevel.
            plate = true;
            inversePlate = true;
        }
        else if (node->type == kNodeInteger)
        {
            // Any integer becomes the scheme, even one outside 0 to 6; SchemeColor falls back to
            // scheme 0 for those.
            scheme = static_cast<int16_t>(node->value);
        }
        else
        {
            // Any other node ends the read with an exception.
            ThrowIfFalse(false);
        }
    }
    // Loads any pattern that is still missing, so a plate view has its patterns after reading even
    // when the constructor's load failed.
    LoadSharedPatterns();
}

void CCustomView::SetAppearance(bool newPlate, int16_t newScheme, int16_t newGrips)
{
    plate = newPlate;
    scheme = newScheme;
    grips = newGrips;
    // Without a port nothing is drawn; the new look shows at the next draw.
    if (GetPort())
    {
        Rect bounds = GetRect();
        Update(&bounds);
    }
}

int16_t CCustomView::SchemeOfHighlight(int16_t colour)
{
    switch (colour)
    {
    case 0: return 2;
    case 1: return 5;
    case 2: return 3;
    case 3: return 6;
    default: return -1;
    }
}

int16_t CCustomView::GetScheme() const
{
    // Pressing wins over host highlighting and gives scheme 1.
    if (IsHighlighted())
    {
        return 1;
    }
    if (IsControlHighlighted())
    {
        int16_t colour = -1;
        int16_t extra = 0;
        char text[256];
        // Only the colour is used; extra and text are filled in and dropped.
        GetControlHighlight(&colour, &extra, text);
        int16_t highlightScheme = SchemeOfHighlight(colour);
        // Host colours outside 0 to 3 map to -1 and fall through to the view's own scheme.
        if (highlightScheme >= 0)
        {
            return highlightScheme;
        }
    }
    return scheme;
}

const RGBColor& CCustomView::SchemeColor(int16_t schemeIndex, int c)
{
    // A scheme outside the table (a description may name any integer) draws in grey.
    if (schemeIndex < 0 || schemeIndex > 6)
    {
        schemeIndex = 0;
    }
    // The shade index is clamped: c = -2 reads shade 0 and c = 9 reads shade 5.
    return kSchemes[schemeIndex][c < 0 ? 0 : (c > 5 ? 5 : c)];
}

void CCustomView::DrawPlate(const Rect*)
{
    int16_t s = GetScheme();
    // Every call sets the fore colour to a shade of the scheme read once at the start, so a single
    // draw never mixes schemes.
    auto colour = [s](int c) { RGBForeColor(&SchemeColor(s, c)); };
    RGBColor savedFore;
    ::GetForeColor(&savedFore);
    Rect b = GetRect();
    const int t = b.top, l = b.left, bo = b.bottom, r = b.right;
    const bool raised = !inversePlate;

    // The face leaves room for the bevel: a raised plate is inset 2 at top-left and 3 at
    // bottom-right, and a sunken plate the reverse. For example, bounds (0, 0, 20, 40) raised give
    // the face (2, 2, 17, 37).
    Rect face = raised ? Rect{static_cast<int16_t>(t + 2), static_cast<int16_t>(l + 2), static_cast<int16_t>(bo - 3),
                              static_cast<int16_t>(r - 3)}
                       : Rect{static_cast<int16_t>(t + 3), static_cast<int16_t>(l + 3), static_cast<int16_t>(bo - 2),
                              static_cast<int16_t>(r - 2)};
    colour(2);
    PaintRect(&face);

    // Grip ridges: bit 0 horizontal, bit 1 vertical; each has a light and a dark stroke.
    auto ridges = [&](bool second) {
        if (grips & 1)
        {
            // One ridge every 3 pixels from t + 3. For example, a height of 20 gives (20 - 6) / 3
            // = 4 ridges, at t + 3, t + 6, t + 9 and t + 12, each w = width - 8 long.
            int n = (bo - t - 6) / 3;
            int w = r - l - 8;
            for (int k = 0; k < n; ++k)
            {
                int y = t + 3 + 3 * k;
                // The first pass draws the bottom and right edge of each ridge and the second pass
                // the left and top edge, each in the fore colour current when ridges is called.
                if (!second)
                {
                    Stroke({P(l + 4, y + 1), P(l + 4 + w, y + 1), P(l + 4 + w, y)});
                }
                else
                {
                    Stroke({P(l + 3, y + 1), P(l + 3, y), P(l + 3 + w, y)});
                }
            }
        }
        if (grips & 2)
        {
            // Vertical ridges step 3 pixels from l + 3 in the same way, with n = (width - 6) / 3.
            int n = (r - l - 6) / 3;
            int h = bo - t - 8;
            for (int k = 0; k < n; ++k)
            {
                int x = l + 3 + 3 * k;
                if (!second)
                {
                    Stroke({P(x + 1, t + 4), P(x + 1, t + 4 + h), P(x, t + 4 + h)});
                }
                else
                {
                    Stroke({P(x + 1, t + 3), P(x, t + 3), P(x, t + 3 + h)});
                }
            }
        }
    };

    // A raised plate takes light shades on its top-left edges and dark ones on its bottom-right; a
    // sunken plate swaps them, and shade 3 stays the middle line.
    colour(raised ? 0 : 5);
    Stroke({P(l, bo - 2), P(l, t), P(r - 2, t)});
    // The first ridge pass uses the outermost top-left shade: 0 when raised, 5 when sunken.
    ridges(false);
    colour(raised ? 1 : 4);
    Stroke({P(l + 1, bo - 3), P(l + 1, t + 1), P(r - 3, t + 1)});
    colour(3);
    if (raised)
    {
        Stroke({P(l, bo - 1), P(l + 2, bo - 3), P(r - 3, bo - 3), P(r - 3, t + 2), P(r - 1, t)});
    }
    else
    {
        Stroke({P(l, bo - 1), P(l + 2, bo - 3), P(l + 2, t + 2), P(r - 3, t + 2), P(r - 1, t)});
    }
    // The second ridge pass uses shade 3, set just above.
    ridges(true);
    colour(raised ? 4 : 1);
    Stroke({P(l + 2, bo - 2), P(r - 2, bo - 2), P(r - 2, t + 2)});
    colour(raised ? 5 : 0);
    Stroke({P(l + 1, bo - 1), P(r - 1, bo - 1), P(r - 1, t + 1)});
    // Restores the fore colour saved at the start.
    RGBForeColor(&savedFore);
}

void CCustomView::GetBackColor(RGBColor* out) const
{
    // A plate's background is its face colour (shade 2), so erased areas match what DrawPlate
    // paints.
    if (plate && out)
    {
        *out = SchemeColor(GetScheme(), 2);
        return;
    }
    CPlugInView::GetBackColor(out);
}

PixPatHandle CCustomView::GetBackPattern() const
{
    if (plate)
    {
        // Scheme 0 takes pattern 0 ('ppat' 1001) and every other scheme takes pattern 1; the
        // handle is null if its load failed.
        return Shared().patterns[GetScheme() == 0 ? 0 : 1];
    }
    return CPlugInView::GetBackPattern();
}

void CCustomView::EraseBackground(const Rect* area)
{
    if (plate)
    {
        // A plate paints its whole face and bevel, whatever area is asked for.
        DrawPlate(area);
        return;
    }
    // For a view that is not a plate, a null area erases nothing.
    if (!area)
    {
        return;
    }
    Rect part;
    Rect bounds = GetRect();
    // The area is clipped to the view's bounds, so the base erase paints only inside the view.
    SectRect(area, &bounds, &part);
    CPlugInView::EraseBackground(&part);
}

void CCustomView::IndicatorColor(bool hostHighlight, RGBColor* out) const
{
    if (!out)
    {
        return;
    }
    // Starts from the fore colour, which stays unless a branch below replaces it.
    CPlugInView::GetForeColor(out);
    // This case applies only while the view is also pressed; it returns even for an unknown
    // colour, skipping the scheme 1 and scheme 4 checks.
    if (hostHighlight && IsControlHighlighted() && IsHighlighted())
    {
        int16_t colour = -1;
        int16_t extra = 0;
        char text[256];
        GetControlHighlight(&colour, &extra, text);
        int16_t highlightScheme = SchemeOfHighlight(colour);
        if (highlightScheme >= 0)
        {
            *out = SchemeColor(highlightScheme, 4);
        }
        return;
    }
    int16_t current = GetScheme();
    // GetScheme includes the pressed and highlight overrides, so a pressed view (scheme 1) gets
    // the bright blue.
    if (current == 1)
    {
        *out = RGBColor{0x0000, 0x6666, 0xFFFF};
    }
    else if (current == 4)
    {
        *out = RGBColor{0x0000, 0x0000, 0xAAAA};
    }
}

PixPatHandle CCustomView::GetSharedPattern(int which)
{
    // Any index other than 0 or 1 gives null instead of reading past the array.
    return which == 0 || which == 1 ? Shared().patterns[which] : nullptr;
}

int CCustomView::GetSharedPatternUses()
{
    return Shared().uses;
}
