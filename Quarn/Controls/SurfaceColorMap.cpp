#include "Quarn/Controls/SurfaceColorMap.h"

#include <cmath>
#include <cstdint>

#include "Quarn/Controls/ViewerPixels.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/RGBPixelAccess.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

using namespace ViewerPixels;

CGUISurfaceColorMapDrawer::CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& surfaceViewer)
    : viewer(&surfaceViewer), lowColor(0, 0, 0), highColor(255, 255, 255), sampleRate(1.0f), antiAlias(false),
      sizeListener(this, &CGUISurfaceColorMapDrawer::OnSize),
      zoomListener(this, &CGUISurfaceColorMapDrawer::OnExtraPixels),
      changeListener(this, &CGUISurfaceColorMapDrawer::OnChanged)
{
    colorRange.SetStartColor(lowColor);
    colorRange.SetEndColor(highColor);
    GetSizeChangedEvent().AddListener(sizeListener);
    viewer->GetZoomChangedEvent().AddListener(zoomListener);
    viewer->GetChangedEvent().AddListener(changeListener);
}

CGUISurfaceColorMapDrawer::~CGUISurfaceColorMapDrawer()
{
    GetSizeChangedEvent().RemoveListener(&sizeListener);
    viewer->GetZoomChangedEvent().RemoveListener(&zoomListener);
    viewer->GetChangedEvent().RemoveListener(&changeListener);
}

void CGUISurfaceColorMapDrawer::SetLowColor(const Graphics::CColor& color)
{
    if (color == lowColor)
        return;
    lowColor = color;
    colorRange.SetStartColor(color);
    settingsChanged.Notify();
}

void CGUISurfaceColorMapDrawer::SetHighColor(const Graphics::CColor& color)
{
    if (color == highColor)
        return;
    highColor = color;
    colorRange.SetEndColor(color);
    settingsChanged.Notify();
}

void CGUISurfaceColorMapDrawer::SetSampleRate(float value)
{
    if (!Differs(value, sampleRate))
        return;
    sampleRate = value;
    settingsChanged.Notify();
}

void CGUISurfaceColorMapDrawer::SetAntiAlias(bool value)
{
    if (value == antiAlias)
        return;
    antiAlias = value;
    settingsChanged.Notify();
}

float CGUISurfaceColorMapDrawer::GetXExtraPixels() const
{
    return (viewer->GetXConfig().GetZoom() - 1.0f) * static_cast<float>(GetSize().width);
}

float CGUISurfaceColorMapDrawer::GetYExtraPixels() const
{
    return (viewer->GetYConfig().GetZoom() - 1.0f) * static_cast<float>(GetSize().height);
}

namespace {

// Samples along one axis: the pixels times the rate, or one per visible position.
int SampleCount(const Controls::IParamViewerConfig& config, int pixels, float rate)
{
    const float count = config.GetVisiblePositionsCount();
    if (count != -1.0f)
        return Count(static_cast<double>(count) + 0.5);
    return Count(static_cast<double>(pixels) * rate);
}

}  // namespace

void CGUISurfaceColorMapDrawer::OnSize()
{
    // A drawer sized after its load keeps the samples it had when its account cannot give more.
    if (allowance.IsOpen())
        ChargeAllowance(false);
    OnExtraPixels();
}

double CGUISurfaceColorMapDrawer::GetAskedSamples() const
{
    const Core::C2DSize size = GetSize();
    return double(SampleCount(viewer->GetXConfig(), size.width, sampleRate)) *
           double(SampleCount(viewer->GetYConfig(), size.height, sampleRate));
}

bool CGUISurfaceColorMapDrawer::ChargeAllowance(bool spend)
{
    const Core::C2DSize size = GetSize();
    const double pixels = size.width > 0 && size.height > 0 ? double(size.width) * double(size.height) : 0.0;
    return allowance.Charge(GetAskedSamples(), pixels, spend);
}

void CGUISurfaceColorMapDrawer::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion*)
{
    const Core::C2DSize size = GetSize();
    int nx = SampleCount(viewer->GetXConfig(), size.width, sampleRate);
    int ny = SampleCount(viewer->GetYConfig(), size.height, sampleRate);
    // Past its allowance the map is sampled over the same area more coarsely, both axes alike.
    const double most = double(allowance.GetSamples());
    if (nx > 0 && ny > 0 && double(nx) * double(ny) > most)
    {
        const double scale = std::sqrt(most / (double(nx) * double(ny)));
        nx = static_cast<int>(nx * scale);
        ny = static_cast<int>(ny * scale);
    }
    const Core::C2DSize cover(size.width > nx ? size.width : nx, size.height > ny ? size.height : ny);
    const Core::C2DSize have = image ? image->GetSize() : Core::C2DSize();
    // The image only grows to what the drawer and the samples need, but is never kept too small.
    if ((have.width < cover.width || have.height < cover.height) && cover.width > 0 && cover.height > 0 &&
        static_cast<double>(cover.width) * cover.height <= static_cast<double>(kMaxSamples) * 16)
    {
        // The smaller image goes with its charge whether or not the larger one can be paid.
        image.reset();
        if (imageCharge.Charge(cover, 32))
            image = std::make_unique<Graphics::CDIBBitmap>(cover, 32);
    }
    if (nx > 1 && ny > 1 && image && image->GetSize().width >= nx && image->GetSize().height >= ny)
    {
        std::unique_ptr<Graphics::IRGBPixelAccess> pixels(image->GetPixelAccess());
        // The image is 32 bits deep: a sample with no finite value is a transparent pixel.
        uint32_t* words = reinterpret_cast<uint32_t*>(image->GetData());
        const int stride = image->GetSize().width;
        const float stepX = 1.0f / static_cast<float>(nx - 1);
        const float stepY = 1.0f / static_cast<float>(ny - 1);
        float x = 0.0f;
        for (int i = 0; i < nx; ++i, x += stepX)
        {
            float y = 0.0f;
            for (int j = 0; j < ny; ++j, y += stepY)
            {
                // y position 0 is the bottom row.
                const Core::C2DPoint at(i, ny - 1 - j);
                // A value that is not a number or infinite has no colour: it draws nothing.
                const float position = viewer->GetPosition(x, y, false);
                if (!IsFinite(position))
                {
                    words[at.y * stride + at.x] = 0;
                    continue;
                }
                Graphics::CColor color;
                colorRange.GetColor(position >= 1.0f ? 1.0f : (position > 0.0f ? position : 0.0f), color);
                pixels->SetPixel(at, color);
            }
        }
        sampled = Core::C2DSize(nx, ny);
    }
    // With fewer than two samples along an axis the last image stays.
    if (!image || sampled.width < 1 || sampled.height < 1 || image->GetSize().width < sampled.width ||
        image->GetSize().height < sampled.height)
        return;
    surface.DrawBitmap(*image, Core::C2DRectangle(Core::C2DPoint(0, 0), sampled),
                       Core::C2DRectangle(0, 0, size.width, size.height));
}

CGUISurfaceColorMap::CGUISurfaceColorMap(Controls::IConstViewedSurface& surface) : viewer(surface), drawer(viewer)
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUISurfaceColorMap::~CGUISurfaceColorMap()
{
    DisconnectGraphics();
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
