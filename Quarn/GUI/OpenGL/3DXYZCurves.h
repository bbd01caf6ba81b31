#pragma once

// Two curves drawn against each other in 3D: the first curve's value on x, the second's on y and
// their common x position on z, with a translucent ribbon down to the value axes' defaults.

#include "Quarn/Graphics/DrawAllowance.h"
#include "Quarn/DataModel/CurveViewer.h"
#include "Quarn/GUI/OpenGL/3DObject.h"
#include "Quarn/Graphics/Color.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

class C3DXYZCurves : public GUI::OpenGL::C3DObjectBase
{
public:
    // The curves are not owned; the viewers' Connect moves the object to others.
    C3DXYZCurves(Controls::IConstViewedCurve& first, Controls::IConstViewedCurve& second);
    ~C3DXYZCurves() override;

    Controls::CCurveViewer& GetViewer(int index) { return index == 0 ? firstViewer : secondViewer; }
    // The most points one drawing evaluates and holds, whatever count a skin asks for.
    static constexpr int kMaxPointsCount = 1 << 20;

    int GetPointsCount() const { return pointsCount; }
    // Counts above kMaxPointsCount are held there.
    void SetPointsCount(int count);
    void SetColor(const Graphics::CColor& value);
    const Graphics::CColor& GetColor() const { return color; }
    // The points a drawing may evaluate and hold, whatever count is set.
    Graphics::CDrawAllowance& GetAllowance() { return allowance; }

    void DrawContent() override;

private:
    Controls::CCurveViewer firstViewer;
    Controls::CCurveViewer secondViewer;
    Graphics::CColor color;
    int pointsCount;
    Graphics::CDrawAllowance allowance;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
