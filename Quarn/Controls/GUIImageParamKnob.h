#pragma once

#include "Quarn/Controls/ParamKnobControls.h"
#include "Quarn/Controls/ParamKnobGraphics.h"
#include "Quarn/Controls/PushableWidgetState.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// The skinned rotary control: a film strip shows the parameter's position, one strip per look;
// the mouse, the wheel and the keys edit it.
class CGUIImageParamKnob : public GUI::CLightWidget
{
public:
    // The parameter must outlive the knob (or be replaced through the control first).
    explicit CGUIImageParamKnob(TICaptureObject<float, Objects::IConstParamInfo>& param);
    ~CGUIImageParamKnob() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &keyboardControl; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &mouseControl; }

    // Pixels of drag (and of a step on a continuous mapping) for the whole range.
    void SetPixelRange(int pixels);
    void SetHorizontal(bool horizontal) { mouseControl.SetHorizontal(horizontal); }

    Controls::CParamControl& GetControl() { return control; }
    CPushableWidgetState& GetLook() { return look; }
    CParamKnobGraphics& GetKnobGraphics() { return graphics; }
    CParamKnobMouseControl& GetMouseControl() { return mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    Controls::CParamControl control;
    CPushableWidgetState look;
    CParamKnobGraphics graphics;
    CParamKnobMouseControl mouseControl;
    CParamKnobKeyboardControl keyboardControl;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
