#pragma once

#include "Quarn/Controls/GUISkinParamLinearMeterGraphics.h"
#include "Quarn/Controls/InactiveWidgetState.h"
#include "Quarn/Controls/ParamKnobGraphics.h"
#include "Quarn/DataModel/ParamViewer.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// A read-only film strip of a parameter: one frame per position, a disabled and an enabled
// strip. Made insensitive to the mouse.
class CGUIImageParamMeter : public GUI::CLightWidget
{
public:
    explicit CGUIImageParamMeter(TIConstCaptureObject<float, Objects::IConstParamInfo>& param);
    ~CGUIImageParamMeter() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }

    Controls::CParamViewer& GetViewer() { return viewer; }
    CInactiveWidgetState& GetState() { return state; }
    CGUIImageParamMeterGraphics& GetMeterGraphics() { return graphics; }

private:
    Controls::CParamViewer viewer;
    CInactiveWidgetState state;
    CGUIImageParamMeterGraphics graphics;
};

// A read-only bar of a parameter: filled up to its position, with a thumb; a disabled image and
// one for every other state. Made insensitive to the mouse.
class CGUIImageParamLinearMeter : public GUI::CLightWidget
{
public:
    explicit CGUIImageParamLinearMeter(TIConstCaptureObject<float, Objects::IConstParamInfo>& param);
    ~CGUIImageParamLinearMeter() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }

    Controls::CParamViewer& GetViewer() { return viewer; }
    CGUIImageParamLinearMeterGraphics& GetMeterGraphics() { return graphics; }

private:
    Controls::CParamViewer viewer;
    CGUIImageParamLinearMeterGraphics graphics;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
