// Draws the default skin's images (film strips of knobs, switches and meters, the background and
// the buttons) into the folder given on the command line, so that no binary image is kept in the
// sources. Film strips are vertical, frame 0 on top.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

const double kPi = 3.14159265358979323846;

struct CRgb
{
    double r, g, b;
};

const CRgb kPanel = {0.11, 0.14, 0.19};
const CRgb kAccent = {0.94, 0.75, 0.25};
const CRgb kDim = {0.30, 0.35, 0.42};
const CRgb kText = {0.82, 0.85, 0.88};

void SetColor(cairo_t* cr, const CRgb& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Adds a closed path of a w by h rectangle whose corners are quarter circles of radius r, going
// clockwise from the top-right corner; cairo_new_sub_path keeps the first arc from being joined to
// any current point. The caller fills or strokes it.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Draws `frames` frames of w x h, one below the other, with draw(cr, frame) in frame coordinates.
template <class Draw>
bool WriteStrip(const std::string& path, int w, int h, int frames, Draw draw)
{
    // All frames share one surface stacked top to bottom, so a 40 px knob with 65 frames gives a
    // 40 x 2600 image.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h * frames);
    cairo_t* cr = cairo_create(surface);
    for (int frame = 0; frame < frames; ++frame)
    {
        // Saving and restoring around each frame keeps the translation, clip, source and line
        // settings that draw sets from reaching the next frame.
        cairo_save(cr);
        cairo_translate(cr, 0, double(h) * frame);
        // The clip keeps anything drawn past the frame's edges, such as the background's grain
        // lines, out of the neighbouring frames.
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        draw(cr, frame);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // Success means only that cairo reported a written PNG; on failure a message goes to stderr
    // and false is returned so main can carry on with the other images.
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

// A knob turning over 270 degrees, its value arc lit from the start (or, bipolar, from the top).
void DrawKnob(cairo_t* cr, int size, double position, bool bipolar)
{
    const double c = size / 2.0;
    // The 5 px margin leaves room for the value arc at radius + 2 with a width of 3: for size 40
    // the body edge is at 13 and the arc spans 15.5 to 18.5 from the centre.
    const double radius = size / 2.0 - 5;
    // Cairo's y axis points down, so 0.75 pi is lower left and the sweep of 1.5 pi ends lower
    // right; position 0.5 gives 1.5 pi, straight up.
    const double start = 0.75 * kPi;
    const double angle = start + position * 1.5 * kPi;
    cairo_set_line_width(cr, 3);
    SetColor(cr, kDim);
    cairo_arc(cr, c, c, radius + 2, start, start + 1.5 * kPi);
    cairo_stroke(cr);
    SetColor(cr, kAccent);
    // The bipolar arc grows from the top, so it is empty at position 0.5. cairo_arc draws with
    // increasing angle, which is why the endpoints swap when the value lies left of the start.
    const double from = bipolar ? 1.5 * kPi : start;
    if (angle > from)
        cairo_arc(cr, c, c, radius + 2, from, angle);
    else
        cairo_arc(cr, c, c, radius + 2, angle, from);
    cairo_stroke(cr);
    // The gradient's inner circle sits up and to the left of the centre, so the body is lightest
    // there.
    cairo_pattern_t* body = cairo_pattern_create_radial(c - 3, c - 4, 1, c, c, radius);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.42, 0.46, 0.52);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.16, 0.18, 0.22);
    cairo_set_source(cr, body);
    cairo_arc(cr, c, c, radius - 2, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    SetColor(cr, kText);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The pointer runs from 3 px off the centre to 4 px inside the body's edge.
    cairo_move_to(cr, c + std::cos(angle) * 3, c + std::sin(angle) * 3);
    cairo_line_to(cr, c + std::cos(angle) * (radius - 4), c + std::sin(angle) * (radius - 4));
    cairo_stroke(cr);
}

// A two-position switch: a dark plate, its lamp lit in frame 1.
void DrawSwitch(cairo_t* cr, int w, int h, bool on)
{
    // The 1 px inset keeps the 1 px outline inside the frame.
    RoundedRect(cr, 1, 1, w - 2, h - 2, 4);
    SetColor(cr, on ? CRgb{0.30, 0.26, 0.14} : CRgb{0.20, 0.23, 0.28});
    cairo_fill_preserve(cr);
    SetColor(cr, on ? kAccent : kDim);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2.0, h / 2.0, h / 4.0, 0, 2 * kPi);
    SetColor(cr, on ? kAccent : CRgb{0.12, 0.13, 0.15});
    cairo_fill(cr);
}

// The band type: a shelf (frame 0) or a cut (frame 1), drawn as its response's shape.
void DrawType(cairo_t* cr, int w, int h, bool cut, bool high)
{
    // Both frames use the unlit plate; only the curve tells shelf from cut.
    DrawSwitch(cr, w, h, false);
    cairo_save(cr);
    if (high)
    {
        // Translating by w and scaling x by -1 maps x to w - x, so the high band draws the low
        // band's shapes mirrored.
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    SetColor(cr, kAccent);
    cairo_set_line_width(cr, 1.5);
    const double top = 5, bottom = h - 5, middle = h / 2.0;
    if (cut)
    {
        cairo_move_to(cr, 6, bottom);
        cairo_curve_to(cr, w * 0.45, top, w * 0.45, top, w - 6, top);
    }
    else
    {
        cairo_move_to(cr, 6, top);
        cairo_curve_to(cr, w * 0.5, top, w * 0.4, middle, w - 6, middle);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A vertical meter bar lit up to the frame's level, green into amber at the top.
void DrawMeter(cairo_t* cr, int w, int h, double level)
{
    SetColor(cr, CRgb{0.06, 0.07, 0.09});
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    const int segments = 20;
    // With h = 120 each of the 20 segments gets 5.9 px, with a 1 px gap above and below it.
    const double step = double(h - 2) / segments;
    for (int i = 0; i < segments; ++i)
    {
        // A segment is lit when its centre is at or below the level. Frame f of 21 gets level f /
        // 20, so (i + 0.5) / 20 <= f / 20 lights exactly segments 0 to f - 1: none in frame 0 and
        // all in frame 20.
        const bool lit = (i + 0.5) / segments <= level;
        // Segment 0 is at the bottom.
        const double y = h - 1 - (i + 1) * step;
        const CRgb color = i >= segments - 3 ? kAccent : CRgb{0.30, 0.80, 0.45};
        SetColor(cr, lit ? color : CRgb{0.16, 0.19, 0.22});
        cairo_rectangle(cr, 2, y + 1, w - 4, step - 2);
        cairo_fill(cr);
    }
}

void DrawLed(cairo_t* cr, int size, bool on)
{
    const double c = size / 2.0;
    cairo_arc(cr, c, c, c - 2, 0, 2 * kPi);
    SetColor(cr, on ? CRgb{0.95, 0.20, 0.15} : CRgb{0.25, 0.10, 0.10});
    cairo_fill_preserve(cr);
    SetColor(cr, kDim);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// A flat push button with a glyph: three dots (the menu) or a circular arrow (reset).
void DrawButton(cairo_t* cr, int w, int h, bool pushed, bool menu)
{
    RoundedRect(cr, 1, 1, w - 2, h - 2, 4);
    SetColor(cr, pushed ? CRgb{0.30, 0.34, 0.40} : CRgb{0.20, 0.23, 0.28});
    cairo_fill_preserve(cr);
    SetColor(cr, kDim);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    SetColor(cr, pushed ? kAccent : kText);
    if (menu)
    {
        for (int i = -1; i <= 1; ++i)
        {
            // The dots sit at -6, 0 and +6 px from the centre. Each one is filled on its own so
            // the arcs are not joined into one path.
            cairo_arc(cr, w / 2.0 + i * 6, h / 2.0, 1.8, 0, 2 * kPi);
            cairo_fill(cr);
        }
        return;
    }
    cairo_set_line_width(cr, 1.5);
    // The arc leaves a gap of 0.4 pi centred on the right-hand side.
    cairo_arc(cr, w / 2.0, h / 2.0, h / 4.0, 0.2 * kPi, 1.8 * kPi);
    cairo_stroke(cr);
}

// A tile of the panel: the base colour with a faint diagonal grain.
void DrawBackground(cairo_t* cr, int size)
{
    SetColor(cr, kPanel);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, CRgb{1, 1, 1}, 0.025);
    // Starting at -size lets the 45 degree lines that begin left of the tile still cover its
    // lower-left half. All the lines are stroked once at the end.
    for (int i = -size; i < size; i += 4)
    {
        cairo_move_to(cr, i, size);
        cairo_line_to(cr, i + size, 0);
    }
    cairo_stroke(cr);
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit codes: 2 for a wrong argument count, 1 if any image failed, otherwise 0.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // A slash is appended to the folder even if it already ends in one.
    const std::string folder = std::string(argv[1]) + "/";
    const int knob = 40, knobFrames = 65;
    const int switchW = 34, switchH = 18;
    bool ok = true;
    // The call comes before && ok so that every image is still attempted after a failure; ok &&
    // WriteStrip(...) would skip the remaining images.
    ok = WriteStrip(folder + "background.png", 64, 64, 1, [](cairo_t* cr, int) { DrawBackground(cr, 64); }) && ok;
    // Dividing by 64 maps frame 0 to position 0 and frame 64 to position 1.
    ok = WriteStrip(folder + "knob.png", knob, knob, knobFrames,
                    [&](cairo_t* cr, int f) { DrawKnob(cr, knob, f / double(knobFrames - 1), false); }) &&
         ok;
    ok = WriteStrip(folder + "knob_bipolar.png", knob, knob, knobFrames,
                    [&](cairo_t* cr, int f) { DrawKnob(cr, knob, f / double(knobFrames - 1), true); }) &&
         ok;
    ok = WriteStrip(folder + "switch.png", switchW, switchH, 2,
                    [&](cairo_t* cr, int f) { DrawSwitch(cr, switchW, switchH, f == 1); }) &&
         ok;
    ok = WriteStrip(folder + "low_type.png", switchW, switchH, 2,
                    [&](cairo_t* cr, int f) { DrawType(cr, switchW, switchH, f == 1, false); }) &&
         ok;
    ok = WriteStrip(folder + "high_type.png", switchW, switchH, 2,
                    [&](cairo_t* cr, int f) { DrawType(cr, switchW, switchH, f == 1, true); }) &&
         ok;
    // 21 frames give levels 0, 0.05 and so on up to 1, lighting 0 to 20 segments.
    const int meterW = 12, meterH = 120, meterFrames = 21;
    ok = WriteStrip(folder + "meter.png", meterW, meterH, meterFrames,
                    [&](cairo_t* cr, int f) { DrawMeter(cr, meterW, meterH, f / double(meterFrames - 1)); }) &&
         ok;
    ok = WriteStrip(folder + "clip.png", 16, 16, 2, [](cairo_t* cr, int f) { DrawLed(cr, 16, f == 1); }) && ok;
    // The two passes write reset.png and menu.png, then their _pushed variants. The lambdas
    // capture pushed by reference, which holds because WriteStrip calls them before returning.
    for (int pushed = 0; pushed < 2; ++pushed)
    {
        const std::string suffix = pushed ? "_pushed.png" : ".png";
        ok = WriteStrip(folder + "reset" + suffix, 24, 18, 1,
                        [&](cairo_t* cr, int) { DrawButton(cr, 24, 18, pushed == 1, false); }) &&
             ok;
        ok = WriteStrip(folder + "menu" + suffix, 28, 18, 1,
                        [&](cairo_t* cr, int) { DrawButton(cr, 28, 18, pushed == 1, true); }) &&
             ok;
    }
    return ok ? 0 : 1;
}
