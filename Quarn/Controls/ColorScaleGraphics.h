#pragma once

#include <memory>

#include "Quarn/Core/Command.h"
#include "Quarn/DataModel/ParamViewerConfig.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/HSVColorRange.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// The legend of a colour map: along its length, the colour each value of a parameter takes
// between a low and a high colour. Colours follow the value, not the position.
class CColorScaleGraphics : public Graphics::C2DGraphicsBase
{
public:
    // The configuration is not owned and must outlive the drawer.
    explicit CColorScaleGraphics(Controls::IParamViewerConfig& config);
    ~CColorScaleGraphics() override;

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return false; }

    void SetLowColor(const Graphics::CColor& color);
    void SetHighColor(const Graphics::CColor& color);
    // 0: low values at the left; otherwise low values at the bottom.
    void SetVertical(int value) { SetAndRedraw(orientation, value); }

private:
    void OnChanged() { NotifyRedraw(); }

    int orientation;
    Controls::IParamViewerConfig* config;
    Graphics::CHSVColorRange colorRange;
    // One computed colour per sample, kept between drawings; the count of the last computation.
    std::unique_ptr<Graphics::CDIBBitmap> strip;
    int stripCount;
    Core::TCommand<CColorScaleGraphics> changeListener;
};

// A colour scale on a parameter description of its own configuration.
class CGUIColorScaleViewer : public GUI::CLightWidget
{
public:
    explicit CGUIColorScaleViewer(const Objects::IConstParamInfo& info);
    ~CGUIColorScaleViewer() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    Controls::CParamViewerConfig& GetConfig() { return config; }
    CColorScaleGraphics& GetColorScaleGraphics() { return graphics; }

private:
    Controls::CParamViewerConfig config;
    CColorScaleGraphics graphics;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
