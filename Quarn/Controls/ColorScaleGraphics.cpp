/*
 * Draws a strip of colours across the range of a parameter. Each sample position is turned into a
 * value by the viewer config, normalised between the parameter's minimum and maximum, and coloured
 * between the low and high colours. The samples go into a bitmap one pixel thick, which is kept
 * between draws and stretched over the widget. A listener on the config's change event is added in
 * the constructor and removed in the destructor.
 */
#include "Quarn/Controls/ColorScaleGraphics.h"

#include "Quarn/Controls/ViewerPixels.h"
#include "Quarn/Graphics/DrawAllowance.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/RGBPixelAccess.h"
#include "Quarn/Math/FunctionsLibrary.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

using namespace ViewerPixels;

CColorScaleGraphics::CColorScaleGraphics(Controls::IParamViewerConfig& viewerConfig)
    : orientation(0), config(&viewerConfig), stripCount(0), changeListener(this, &CColorScaleGraphics::OnChanged)
{
    colorRange.SetStartColor(Graphics::CColor(0, 0, 0));
    colorRange.SetEndColor(Graphics::CColor(255, 255, 255));
    config->GetConfigChangedEvent().AddListener(changeListener);
}

CColorScaleGraphics::~CColorScaleGraphics()
{
    config->GetConfigChangedEvent().RemoveListener(&changeListener);
}

void CColorScaleGraphics::SetLowColor(const Graphics::CColor& color)
{
    colorRange.SetStartColor(color);
    NotifyRedraw();
}

void CColorScaleGraphics::SetHighColor(const Graphics::CColor& color)
{
    colorRange.SetEndColor(color);
    NotifyRedraw();
}

void CColorScaleGraphics::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion*)
{
    const Core::C2DSize size = GetSize();
    surface.ClipToRectangle(Core::C2DRectangle(0, 0, size.width, size.height));
    const bool vertical = orientation != 0;
    // By default there is one sample per pixel of the strip's length. Any visible positions count
    // other than -1 sets the count from the parameter's positions instead.
    int n = vertical ? size.height : size.width;
    const float count = config->GetVisiblePositionsCount();
    if (count != -1.0f)
        n = Count(static_cast<double>(count) + 0.5);
    // Steps past a few per pixel of the strip's length are stretched into the same pixels: they
    // would only cost their colours and the strip's memory.
    const long long most = static_cast<long long>(vertical ? size.height : size.width) *
                           static_cast<long long>(Graphics::CDrawAllowance::kSamplesPerPixel);
    // With a width of 100 and k samples per pixel, at most 100 * k samples are drawn. The guard
    // keeps a negative product from becoming a negative count.
    if (n > most)
        n = static_cast<int>(most < 0 ? 0 : most);
    const Objects::IConstParamInfo* info = config->GetParamInfo();
    if (n >= 2 && info != nullptr)
    {
        // The bitmap is rebuilt only when it is shorter than this length and never shrinks, so it
        // can be longer than stripCount.
        const int length = n > (vertical ? size.height : size.width) ? n : (vertical ? size.height : size.width);
        const Core::C2DSize have = strip ? strip->GetSize() : Core::C2DSize();
        if (vertical ? have.height < length : have.width < length)
            strip = std::make_unique<Graphics::CDIBBitmap>(vertical ? Core::C2DSize(1, length) : Core::C2DSize(length, 1),
                                                           32);
        std::unique_ptr<Graphics::IRGBPixelAccess> pixels(strip->GetPixelAccess());
        const float minimum = info->GetMin();
        const float maximum = info->GetMax();
        // The first and last samples land exactly on positions 0 and 1; n = 5 gives 0, 0.25, 0.5,
        // 0.75 and 1.
        const float step = 1.0f / static_cast<float>(n - 1);
        // Vertical strips start at the top, with the high end; horizontal ones at the left.
        float p = vertical ? 1.0f : 0.0f;
        for (int i = 0; i < n; ++i, p += vertical ? -step : step)
        {
            Graphics::CColor color;
            colorRange.GetColor(Math::Normalize(config->PositionToValue(p), minimum, maximum), color);
            pixels->SetPixel(vertical ? Core::C2DPoint(0, i) : Core::C2DPoint(i, 0), color);
        }
        // Recorded only after every sample of the strip has been written.
        stripCount = n;
    }
    // With fewer than two samples the last strip stays.
    if (!strip || stripCount < 1 || (vertical ? strip->GetSize().height : strip->GetSize().width) < stripCount)
        return;
    // Only the first stripCount pixels are read, since the bitmap may be longer from an earlier
    // draw.
    const Core::C2DRectangle source = vertical ? Core::C2DRectangle(0, 0, 1, stripCount)
                                               : Core::C2DRectangle(0, 0, stripCount, 1);
    surface.DrawBitmap(*strip, source, Core::C2DRectangle(0, 0, size.width, size.height));
}

// graphics keeps the address of the config member and adds a listener to it, so the config must
// outlive graphics.
CGUIColorScaleViewer::CGUIColorScaleViewer(const Objects::IConstParamInfo& info) : config(&info), graphics(config)
{
    // The scale only displays colours and takes no mouse input.
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUIColorScaleViewer::~CGUIColorScaleViewer()
{
    DisconnectGraphics();
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
