/*
 * Draws two curves against each other as a 3D polyline with a translucent ribbon. Both viewers'
 * change events feed childChanged, and each setter calls OnChildChanged only when the value really
 * changes. Each drawing samples both curves at n evenly spaced positions, each across its own x
 * range. It pairs the two values into vertices, then draws lines and quads from that one vertex
 * array, skipping any step that touches a non-finite value.
 */
#include "Quarn/GUI/OpenGL/3DXYZCurves.h"

#include <cmath>

#include <GL/gl.h>

#include <vector>

#include "Quarn/Graphics/DrawFrame.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

namespace {

const float kByteToUnit = 0.003921569f;

struct CVertex
{
    float x, y, z;
};

}  // namespace

// The destructor removes this same listener from these same two events.
C3DXYZCurves::C3DXYZCurves(Controls::IConstViewedCurve& first, Controls::IConstViewedCurve& second)
    : firstViewer(first), secondViewer(second), color(0, 0, 0), pointsCount(1024)
{
    firstViewer.GetChangedEvent().AddListener(&childChanged);
    secondViewer.GetChangedEvent().AddListener(&childChanged);
}

C3DXYZCurves::~C3DXYZCurves()
{
    firstViewer.GetChangedEvent().RemoveListener(&childChanged);
    secondViewer.GetChangedEvent().RemoveListener(&childChanged);
}

void C3DXYZCurves::SetPointsCount(int count)
{
    // Only the upper bound is held here; a count of one or less passes through, and DrawContent
    // then draws nothing.
    if (count > kMaxPointsCount)
        count = kMaxPointsCount;
    if (count == pointsCount)
        return;
    pointsCount = count;
    OnChildChanged();
}

void C3DXYZCurves::SetColor(const Graphics::CColor& value)
{
    if (value == color)
        return;
    color = value;
    OnChildChanged();
}

void C3DXYZCurves::DrawContent()
{
    // n is the smaller of the set count and the allowance's samples: 1024 set with 300 allowed
    // gives 300.
    const int n = size_t(pointsCount) > allowance.GetSamples() ? static_cast<int>(allowance.GetSamples()) : pointsCount;
    // Weighed before the curves are evaluated: a frame past its budget evaluates nothing more.
    if (n <= 1 || !Graphics::CDrawFrame::Weigh(Graphics::CDrawFrame::WeightOfViewPoints(uint64_t(n))))
        return;
    const Controls::CCurveViewer* viewers[2] = {&firstViewer, &secondViewer};
    float start[2], end[2], base[2];
    for (int k = 0; k < 2; ++k)
    {
        start[k] = viewers[k]->GetXConfig().GetStartPosition(false);
        end[k] = viewers[k]->GetXConfig().GetEndPosition(false);
        base[k] = viewers[k]->GetYConfig().GetDefaultPosition(false);
    }
    std::vector<CVertex> points(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        float x[2];
        for (int k = 0; k < 2; ++k)
            x[k] = start[k] + static_cast<float>(i) * (end[k] - start[k]) / static_cast<float>(n - 1);
        // z is the mean of the two positions, which are equal only where both x ranges match.
        points[i] = CVertex{firstViewer.EvaluateAt(x[0], false), secondViewer.EvaluateAt(x[1], false),
                            (x[0] + x[1]) * 0.5f};
    }
    // Each channel is scaled by kByteToUnit, so a channel of 255 maps to 1.0.
    const float r = color.red * kByteToUnit;
    const float g = color.green * kByteToUnit;
    const float b = color.blue * kByteToUnit;
    auto vertex = [](const CVertex& v) { glVertex3f(v.x, v.y, v.z); };
    auto baseOf = [&](const CVertex& v) { glVertex3f(base[0], base[1], v.z); };

    // A point whose value is not a number or infinite on either curve draws nothing: the
    // segments and ribbon pieces that would reach it are left out.
    auto joined = [&points](int i) {
        const CVertex& a = points[i - 1];
        const CVertex& b = points[i];
        return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y);
    };

    glColor4f(r, g, b, GetOpacity());
    glBegin(GL_LINES);
    for (int i = 1; i < n; ++i)
    {
        if (!joined(i))
            continue;
        vertex(points[i - 1]);
        vertex(points[i]);
    }
    glEnd();

    // The ribbon between the curve and the value axes' defaults, half as opaque.
    glColor4f(r, g, b, 0.5f * GetOpacity());
    glBegin(GL_QUADS);
    for (int i = 1; i < n; ++i)
    {
        if (!joined(i))
            continue;
        // Each quad walks base, curve, curve, base, so its corners go round the outline instead of
        // crossing it.
        baseOf(points[i - 1]);
        vertex(points[i - 1]);
        vertex(points[i]);
        baseOf(points[i]);
    }
    glEnd();
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
