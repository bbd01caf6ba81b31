#pragma once

#include "Quarn/Controls/GUISkinParamLinearMeterGraphics.h"
#include "Quarn/Controls/ParamKnobControls.h"
#include "Quarn/Controls/PushableWidgetState.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// The knob's mouse rules, and a press beside the thumb first moves the thumb under the pointer.
class CParamSliderMouseTarget : public CParamKnobMouseControl
{
public:
    CParamSliderMouseTarget(GUI::IMouseTarget* next, GUI::ILightWidget& widget, CPushableWidgetState* look,
                            Controls::IParamControl& control, CSkinParamLinearSliderGraphics& graphics);

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;

private:
    CSkinParamLinearSliderGraphics& graphics;
};

// The skinned linear fader: a bar filled up to the parameter's position with a thumb on it; a
// drag follows the pointer one to one (the pixel range is the track's length).
class CSkinLinearParamSlider : public GUI::CLightWidget
{
public:
    explicit CSkinLinearParamSlider(TICaptureObject<float, Objects::IConstParamInfo>& param);
    ~CSkinLinearParamSlider() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &keyboardControl; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &mouseControl; }

    void SetPixelRange(int pixels);
    void SetHorizontal(bool horizontal);
    // The track's length (the bar less both margins) becomes the pixel range.
    virtual void UpdatePixelRange();

    Controls::CParamControl& GetControl() { return control; }
    CPushableWidgetState& GetLook() { return look; }
    CSkinParamLinearSliderGraphics& GetSliderGraphics() { return graphics; }
    CParamSliderMouseTarget& GetMouseControl() { return mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    Controls::CParamControl control;
    CPushableWidgetState look;
    CSkinParamLinearSliderGraphics graphics;
    CParamSliderMouseTarget mouseControl;
    CParamKnobKeyboardControl keyboardControl;
    Core::TCommand<CSkinLinearParamSlider> pixelRangeCommand;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
