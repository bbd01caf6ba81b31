#include "Quarn/GUI/OpenGL/3DGrid.h"

#include <GL/gl.h>

#include <cmath>

#include "Quarn/Graphics/DrawFrame.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

namespace {

const float kByteToUnit = 0.003921569f;
// A zoomed axis can span far more steps than anyone can see; past this the grid is not drawn,
// rather than emitting lines without end.
const double kMostLinesPerAxis = 4096;

struct CAxis
{
    float step;
    float start;
    float end;
    float origin;
};

// Positions from the origin outwards, as far as the axis reaches (a quarter step of slack).
template <class Emit>
void Lines(const CAxis& a, const Emit& emit)
{
    for (float v = a.origin; v < a.end + 0.25f * a.step; v += a.step)
        emit(v);
    for (float v = a.origin - a.step; v > a.start - 0.25f * a.step; v -= a.step)
        emit(v);
}

}  // namespace

C3DGrid::C3DGrid(const Objects::IConstParamInfo* x, const Objects::IConstParamInfo* y, const Objects::IConstParamInfo* z)
    : xConfig(x), yConfig(y), zConfig(z), configs{&xConfig, &yConfig, &zConfig}, color(225, 225, 225)
{
    for (Controls::CParamViewerConfig* config : configs)
        config->GetConfigChangedEvent().AddListener(&childChanged);
}

C3DGrid::~C3DGrid()
{
    for (Controls::CParamViewerConfig* config : configs)
        config->GetConfigChangedEvent().RemoveListener(&childChanged);
}

void C3DGrid::DrawContent()
{
    CAxis axes[3];
    for (int i = 0; i < 3; ++i)
    {
        const Controls::CParamViewerConfig& config = *configs[i];
        int n = config.GetPositionsCount();
        if (n == -1)
            n = 11;
        if (n <= 1)
            return;
        const float visible = config.GetVisiblePositionsCount();
        CAxis& a = axes[i];
        a.step = visible > 1 ? 1.0f / (visible - 1) : 1.0f / (n - 1);
        a.start = config.GetStartPosition(false);
        a.end = config.GetEndPosition(false);
        a.origin = config.GetDefaultPosition(false);
        if (!std::isfinite(a.start) || !std::isfinite(a.end) || !std::isfinite(a.origin) || !(a.step > 0) ||
            (std::fabs(a.end - a.origin) + std::fabs(a.origin - a.start)) / a.step > kMostLinesPerAxis)
            return;
    }
    // Each position of an axis is one point of weight (its two lines).
    double positions = 0;
    for (const CAxis& a : axes)
        positions += (std::fabs(a.end - a.origin) + std::fabs(a.origin - a.start)) / a.step + 2;
    if (!Graphics::CDrawFrame::Weigh(Graphics::CDrawFrame::WeightOfViewPoints(uint64_t(positions))))
        return;
    const CAxis& x = axes[0];
    const CAxis& y = axes[1];
    const CAxis& z = axes[2];
    glColor4f(color.red * kByteToUnit, color.green * kByteToUnit, color.blue * kByteToUnit, GetOpacity());
    glBegin(GL_LINES);
    Lines(x, [&](float v) {
        glVertex3f(v, y.start, z.origin);
        glVertex3f(v, y.end, z.origin);
        glVertex3f(v, y.origin, z.start);
        glVertex3f(v, y.origin, z.end);
    });
    Lines(y, [&](float v) {
        glVertex3f(x.start, v, z.origin);
        glVertex3f(x.end, v, z.origin);
        glVertex3f(x.origin, v, z.start);
        glVertex3f(x.origin, v, z.end);
    });
    Lines(z, [&](float v) {
        glVertex3f(x.origin, y.start, v);
        glVertex3f(x.origin, y.end, v);
        glVertex3f(x.start, y.origin, v);
        glVertex3f(x.end, y.origin, v);
    });
    glEnd();
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
