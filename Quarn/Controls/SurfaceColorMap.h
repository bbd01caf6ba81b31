#pragma once

#include <memory>

#include "Quarn/Graphics/BitmapCharge.h"
#include "Quarn/Graphics/DrawAllowance.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/SurfaceViewer.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/Color.h"
#include "Quarn/Graphics/HSVColorRange.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// A surface as a flat image: x across, y upwards, each point coloured by its value between a
// low and a high colour. Sampled into a bitmap that is stretched over the drawer.
class CGUISurfaceColorMapDrawer : public Graphics::C2DGraphicsBase
{
public:
    // The viewer is not owned and must outlive the drawer.
    explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer);
    ~CGUISurfaceColorMapDrawer() override;

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return false; }

    void SetLowColor(const Graphics::CColor& color);
    void SetHighColor(const Graphics::CColor& color);
    // Samples per pixel along a continuous axis.
    void SetSampleRate(float value);
    // Kept for the skin; the map is drawn the same either way.
    void SetAntiAlias(bool value);
    bool GetAntiAlias() const { return antiAlias; }
    float GetXExtraPixels() const;
    float GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChanged; }
    Core::IEventProvider& GetSettingsChangedEvent() { return settingsChanged; }
    // What a draw may evaluate: a few samples per pixel; once opened on a load's account, every
    // size the drawer takes is charged to it.
    Graphics::CDrawAllowance& GetAllowance() { return allowance; }
    // Charges the allowance for the samples the drawer asks at its size now (spending the account
    // when they do not fit, with spend); false when they do not fit.
    bool ChargeAllowance(bool spend);
    // The samples a draw takes at the present size and sample rate, before the allowance holds them.
    double GetAskedSamples() const;
    // What the sampled image costs the load's account while it is kept; a map whose image the
    // account cannot pay draws nothing until it can.
    Graphics::CBitmapCharge& GetImageCharge() { return imageCharge; }

private:
    void OnExtraPixels() { extraPixelsChanged.Notify(); }
    void OnSize();
    void OnChanged() { NotifyRedraw(); }

    Controls::ISurfaceViewer* viewer;
    Graphics::CColor lowColor;
    Graphics::CColor highColor;
    Core::CEventProvider settingsChanged;
    Core::CEventProvider extraPixelsChanged;
    float sampleRate;
    bool antiAlias;
    Graphics::CDrawAllowance allowance;
    // The sampled image, kept between drawings, and the sample counts of the last computation.
    std::unique_ptr<Graphics::CDIBBitmap> image;
    Graphics::CBitmapCharge imageCharge;
    Core::C2DSize sampled;
    Core::TCommand<CGUISurfaceColorMapDrawer> sizeListener;
    Core::TCommand<CGUISurfaceColorMapDrawer> zoomListener;
    Core::TCommand<CGUISurfaceColorMapDrawer> changeListener;
    Graphics::CHSVColorRange colorRange;
};

// A colour map of one surface: its own viewer of the surface and the drawer.
class CGUISurfaceColorMap : public GUI::CLightWidget
{
public:
    // The surface is not owned; the viewer's Connect moves the widget to another one.
    explicit CGUISurfaceColorMap(Controls::IConstViewedSurface& surface);
    ~CGUISurfaceColorMap() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &drawer; }
    Controls::CSurfaceViewer& GetViewer() { return viewer; }
    CGUISurfaceColorMapDrawer& GetDrawer() { return drawer; }

private:
    Controls::CSurfaceViewer viewer;
    CGUISurfaceColorMapDrawer drawer;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
