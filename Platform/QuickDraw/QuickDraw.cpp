/*
 * Implements QuickDraw drawing, regions, rectangles, colours, patterns, text, controls and
 * TextEdit records over in-memory ports whose pixels are 0xRRGGBB words, and writes one text line
 * per call into a call log that GetCalls and CallsNamed read back. All shared state sits in one
 * CState: the current port, the log, the screen rectangle, the gray region, the polygon being
 * recorded and a count of live allocations. Drawing calls act on the port chosen by SetPort;
 * without one they only record. Each pixel goes through OnPort to stay within the port, then
 * through Plot, which tests the clip region in local coordinates. Regions are plain lists of
 * rectangles that may overlap.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Platform/QuickDraw/Port.h"
#include "Platform/QuickDraw/Recorder.h"

// The drawing state belongs to the host's user-interface thread, as on the original system: no
// lock is taken.

struct OpaquePolyHandle
{
    // Collected by MoveTo and LineTo while this polygon is the open one.
    std::vector<Point> points;
};

// Filled from NewControl's arguments or from a CNTL resource; counted as live until
// DisposeControl.
struct OpaqueControlRef
{
    Rect bounds;
    std::string title;
    int16_t value, minimum, maximum, procID;
    intptr_t reference;
    bool visible;
};

// selStart and selEnd are offsets into text; textCopy is the handle last returned by TEGetText,
// owned by the record and disposed with it.
struct OpaqueTEHandle
{
    Rect destination;
    std::string text;
    long selStart = 0;
    long selEnd = 0;
    int16_t justification = teFlushDefault;
    Handle textCopy = nullptr;
};

namespace {

// Packs four characters into a ResType, first character in the top byte: Code("abcd") is
// 0x61626364.
constexpr ResType Code(const char (&text)[5])
{
    return static_cast<ResType>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<ResType>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<ResType>(static_cast<unsigned char>(text[2])) << 8 | static_cast<unsigned char>(text[3]);
}

// The clip of every new port: nearly the whole 16-bit range, so clipping lets every pixel through
// until ClipRect or SetClip narrows it.
const Rect kWide = {-32767, -32767, 32767, 32767};

// screen defaults to 1024 wide by 768 high; gray is rebuilt from screen by GetGrayRgn; live rises
// with each region, pixel pattern, polygon, control and TextEdit record made and falls as each is
// disposed.
struct CState
{
    GrafPtr current = nullptr;
    std::vector<std::string> calls;
    Rect screen = {0, 0, 768, 1024};
    OpaqueRgnHandle gray;
    PolyHandle openPoly = nullptr;
    int live = 0;
};

CState& State()
{
    // Never destroyed, and made in place: its making allocates nothing, so that a port's disposal
    // (which may be the first use, as a window closes while memory runs out) cannot fail.
    alignas(CState) static unsigned char storage[sizeof(CState)];
    static CState* state = new (storage) CState();
    return *state;
}

// One recorded line, written when the builder goes out of scope.
class CLine
{
public:
    explicit CLine(const char* name) : line(name) {}
    // A temporary builder such as CLine("X").N(1) records at the end of its full expression; a
    // named one records when its scope ends, so lines built across early returns are still
    // written, with everything appended so far.
    ~CLine() { State().calls.push_back(line); }
    CLine& N(long value)
    {
        line += ' ' + std::to_string(value);
        return *this;
    }
    CLine& R(const Rect* rect)
    {
        // Writes top, left, bottom, right, or the word null for a missing rectangle.
        return rect ? N(rect->top).N(rect->left).N(rect->bottom).N(rect->right) : Text("null");
    }
    // Writes h before v, although Point stores v first.
    CLine& P(Point point) { return N(point.h).N(point.v); }
    CLine& C(const RGBColor* colour)
    {
        // Each channel as four hex digits: " FFFF 0000 8000" needs 16 bytes with its terminator,
        // well within 24; a null colour prints as zeros.
        char text[24];
        std::snprintf(text, sizeof text, " %04X %04X %04X", colour ? colour->red : 0, colour ? colour->green : 0,
                      colour ? colour->blue : 0);
        line += text;
        return *this;
    }
    // The bytes are copied as they are, without escaping; a null text or a length of zero or less
    // gives "".
    CLine& S(const void* text, long length)
    {
        line += " \"";
        if (text && length > 0)
        {
            line.append(static_cast<const char*>(text), static_cast<size_t>(length));
        }
        line += '"';
        return *this;
    }
    CLine& Text(const char* text)
    {
        line += ' ';
        line += text;
        return *this;
    }

private:
    std::string line;
};

// A rectangle with zero or negative height or width is empty.
bool IsEmpty(const Rect& rect)
{
    return rect.bottom <= rect.top || rect.right <= rect.left;
}

// The overlap of a and b; when it is empty, out is set to the zero rectangle and false returned.
// {0,0,10,10} with {5,5,20,20} gives {5,5,10,10}.
bool Intersect(const Rect& a, const Rect& b, Rect* out)
{
    Rect r = {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
              std::min(a.right, b.right)};
    if (IsEmpty(r))
    {
        r = Rect{0, 0, 0, 0};
        if (out)
        {
            *out = r;
        }
        return false;
    }
    if (out)
    {
        *out = r;
    }
    return true;
}

bool Inside(const Rect& rect, int h, int v)
{
    // Half-open: the bottom row and right column lie outside.
    return v >= rect.top && v < rect.bottom && h >= rect.left && h < rect.right;
}

// a minus b as up to four rectangles.
void Subtract(const Rect& a, const Rect& b, std::vector<Rect>& out)
{
    // Pieces that do not overlap: the full-width bands above and below the cut, then the slivers
    // left and right of it. a={0,0,10,10} minus b={2,2,4,4} gives {0,0,2,10}, {4,0,10,10},
    // {2,0,4,2} and {2,4,4,10}; without any overlap, a whole.
    Rect cut;
    if (!Intersect(a, b, &cut))
    {
        out.push_back(a);
        return;
    }
    auto keep = [&out](Rect r) {
        if (!IsEmpty(r))
        {
            out.push_back(r);
        }
    };
    keep(Rect{a.top, a.left, cut.top, a.right});
    keep(Rect{cut.bottom, a.left, a.bottom, a.right});
    keep(Rect{cut.top, a.left, cut.bottom, cut.left});
    keep(Rect{cut.top, cut.right, cut.bottom, a.right});
}

bool RegionContains(const OpaqueRgnHandle& region, int h, int v)
{
    // A linear scan; an empty region contains no point, so a port with an empty clip draws
    // nothing.
    for (const Rect& rect : region.rects)
    {
        if (Inside(rect, h, v))
        {
            return true;
        }
    }
    return false;
}

void Plot(GrafPtr port, int h, int v, uint32_t pixel)
{
    if (!port || !RegionContains(port->clip, h, v))
    {
        return;
    }
    // h and v are local; subtracting the origin gives the pixel's column and row, and pixels off
    // the port are dropped.
    int x = h - port->origin.h;
    int y = v - port->origin.v;
    if (x >= 0 && y >= 0 && x < port->width && y < port->height)
    {
        port->pixels[static_cast<size_t>(y) * port->width + x] = pixel;
    }
}

// The part of the rectangle over the port's pixels (empty when none): nothing outside them is
// drawn, so a drawing call visits only this part, however large the rectangle it was given.
Rect OnPort(GrafPtr port, const Rect& rect)
{
    // With origin (0,0), a 100 by 50 port and rect {-10,-10,500,500}, this gives {0,0,50,100};
    // bottom and right never fall below top and left, so a rectangle beside the port yields an
    // empty area.
    const int top = std::max<int>(rect.top, port->origin.v);
    const int left = std::max<int>(rect.left, port->origin.h);
    const int bottom = std::max(top, std::min<int>(rect.bottom, port->origin.v + port->height));
    const int right = std::max(left, std::min<int>(rect.right, port->origin.h + port->width));
    return Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                static_cast<int16_t>(right)};
}

// rect is in the current port's local coordinates; each pixel still passes the clip test in Plot.
void Fill(const Rect* rect, uint32_t pixel)
{
    GrafPtr port = State().current;
    if (!port || !rect)
    {
        return;
    }
    const Rect area = OnPort(port, *rect);
    for (int v = area.top; v < area.bottom; ++v)
    {
        for (int h = area.left; h < area.right; ++h)
        {
            Plot(port, h, v, pixel);
        }
    }
}

uint32_t BackPixel(GrafPtr port)
{
    // A background pattern that carries a colour wins; one without a colour falls back to the
    // port's back colour.
    if (port->backPixPat && port->backPixPat->hasColour)
    {
        return Platform::PixelOf(port->backPixPat->colour);
    }
    return Platform::PixelOf(port->back);
}

// Points of an oval inside the rectangle: inside when the normalised distance is at most 1.
bool InOval(const Rect& rect, double h, double v)
{
    // Tests pixel centres (h + 0.5). For {0,0,4,4}, rx = ry = 2: pixel (0,0) gives dx = dy =
    // -0.75, sum 1.125, outside; pixel (1,0) gives dx = -0.25, dy = -0.75, sum 0.625, inside.
    double rx = (rect.right - rect.left) / 2.0;
    double ry = (rect.bottom - rect.top) / 2.0;
    if (rx <= 0 || ry <= 0)
    {
        return false;
    }
    double dx = (h + 0.5 - (rect.left + rx)) / rx;
    double dy = (v + 0.5 - (rect.top + ry)) / ry;
    return dx * dx + dy * dy <= 1.0;
}

void FillOval(const Rect* rect, uint32_t pixel, bool frameOnly)
{
    GrafPtr port = State().current;
    if (!port || !rect)
    {
        return;
    }
    // The oval shrunk by the pen size; a frame is the pixels in the outer oval but not in this
    // one, and when this rectangle collapses InOval rejects every point, so the whole oval is
    // filled.
    Rect inner = {static_cast<int16_t>(rect->top + port->penHeight), static_cast<int16_t>(rect->left + port->penWidth),
                  static_cast<int16_t>(rect->bottom - port->penHeight),
                  static_cast<int16_t>(rect->right - port->penWidth)};
    const Rect area = OnPort(port, *rect);
    for (int v = area.top; v < area.bottom; ++v)
    {
        for (int h = area.left; h < area.right; ++h)
        {
            if (InOval(*rect, h, v) && (!frameOnly || !InOval(inner, h, v)))
            {
                Plot(port, h, v, pixel);
            }
        }
    }
}

int TextWidthOf(long count)
{
    // A fixed 6 pixels per character, the same width GetFontInfo reports.
    return static_cast<int>(count) * 6;
}

}  // namespace

namespace Platform {

GrafPtr NewPort(int16_t width, int16_t height, int16_t h, int16_t v)
{
    // Negative sizes become zero; window holds the global top-left (h, v), the clip starts as
    // kWide and every pixel starts white, 0xFFFFFF.
    GrafPtr port = new OpaqueGrafPtr();
    port->width = std::max<int16_t>(width, 0);
    port->height = std::max<int16_t>(height, 0);
    port->window = Point{v, h};
    port->clip.rects.push_back(kWide);
    port->pixels.assign(static_cast<size_t>(port->width) * port->height, 0xFFFFFF);
    return port;
}

void DisposePort(GrafPtr port)
{
    // Cleared first so the current port never points at a port about to be released.
    if (State().current == port)
    {
        State().current = nullptr;
    }
    if (port)
    {
        // Taken out of the window list before the release, which may free the port.
        ForgetWindow(port);
        // A Cocoa window made over the port may still hold it.
        port->Release();
    }
}

uint32_t GetPixel(GrafPtr port, int h, int v)
{
    // h and v count pixels from the port's top-left, ignoring its origin; anything outside gives
    // 0xFFFFFFFF, which PixelOf never produces.
    if (!port || h < 0 || v < 0 || h >= port->width || v >= port->height)
    {
        return 0xFFFFFFFF;
    }
    return port->pixels[static_cast<size_t>(v) * port->width + h];
}

uint32_t PixelOf(const RGBColor& colour)
{
    // Keeps the high byte of each 16-bit channel: {0xFFFF, 0x8000, 0x00FF} gives 0xFF8000.
    return (static_cast<uint32_t>(colour.red >> 8) << 16) | (static_cast<uint32_t>(colour.green >> 8) << 8) |
           (colour.blue >> 8);
}

std::vector<Rect> GetInvalidRects(GrafPtr port)
{
    // A copy; the port's invalid rectangles only accumulate.
    return port ? port->invalid : std::vector<Rect>();
}

const std::vector<std::string>& GetCalls()
{
    return State().calls;
}

void ClearCalls()
{
    State().calls.clear();
}

void RecordCall(const char* line)
{
    // A null line is recorded as an empty one.
    State().calls.push_back(line ? line : "");
}

std::vector<std::string> CallsNamed(const char* name)
{
    std::vector<std::string> found;
    std::string prefix = name ? name : "";
    for (const std::string& line : State().calls)
    {
        // Matches whole first words: "Frame" does not match "FrameRect 0 0 10 10" but "FrameRect"
        // does; an empty or null name matches only empty lines and lines that begin with a space.
        if (line.compare(0, prefix.size(), prefix) == 0 && (line.size() == prefix.size() || line[prefix.size()] == ' '))
        {
            found.push_back(line);
        }
    }
    return found;
}

void SetScreenRect(const Rect& screen)
{
    State().screen = screen;
}

int CountLiveObjects()
{
    return State().live;
}

}  // namespace Platform

extern "C" {

void GetPort(GrafPtr* port)
{
    if (port)
    {
        *port = State().current;
    }
}

int16_t GetPortTextFont(CGrafPtr port)
{
    return port ? port->font : 0;
}

int16_t GetPortTextSize(CGrafPtr port)
{
    return port ? port->size : 0;
}

int16_t GetPortTextFace(CGrafPtr port)
{
    return port ? port->face : 0;
}

int16_t GetPortTextMode(CGrafPtr port)
{
    return port ? port->textMode : 0;
}

void SetPort(GrafPtr port)
{
    // Logs only whether a port was given, 1 or 0.
    CLine("SetPort").N(port ? 1 : 0);
    State().current = port;
}

Rect* GetPortBounds(CGrafPtr port, Rect* bounds)
{
    if (bounds)
    {
        *bounds = port ? Rect{port->origin.v, port->origin.h, static_cast<int16_t>(port->origin.v + port->height),
                              static_cast<int16_t>(port->origin.h + port->width)}
                       : Rect{0, 0, 0, 0};
    }
    return bounds;
}

WindowRef GetWindowFromPort(CGrafPtr port)
{
    // A window and its port are the same record.
    return reinterpret_cast<WindowRef>(port);
}

void SetOrigin(int16_t h, int16_t v)
{
    CLine("SetOrigin").N(h).N(v);
    if (GrafPtr port = State().current)
    {
        // Shifts the local coordinate system only; pixels stay put and the clip rectangles keep
        // their values, now read in the new coordinates.
        port->origin = Point{v, h};
    }
}

void GlobalToLocal(Point* point)
{
    GrafPtr port = State().current;
    if (point && port)
    {
        // With the window at (100,50) and origin (0,0), global (110,60) becomes local (10,10);
        // LocalToGlobal reverses it.
        point->h = static_cast<int16_t>(point->h - port->window.h + port->origin.h);
        point->v = static_cast<int16_t>(point->v - port->window.v + port->origin.v);
    }
}

void LocalToGlobal(Point* point)
{
    GrafPtr port = State().current;
    if (point && port)
    {
        point->h = static_cast<int16_t>(point->h + port->window.h - port->origin.h);
        point->v = static_cast<int16_t>(point->v + port->window.v - port->origin.v);
    }
}

void InvalWindowRect(WindowRef window, const Rect* bounds)
{
    CLine("InvalWindowRect").R(bounds);
    if (window && bounds)
    {
        // Stored as given and kept until the window's record goes; GetInvalidRects hands them out.
        reinterpret_cast<GrafPtr>(window)->invalid.push_back(*bounds);
    }
}

RgnHandle NewRgn(void)
{
    ++State().live;
    return new OpaqueRgnHandle();
}

void DisposeRgn(RgnHandle region)
{
    if (region)
    {
        --State().live;
        delete region;
    }
}

void GetClip(RgnHandle region)
{
    if (region && State().current)
    {
        // Copies the current port's rectangles into the caller's region.
        region->rects = State().current->clip.rects;
    }
}

void SetClip(RgnHandle region)
{
    Rect bounds;
    // Logs the region's bounds, or null when there is no region.
    CLine("SetClip").R(region ? GetRegionBounds(region, &bounds) : nullptr);
    if (region && State().current)
    {
        State().current->clip.rects = region->rects;
    }
}

void ClipRect(const Rect* rect)
{
    CLine("ClipRect").R(rect);
    if (rect && State().current)
    {
        // An empty rectangle leaves an empty clip, through which nothing is drawn.
        State().current->clip.rects.clear();
        if (!IsEmpty(*rect))
        {
            State().current->clip.rects.push_back(*rect);
        }
    }
}

void RectRgn(RgnHandle region, const Rect* rect)
{
    if (region && rect)
    {
        region->rects.clear();
        if (!IsEmpty(*rect))
        {
            region->rects.push_back(*rect);
        }
    }
}

void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle result)
{
    if (!a || !b || !result)
    {
        return;
    }
    // Each of b's rectangles is cut from every piece so far, each cut turning one piece into up to
    // four; a is copied first and result written last, so result may be a or b.
    std::vector<Rect> current = a->rects;
    for (const Rect& cut : b->rects)
    {
        std::vector<Rect> next;
        for (const Rect& rect : current)
        {
            Subtract(rect, cut, next);
        }
        current.swap(next);
    }
    result->rects = current;
}

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle result)
{
    if (!a || !b || !result)
    {
        return;
    }
    // Concatenation, overlaps kept: containment and bounds scan every rectangle, so duplicates do
    // no harm.
    std::vector<Rect> rects = a->rects;
    rects.insert(rects.end(), b->rects.begin(), b->rects.end());
    result->rects = rects;
}

Boolean EmptyRgn(RgnHandle region)
{
    return !region || region->rects.empty();
}

Rect* GetRegionBounds(RgnHandle region, Rect* bounds)
{
    if (!bounds)
    {
        return bounds;
    }
    *bounds = Rect{0, 0, 0, 0};
    if (region && !region->rects.empty())
    {
        *bounds = region->rects[0];
        for (const Rect& rect : region->rects)
        {
            UnionRect(bounds, &rect, bounds);
        }
    }
    return bounds;
}

RgnHandle GetGrayRgn(void)
{
    // Rebuilt on every call, so SetScreenRect takes effect at once; the region is shared state and
    // must not be disposed of.
    State().gray.rects.assign(1, State().screen);
    return &State().gray;
}

Boolean SectRect(const Rect* a, const Rect* b, Rect* result)
{
    if (!a || !b)
    {
        return false;
    }
    return Intersect(*a, *b, result);
}

void UnionRect(const Rect* a, const Rect* b, Rect* result)
{
    if (!a || !b || !result)
    {
        return;
    }
    // An empty operand is ignored, so the union of an empty rectangle and b is b.
    if (IsEmpty(*a))
    {
        *result = *b;
        return;
    }
    if (IsEmpty(*b))
    {
        *result = *a;
        return;
    }
    *result = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
                   std::max(a->right, b->right)};
}

Boolean EmptyRect(const Rect* rect)
{
    return !rect || IsEmpty(*rect);
}

Boolean PtInRect(Point point, const Rect* rect)
{
    return rect && Inside(*rect, point.h, point.v);
}

void OffsetRect(Rect* rect, int16_t dh, int16_t dv)
{
    if (rect)
    {
        *rect = Rect{static_cast<int16_t>(rect->top + dv), static_cast<int16_t>(rect->left + dh),
                     static_cast<int16_t>(rect->bottom + dv), static_cast<int16_t>(rect->right + dh)};
    }
}

void InsetRect(Rect* rect, int16_t dh, int16_t dv)
{
    if (rect)
    {
        *rect = Rect{static_cast<int16_t>(rect->top + dv), static_cast<int16_t>(rect->left + dh),
                     static_cast<int16_t>(rect->bottom - dv), static_cast<int16_t>(rect->right - dh)};
        // Negative insets grow the rectangle; one inset to nothing becomes the zero rectangle.
        if (IsEmpty(*rect))
        {
            *rect = Rect{0, 0, 0, 0};
        }
    }
}

int16_t PtToAngle(const Rect* rect, Point point, int16_t* angle)
{
    if (!rect || !angle)
    {
        return 0;
    }
    // Degrees clockwise from 12 o'clock, scaled to the rectangle's shape as QuickDraw does.
    double width = std::max(rect->right - rect->left, 1);
    double height = std::max(rect->bottom - rect->top, 1);
    double dx = (point.h - (rect->left + rect->right) / 2.0) / width;
    double dy = (point.v - (rect->top + rect->bottom) / 2.0) / height;
    if (dx == 0 && dy == 0)
    {
        *angle = 0;
        return 0;
    }
    double degrees = std::atan2(dx, -dy) * 180.0 / 3.14159265358979323846;
    int value = static_cast<int>(std::lround(degrees));
    *angle = static_cast<int16_t>((value % 360 + 360) % 360);
    return *angle;
}

void RGBForeColor(const RGBColor* colour)
{
    // A null colour is logged as zeros and leaves the port's colour unchanged.
    CLine("RGBForeColor").C(colour);
    if (colour && State().current)
    {
        State().current->fore = *colour;
    }
}

void RGBBackColor(const RGBColor* colour)
{
    CLine("RGBBackColor").C(colour);
    if (colour && State().current)
    {
        State().current->back = *colour;
    }
}

void GetForeColor(RGBColor* colour)
{
    if (colour)
    {
        *colour = State().current ? State().current->fore : RGBColor{0, 0, 0};
    }
}

void GetBackColor(RGBColor* colour)
{
    if (colour)
    {
        *colour = State().current ? State().current->back : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    }
}

void PenMode(int16_t mode)
{
    CLine("PenMode").N(mode);
    if (State().current)
    {
        State().current->penMode = mode;
    }
}

void PenSize(int16_t width, int16_t height)
{
    CLine("PenSize").N(width).N(height);
    if (State().current)
    {
        State().current->penWidth = width;
        State().current->penHeight = height;
    }
}

void PenNormal(void)
{
    CLine("PenNormal");
    if (State().current)
    {
        State().current->penWidth = 1;
        State().current->penHeight = 1;
        State().current->penMode = patCopy;
    }
}

void TextMode(int16_t mode)
{
    CLine("TextMode").N(mode);
    if (State().current)
    {
        State().current->textMode = mode;
    }
}

void BackPat(const Pattern* pattern)
{
    // The pattern only reaches the log, as 1 when its first byte is set; any pixel pattern is
    // dropped so the back colour is used for erasing.
    CLine("BackPat").N(pattern && pattern->pat[0] ? 1 : 0);
    if (State().current)
    {
        State().current->backPixPat = nullptr;
    }
}

void BackPixPat(PixPatHandle pattern)
{
    CLine("BackPixPat").N(pattern ? pattern->id : 0);
    if (State().current)
    {
        // The port does not own the pattern.
        State().current->backPixPat = pattern;
    }
}

PixPatHandle GetPortBackPixPat(CGrafPtr port, PixPatHandle into)
{
    if (port && into)
    {
        // Copies into the caller's record; without a pixel pattern it makes one with id -1
        // carrying the port's back colour.
        if (port->backPixPat)
        {
            *into = *port->backPixPat;
        }
        else
        {
            *into = OpaquePixPatHandle();
            into->hasColour = true;
            into->colour = port->back;
        }
    }
    return into;
}

Pattern* GetQDGlobalsWhite(Pattern* pattern)
{
    if (pattern)
    {
        // White is all bits clear; black is all bits set.
        std::memset(pattern->pat, 0, sizeof pattern->pat);
    }
    return pattern;
}

Pattern* GetQDGlobalsBlack(Pattern* pattern)
{
    if (pattern)
    {
        std::memset(pattern->pat, 0xFF, sizeof pattern->pat);
    }
    return pattern;
}

PixPatHandle NewPixPat(void)
{
    ++State().live;
    return new OpaquePixPatHandle();
}

PixPatHandle GetPixPat(int16_t id)
{
    Handle resource = GetResource(Code("ppat"), id);
    CLine("GetPixPat").N(id).N(resource ? 1 : 0);
    if (!resource)
    {
        return nullptr;
    }
    PixPatHandle pattern = NewPixPat();
    pattern->id = id;
    // The stand-in's patterns are plain colours: the resource's first six bytes, big-endian.
    if (GetHandleSize(resource) >= 6)
    {
        const unsigned char* data = reinterpret_cast<const unsigned char*>(*resource);
        pattern->hasColour = true;
        pattern->colour = RGBColor{static_cast<uint16_t>(data[0] << 8 | data[1]), static_cast<uint16_t>(data[2] << 8 | data[3]),
                                   static_cast<uint16_t>(data[4] << 8 | data[5])};
    }
    return pattern;
}

void DisposePixPat(PixPatHandle pattern)
{
    CLine("DisposePixPat").N(pattern ? pattern->id : 0);
    if (pattern)
    {
        GrafPtr port = State().current;
        // Clears the current port's reference so erasing there does not read the freed pattern.
        if (port && port->backPixPat == pattern)
        {
            port->backPixPat = nullptr;
        }
        --State().live;
        delete pattern;
    }
}

void MoveTo(int16_t h, int16_t v)
{
    CLine("MoveTo").N(h).N(v);
    // While a polygon is open, each pen move adds its point.
    if (State().openPoly)
    {
        State().openPoly->points.push_back(Point{v, h});
    }
    if (State().current)
    {
        State().current->pen = Point{v, h};
    }
}

void LineTo(int16_t h, int16_t v)
{
    CLine("LineTo").N(h).N(v);
    if (State().openPoly)
    {
        State().openPoly->points.push_back(Point{v, h});
    }
    GrafPtr port = State().current;
    if (!port)
    {
        return;
    }
    // The pen hangs below and to the right of each point of the line.
    int x0 = port->pen.h, y0 = port->pen.v;
    // One step per pixel of the longer axis, integer division choosing the rest: (0,0) to (4,2)
    // plots y = 0, 0, 1, 1, 2. A pen-sized block is drawn at each point, so a zero pen size draws
    // nothing.
    int steps = std::max(std::abs(h - x0), std::abs(v - y0));
    uint32_t pixel = Platform::PixelOf(port->fore);
    for (int i = 0; i <= steps; ++i)
    {
        int x = steps ? x0 + (h - x0) * i / steps : x0;
        int y = steps ? y0 + (v - y0) * i / steps : y0;
        for (int dy = 0; dy < port->penHeight; ++dy)
        {
            for (int dx = 0; dx < port->penWidth; ++dx)
            {
                Plot(port, x + dx, y + dy, pixel);
            }
        }
    }
    port->pen = Point{v, h};
}

void PaintRect(const Rect* rect)
{
    CLine("PaintRect").R(rect);
    if (State().current)
    {
        Fill(rect, Platform::PixelOf(State().current->fore));
    }
}

void EraseRect(const Rect* rect)
{
    CLine("EraseRect").R(rect);
    if (State().current)
    {
        Fill(rect, BackPixel(State().current));
    }
}

void FrameRect(const Rect* rect)
{
    CLine("FrameRect").R(rect);
    GrafPtr port = State().current;
    if (!port || !rect || IsEmpty(*rect))
    {
        return;
    }
    uint32_t pixel = Platform::PixelOf(port->fore);
    // Pixels outside this inner rectangle form the frame; when the pen is wider than half the
    // rectangle it is empty and the whole rectangle is painted.
    Rect inner = {static_cast<int16_t>(rect->top + port->penHeight), static_cast<int16_t>(rect->left + port->penWidth),
                  static_cast<int16_t>(rect->bottom - port->penHeight),
                  static_cast<int16_t>(rect->right - port->penWidth)};
    const Rect area = OnPort(port, *rect);
    for (int v = area.top; v < area.bottom; ++v)
    {
        for (int h = area.left; h < area.right; ++h)
        {
            if (!Inside(inner, h, v))
            {
                Plot(port, h, v, pixel);
            }
        }
    }
}

void PaintOval(const Rect* rect)
{
    CLine("PaintOval").R(rect);
    if (State().current)
    {
        FillOval(rect, Platform::PixelOf(State().current->fore), false);
    }
}

void EraseOval(const Rect* rect)
{
    CLine("EraseOval").R(rect);
    if (State().current)
    {
        FillOval(rect, BackPixel(State().current), false);
    }
}

void FrameOval(const Rect* rect)
{
    CLine("FrameOval").R(rect);
    if (State().current)
    {
        FillOval(rect, Platform::PixelOf(State().current->fore), true);
    }
}

PolyHandle OpenPoly(void)
{
    CLine("OpenPoly");
    ++State().live;
    // Only one polygon records at a time; the caller owns each one and frees it with KillPoly.
    State().openPoly = new OpaquePolyHandle();
    return State().openPoly;
}

void ClosePoly(void)
{
    CLine("ClosePoly");
    // Stops recording points; the polygon stays alive.
    State().openPoly = nullptr;
}

void KillPoly(PolyHandle polygon)
{
    if (polygon)
    {
        if (State().openPoly == polygon)
        {
            State().openPoly = nullptr;
        }
        --State().live;
        delete polygon;
    }
}

void FillPoly(PolyHandle polygon, const Pattern* pattern)
{
    // The named line is written when the function returns, after the points have been appended.
    CLine line("FillPoly");
    if (!polygon)
    {
        return;
    }
    for (Point point : polygon->points)
    {
        line.P(point);
    }
    (void)pattern;
}

void ScrollRect(const Rect* rect, int16_t dh, int16_t dv, RgnHandle updateRegion)
{
    CLine("ScrollRect").R(rect).N(dh).N(dv);
    GrafPtr port = State().current;
    if (!port || !rect)
    {
        return;
    }
    // A snapshot, so overlapping source and destination read pixels from before the scroll; pixels
    // whose source lies outside rect get the background.
    std::vector<uint32_t> before = port->pixels;
    auto pixelAt = [&](int h, int v) -> uint32_t {
        int x = h - port->origin.h, y = v - port->origin.v;
        return (x >= 0 && y >= 0 && x < port->width && y < port->height) ? before[static_cast<size_t>(y) * port->width + x]
                                                                        : BackPixel(port);
    };
    uint32_t back = BackPixel(port);
    const Rect area = OnPort(port, *rect);
    for (int v = area.top; v < area.bottom; ++v)
    {
        for (int h = area.left; h < area.right; ++h)
        {
            bool fromInside = Inside(*rect, h - dh, v - dv);
            Plot(port, h, v, fromInside ? pixelAt(h - dh, v - dv) : back);
        }
    }
    if (updateRegion)
    {
        Rect moved = *rect;
        OffsetRect(&moved, dh, dv);
        updateRegion->rects.clear();
        // The update region is rect minus its moved copy: scrolling {0,0,100,100} down by 10 gives
        // {0,0,10,100}.
        Subtract(*rect, moved, updateRegion->rects);
    }
}

void DrawPicture(PicHandle picture, const Rect* destination)
{
    // Logs the picture's size, or -1 for a null handle, and the destination; no pixels change.
    CLine("DrawPicture").N(picture ? static_cast<long>(GetHandleSize(picture)) : -1).R(destination);
}

OSErr PlotIcon(const Rect* rect, Handle icon)
{
    CLine("PlotIcon").R(rect).N(icon ? static_cast<long>(GetHandleSize(icon)) : -1);
    return icon ? noErr : nilHandleErr;
}

void TextFont(int16_t font)
{
    CLine("TextFont").N(font);
    if (State().current)
    {
        State().current->font = font;
    }
}

void TextSize(int16_t size)
{
    CLine("TextSize").N(size);
    if (State().current)
    {
        State().current->size = size;
    }
}

void TextFace(int16_t face)
{
    CLine("TextFace").N(face);
    if (State().current)
    {
        State().current->face = face;
    }
}

void GetFontInfo(FontInfo* info)
{
    if (info)
    {
        *info = FontInfo{9, 2, 6, 1};
    }
}

int16_t TextWidth(const void* text, int16_t first, int16_t count)
{
    (void)text;
    (void)first;
    // A negative count measures as zero.
    return static_cast<int16_t>(TextWidthOf(std::max<int16_t>(count, 0)));
}

int16_t StringWidth(ConstStr255Param text)
{
    // The first byte of a Pascal string is its length.
    return static_cast<int16_t>(text ? TextWidthOf(text[0]) : 0);
}

void DrawText(const void* text, int16_t first, int16_t count)
{
    GrafPtr port = State().current;
    CLine line("DrawText");
    if (port)
    {
        line.P(port->pen);
    }
    // Logs the pen position and the bytes from first on; the pen then advances 6 pixels a
    // character and no pixels change.
    line.S(text ? static_cast<const char*>(text) + first : nullptr, count);
    if (port)
    {
        port->pen.h = static_cast<int16_t>(port->pen.h + TextWidthOf(count));
    }
}

void DrawString(ConstStr255Param text)
{
    if (text)
    {
        DrawText(text + 1, 0, text[0]);
    }
}

void GetIndString(Str255 text, int16_t listID, int16_t index)
{
    if (!text)
    {
        return;
    }
    // Emptied first, so every failure leaves an empty string.
    text[0] = 0;
    Handle list = GetResource(Code("STR#"), listID);
    if (!list || index < 1)
    {
        return;
    }
    // A big-endian count, then that many Pascal strings; nothing is read past the resource's end.
    const unsigned char* data = reinterpret_cast<const unsigned char*>(*list);
    long size = GetHandleSize(list);
    // Bytes 00 02 03 'a' 'b' 'c' 02 'd' 'e' with index 2: the count 2 admits it, offset 2 skips 1
    // + 3 to 6, and 6 + 1 + 2 = 9 fits the 9 bytes, so "de" with its length byte is copied.
    if (size < 2 || index > (data[0] << 8 | data[1]))
    {
        return;
    }
    long offset = 2;
    for (int16_t i = 1; i < index; ++i)
    {
        if (offset >= size)
        {
            return;
        }
        offset += 1 + data[offset];
    }
    if (offset >= size || offset + 1 + data[offset] > size)
    {
        return;
    }
    std::memcpy(text, data + offset, 1 + data[offset]);
}

GDHandle GetDeviceList(void)
{
    // One device: its handle is the address of this static, GetNextDevice ends the list after it
    // and GetDeviceRect gives the screen for it.
    static int device;
    return reinterpret_cast<GDHandle>(&device);
}

GDHandle GetNextDevice(GDHandle)
{
    return nullptr;
}

Rect GetDeviceRect(GDHandle device)
{
    return device ? State().screen : Rect{0, 0, 0, 0};
}

ControlRef NewControl(WindowRef window, const Rect* bounds, ConstStr255Param title, Boolean visible, int16_t value,
                      int16_t minimum, int16_t maximum, int16_t procID, intptr_t reference)
{
    std::string text = title ? std::string(reinterpret_cast<const char*>(title + 1), title[0]) : std::string();
    // Recorded before the checks, so a control refused for a missing window or bounds still
    // appears in the log.
    CLine("NewControl").R(bounds).S(text.data(), static_cast<long>(text.size())).N(visible).N(value).N(minimum).N(maximum).N(procID);
    if (!window || !bounds)
    {
        return nullptr;
    }
    ++State().live;
    return new OpaqueControlRef{*bounds, text, value, minimum, maximum, procID, reference, visible != 0};
}

ControlRef GetNewControl(int16_t resourceID, WindowRef window)
{
    Handle resource = GetResource(Code("CNTL"), resourceID);
    CLine("GetNewControl").N(resourceID).N(resource ? 1 : 0);
    // Rect, value, visible, maximum, minimum, procID, reference (4), title: big-endian, 22 bytes
    // before the title.
    if (!resource || !window || GetHandleSize(resource) < 23)
    {
        return nullptr;
    }
    const unsigned char* d = reinterpret_cast<const unsigned char*>(*resource);
    long size = GetHandleSize(resource);
    auto word = [d](int at) { return static_cast<int16_t>(d[at] << 8 | d[at + 1]); };
    // The title is cut to the bytes the resource holds; 23 bytes is the least accepted, an empty
    // title.
    std::string title(reinterpret_cast<const char*>(d + 23), static_cast<size_t>(std::min<long>(d[22], size - 23)));
    ++State().live;
    return new OpaqueControlRef{Rect{word(0), word(2), word(4), word(6)}, title, word(8), word(14), word(12), word(16),
                                0, d[10] != 0};
}

void DisposeControl(ControlRef control)
{
    CLine("DisposeControl");
    if (control)
    {
        --State().live;
        delete control;
    }
}

void ShowControl(ControlRef control)
{
    CLine("ShowControl").R(control ? &control->bounds : nullptr);
    if (control)
    {
        control->visible = true;
    }
}

void Draw1Control(ControlRef control)
{
    CLine("Draw1Control").R(control ? &control->bounds : nullptr);
}

ControlPartCode TrackControl(ControlRef control, Point start, void*)
{
    CLine("TrackControl").P(start);
    // Reports part 10 whenever the start point lies in the bounds and 0 otherwise, without
    // following the mouse.
    return control && PtInRect(start, &control->bounds) ? 10 : 0;
}

void MoveControl(ControlRef control, int16_t h, int16_t v)
{
    CLine("MoveControl").N(h).N(v);
    if (control)
    {
        // Offsets by the difference so the top-left lands on (h, v) and the size is kept.
        OffsetRect(&control->bounds, static_cast<int16_t>(h - control->bounds.left),
                   static_cast<int16_t>(v - control->bounds.top));
    }
}

Rect* GetControlBounds(ControlRef control, Rect* bounds)
{
    if (bounds)
    {
        *bounds = control ? control->bounds : Rect{0, 0, 0, 0};
    }
    return bounds;
}

void TETextBox(const void* text, long length, const Rect* box, int16_t justification)
{
    CLine("TETextBox").S(text, length).R(box).N(justification);
}

TEHandle TENew(const Rect* destination, const Rect* view)
{
    CLine("TENew").R(destination).R(view);
    ++State().live;
    TEHandle record = new OpaqueTEHandle();
    // The view rectangle only reaches the log; the caller frees the record with TEDispose.
    record->destination = destination ? *destination : Rect{0, 0, 0, 0};
    return record;
}

void TEDispose(TEHandle record)
{
    CLine("TEDispose");
    if (record)
    {
        if (record->textCopy)
        {
            DisposeHandle(record->textCopy);
        }
        --State().live;
        delete record;
    }
}

void TESetText(const void* text, long length, TEHandle record)
{
    CLine("TESetText").S(text, length);
    if (record)
    {
        record->text.assign(static_cast<const char*>(text), text && length > 0 ? static_cast<size_t>(length) : 0);
        // The caret goes to the end of the new text.
        record->selStart = record->selEnd = static_cast<long>(record->text.size());
    }
}

void TESetSelect(long start, long end, TEHandle record)
{
    CLine("TESetSelect").N(start).N(end);
    if (record)
    {
        long size = static_cast<long>(record->text.size());
        // Start and end are put in order and clamped to the text: with 5 characters, (8, 2)
        // selects 2 to 5.
        record->selStart = std::clamp(std::min(start, end), 0L, size);
        record->selEnd = std::clamp(std::max(start, end), 0L, size);
    }
}

void TESetAlignment(int16_t justification, TEHandle record)
{
    CLine("TESetAlignment").N(justification);
    if (record)
    {
        record->justification = justification;
    }
}

void TEActivate(TEHandle)
{
    CLine("TEActivate");
}

void TEDeactivate(TEHandle)
{
    CLine("TEDeactivate");
}

void TEKey(int16_t key, TEHandle record)
{
    CLine("TEKey").N(key);
    if (!record)
    {
        return;
    }
    // Typing replaces the selection; backspace deletes it, or the character before the caret.
    if (key == 8 && record->selStart == record->selEnd && record->selStart > 0)
    {
        --record->selStart;
    }
    record->text.erase(static_cast<size_t>(record->selStart), static_cast<size_t>(record->selEnd - record->selStart));
    if (key != 8)
    {
        record->text.insert(record->text.begin() + record->selStart, static_cast<char>(key));
        ++record->selStart;
    }
    record->selEnd = record->selStart;
}

void TEClick(Point where, Boolean extend, TEHandle)
{
    CLine("TEClick").P(where).N(extend);
}

void TEIdle(TEHandle)
{
    CLine("TEIdle");
}

void TEUpdate(const Rect* area, TEHandle record)
{
    // Logs the area and the current text; no pixels change.
    CLine("TEUpdate").R(area).S(record ? record->text.data() : nullptr, record ? static_cast<long>(record->text.size()) : 0);
}

Handle TEGetText(TEHandle record)
{
    if (!record)
    {
        return nullptr;
    }
    if (record->textCopy)
    {
        DisposeHandle(record->textCopy);
    }
    // A new handle on each call, the previous one disposed of: it stays valid only until the next
    // TEGetText or TEDispose, and the caller must not dispose of it.
    record->textCopy = NewHandle(static_cast<Size>(record->text.size()));
    if (record->textCopy && !record->text.empty())
    {
        std::memcpy(*record->textCopy, record->text.data(), record->text.size());
    }
    return record->textCopy;
}

}  // extern "C"
