#include "Quarn/GUI/OpenGL/3DColorSurface.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "Quarn/Graphics/DrawFrame.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

namespace {

const int kContinuousPoints = 128;
// A skin may ask any count of positions; past this many per axis (a million quads in all) the
// surface is drawn over the same span in fewer points.
const int kMostPointsPerAxis = 1024;

// The points of an axis and the step between them; 0 points when nothing can be drawn.
int AxisPoints(const Controls::IParamViewerConfig& config, float& step)
{
    const int count = config.GetPositionsCount();
    const int n = count == -1 ? kContinuousPoints : count;
    if (n <= 1)
        return 0;
    const float visible = config.GetVisiblePositionsCount();
    step = visible > 1 ? 1.0f / (visible - 1) : 1.0f / static_cast<float>(n - 1);
    if (n <= kMostPointsPerAxis)
        return n;
    step = static_cast<float>(static_cast<double>(step) * (n - 1) / (kMostPointsPerAxis - 1));
    return kMostPointsPerAxis;
}

}  // namespace

C3DColorSurface::C3DColorSurface(Controls::IConstViewedSurface& surface)
    : viewer(surface), lowColor(0, 0, 0), highColor(255, 255, 255), drawStyle(e3DDrawStyleFilled)
{
    range.SetStartColor(lowColor);
    range.SetEndColor(highColor);
    viewer.GetChangedEvent().AddListener(&childChanged);
}

C3DColorSurface::~C3DColorSurface()
{
    viewer.GetChangedEvent().RemoveListener(&childChanged);
}

void C3DColorSurface::SetPolygonMode(int mode)
{
    if (mode == drawStyle)
        return;
    drawStyle = mode;
    OnChildChanged();
}

void C3DColorSurface::SetLowColor(const Graphics::CColor& color)
{
    if (color == lowColor)
        return;
    lowColor = color;
    range.SetStartColor(color);
    OnChildChanged();
}

void C3DColorSurface::SetHighColor(const Graphics::CColor& color)
{
    if (color == highColor)
        return;
    highColor = color;
    range.SetEndColor(color);
    OnChildChanged();
}

void C3DColorSurface::Evaluate(float x, const std::vector<float>& ys, std::vector<CPoint>& column)
{
    column.resize(ys.size());
    for (size_t j = 0; j < ys.size(); ++j)
    {
        CPoint& p = column[j];
        p.z = viewer.GetPosition(x, ys[j], false);
        // A height beyond the range keeps its place but takes the end colour; NaN the low one.
        const float position = p.z > 1 ? 1.0f : (p.z >= 0 ? p.z : 0.0f);
        p.rgb[0] = p.rgb[1] = p.rgb[2] = 0;
        range.GetColorF(position, p.rgb);
    }
}

double C3DColorSurface::GetAskedPoints() const
{
    float stepX = 0, stepY = 0;
    return double(AxisPoints(viewer.GetXConfig(), stepX)) * double(AxisPoints(viewer.GetYConfig(), stepY));
}

void C3DColorSurface::DrawContent()
{
    float stepX = 0, stepY = 0;
    int nx = AxisPoints(viewer.GetXConfig(), stepX);
    int ny = AxisPoints(viewer.GetYConfig(), stepY);
    // Past its allowance the surface is drawn over the same span in fewer points, both axes alike.
    const double most = double(allowance.GetSamples());
    if (nx > 1 && ny > 1 && double(nx) * double(ny) > most)
    {
        const double scale = std::sqrt(most / (double(nx) * double(ny)));
        const int heldX = static_cast<int>(nx * scale);
        const int heldY = static_cast<int>(ny * scale);
        stepX = heldX > 1 ? stepX * float(nx - 1) / float(heldX - 1) : 0.0f;
        stepY = heldY > 1 ? stepY * float(ny - 1) / float(heldY - 1) : 0.0f;
        nx = heldX;
        ny = heldY;
    }
    // Weighed before the surface is evaluated: a frame past its budget evaluates nothing more.
    if (nx <= 1 || ny <= 1 || !Graphics::CDrawFrame::Weigh(Graphics::CDrawFrame::WeightOfViewPoints(uint64_t(nx) * uint64_t(ny))))
        return;
    const float startX = viewer.GetXConfig().GetStartPosition(false);
    const float startY = viewer.GetYConfig().GetStartPosition(false);
    std::vector<float> ys(ny);
    for (int j = 0; j < ny; ++j)
        ys[j] = startY + j * stepY;

    glPolygonMode(GL_FRONT_AND_BACK,
                  drawStyle == e3DDrawStylePoints ? GL_POINT : (drawStyle == e3DDrawStyleLines ? GL_LINE : GL_FILL));
    const float alpha = GetOpacity();
    auto vertex = [&](float x, int j, const CPoint& p) {
        glColor4f(p.rgb[0], p.rgb[1], p.rgb[2], alpha);
        glVertex3f(x, ys[j], p.z);
    };
    glBegin(GL_QUADS);
    Evaluate(startX, ys, previous);
    for (int i = 0; i + 1 < nx; ++i)
    {
        const float x0 = startX + i * stepX;
        const float x1 = startX + (i + 1) * stepX;
        Evaluate(x1, ys, current);
        for (int j = 0; j + 1 < ny; ++j)
        {
            vertex(x0, j, previous[j]);
            vertex(x1, j, current[j]);
            vertex(x1, j + 1, current[j + 1]);
            vertex(x0, j + 1, previous[j + 1]);
        }
        previous.swap(current);
    }
    glEnd();
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
