/*
 * Lays out and draws a nine-part image frame. SetSize puts the corners at their image sizes and
 * spans the edges and the centre between them. Draw clips the requested region to each part's
 * rectangle and draws the part in its own coordinates. IsTransparent decides whether the present
 * parts cover the whole box. Setting an image only triggers a redraw; the rectangles follow new
 * image sizes at the next SetSize.
 */
#include "Quarn/Controls/GUIImageGroupBox.h"

#include <algorithm>
#include <memory>

#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/Simple2DRegion.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

CImageGroupBoxGraphics::CImageGroupBoxGraphics()
{
    // Parts 4 to 8 are the edges and the centre, which repeat; the corners keep the default draw
    // mode.
    for (int i = 4; i < kPartsCount; ++i)
        parts[i].SetDrawMode(Graphics::CImageGraphics::eRepeat);
}

void CImageGroupBoxGraphics::SetSize(const C2DSize& size)
{
    C2DGraphicsBase::SetSize(size);
    const int W = GetSize().width, H = GetSize().height;
    C2DSize s[kPartsCount];
    for (int i = 0; i < kPartsCount; ++i)
    {
        s[i] = parts[i].GetImageSize();
        // Each part's own size stays its image size; the spanned extent is kept only in sizes.
        parts[i].SetSize(s[i]);
    }
    positions[0] = C2DPoint(0, 0);
    sizes[0] = s[0];
    positions[1] = C2DPoint(W - s[1].width, 0);
    sizes[1] = s[1];
    positions[2] = C2DPoint(0, H - s[2].height);
    sizes[2] = s[2];
    positions[3] = C2DPoint(W - s[3].width, H - s[3].height);
    sizes[3] = s[3];
    positions[4] = C2DPoint(s[0].width, 0);
    // Example: W 100 with corners 10 and 12 wide gives a top edge at x 10 that is 78 wide. The max
    // keeps it at 0 when the corners overlap.
    sizes[4] = C2DSize(std::max(0, W - s[0].width - s[1].width), s[4].height);
    positions[5] = C2DPoint(0, s[0].height);
    sizes[5] = C2DSize(s[5].width, std::max(0, H - s[0].height - s[2].height));
    positions[6] = C2DPoint(W - s[6].width, s[1].height);
    sizes[6] = C2DSize(s[6].width, std::max(0, H - s[1].height - s[3].height));
    positions[7] = C2DPoint(s[2].width, H - s[7].height);
    sizes[7] = C2DSize(std::max(0, W - s[2].width - s[3].width), s[7].height);
    // The centre is bounded by the edges' thicknesses, not by the corners.
    positions[8] = C2DPoint(s[5].width, s[4].height);
    sizes[8] = C2DSize(std::max(0, W - s[5].width - s[6].width), std::max(0, H - s[4].height - s[7].height));
}

void CImageGroupBoxGraphics::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region)
{
    const Graphics::CSimple2DRegion whole(C2DRectangle(C2DPoint(0, 0), GetSize()));
    const Graphics::ISimple2DRegion& drawn = region != nullptr ? *region : whole;
    for (int i = 0; i < kPartsCount; ++i)
    {
        surface.Translate(positions[i]);
        // Cloned for each part because Intersect and Offset change the region.
        std::unique_ptr<Graphics::ISimple2DRegion> r(drawn.Clone());
        r->Intersect(C2DRectangle(positions[i], sizes[i]));
        if (!r->IsEmpty())
        {
            // The surface is translated to the part, so the clip is moved into part coordinates
            // too.
            r->Offset(C2DPoint(0, 0) - positions[i]);
            parts[i].Draw(surface, r.get());
        }
        // Undoes the translation, so every part starts from the box origin.
        surface.Translate(C2DPoint(0, 0) - positions[i]);
    }
}

bool CImageGroupBoxGraphics::HitTest(const C2DPoint& point) const
{
    for (const Graphics::CImageGraphics& part : parts)
        if (part.HitTest(point))
            return true;
    return false;
}

bool CImageGroupBoxGraphics::IsTransparent() const
{
    bool present[kPartsCount];
    int count = 0;
    for (int i = 0; i < kPartsCount; ++i)
    {
        const C2DSize s = parts[i].GetImageSize();
        // A part counts as present only when its image has positive width and height.
        present[i] = s.width > 0 && s.height > 0;
        count += present[i] ? 1 : 0;
        if (present[i] && parts[i].IsTransparent())
            return true;
    }
    if (count == 0)
        return true;
    // With nothing but the centre, it starts at the origin and spans the whole box.
    if (count == 1 && present[8])
        return false;
    // The grid's three rows and three columns. A line that mixes present and absent parts leaves a
    // gap: for example, corners 0 and 1 without the top edge 4.
    static const int lines[6][3] = {{0, 4, 1}, {5, 8, 6}, {2, 7, 3}, {0, 5, 2}, {4, 8, 7}, {1, 6, 3}};
    for (const auto& line : lines)
        if (present[line[0]] != present[line[1]] || present[line[1]] != present[line[2]])
            return true;
    return false;
}

void CImageGroupBoxGraphics::SetImage(int part, const Graphics::ISharedImage& image, const Graphics::ISharedBitmap* mask)
{
    // An index out of range is ignored, with no redraw.
    if (part < 0 || part >= kPartsCount)
        return;
    parts[part].SetImage(image, mask);
    NotifyRedraw();
}

void CImageGroupBoxGraphics::SetAlphaImage(int part, const Graphics::ISharedImage& image,
                                           const Graphics::ISharedBitmap* mask, unsigned char alpha)
{
    if (part < 0 || part >= kPartsCount)
        return;
    parts[part].SetAlphaImage(image, mask, alpha);
    NotifyRedraw();
}

CGUIImageGroupBox::CGUIImageGroupBox()
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageGroupBox::~CGUIImageGroupBox() { DisconnectGraphics(); }

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
