#pragma once

// A surface drawn as a mesh of quads over the x and y positions, coloured by height through an
// HSV colour range.

#include <vector>

#include "Quarn/Graphics/DrawAllowance.h"
#include "Quarn/DataModel/SurfaceViewer.h"
#include "Quarn/GUI/OpenGL/3DObject.h"
#include "Quarn/Graphics/Color.h"
#include "Quarn/Graphics/HSVColorRange.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

enum E3DDrawStyle
{
    e3DDrawStylePoints = 0,
    e3DDrawStyleLines = 1,
    e3DDrawStyleFilled = 2
};

class C3DColorSurface : public GUI::OpenGL::C3DObjectBase
{
public:
    explicit C3DColorSurface(Controls::IConstViewedSurface& surface);
    ~C3DColorSurface() override;

    Controls::CSurfaceViewer& GetSurfaceViewer() { return viewer; }
    int GetPolygonMode() const { return drawStyle; }
    void SetPolygonMode(int mode);
    void SetLowColor(const Graphics::CColor& color);
    void SetHighColor(const Graphics::CColor& color);
    // The points a drawing may evaluate, whatever the surface's axes ask.
    Graphics::CDrawAllowance& GetAllowance() { return allowance; }
    // The points a drawing asks with the axes' present positions, before the allowance holds them.
    double GetAskedPoints() const;

    void DrawContent() override;

private:
    struct CPoint
    {
        float z;
        float rgb[3];
    };
    void Evaluate(float x, const std::vector<float>& ys, std::vector<CPoint>& column);

    Controls::CSurfaceViewer viewer;
    Graphics::CColor lowColor;
    Graphics::CColor highColor;
    Graphics::CHSVColorRange range;
    int drawStyle;
    Graphics::CDrawAllowance allowance;
    // The previous and the current column of the grid, so each point is evaluated once a frame.
    std::vector<CPoint> previous;
    std::vector<CPoint> current;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
