#pragma once

#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/ImageGraphics.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// A frame of any size from nine images: the corners at their own size, the edges and the centre
// tiled over the rest. Parts: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, 4 top,
// 5 left, 6 right, 7 bottom, 8 centre.
class CImageGroupBoxGraphics : public virtual Graphics::C2DGraphicsBase
{
public:
    enum
    {
        kPartsCount = 9
    };

    CImageGroupBoxGraphics();

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
    // Any part hit at the point, in box coordinates.
    bool HitTest(const Core::C2DPoint& point) const override;
    // True when a part has alpha or the parts present leave holes.
    bool IsTransparent() const override;
    // Lays the parts out again, also when the size is the same.
    void SetSize(const Core::C2DSize& size) override;

    // Repaint the box; the parts keep their rectangles until the next SetSize.
    void SetImage(int part, const Graphics::ISharedImage& image, const Graphics::ISharedBitmap* mask);
    void SetAlphaImage(int part, const Graphics::ISharedImage& image, const Graphics::ISharedBitmap* mask,
                       unsigned char alpha);

    Core::C2DRectangle GetPartRectangle(int part) const { return Core::C2DRectangle(positions[part], sizes[part]); }

private:
    Graphics::CImageGraphics parts[kPartsCount];
    Core::C2DPoint positions[kPartsCount];
    Core::C2DSize sizes[kPartsCount];
};

// A decorative nine-slice frame behind a group of widgets; not mouse sensitive unless asked.
class CGUIImageGroupBox : public GUI::CLightWidget
{
public:
    CGUIImageGroupBox();
    ~CGUIImageGroupBox() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    CImageGroupBoxGraphics& GetBoxGraphics() { return graphics; }

private:
    CImageGroupBoxGraphics graphics;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
