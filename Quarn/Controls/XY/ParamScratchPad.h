#pragma once

#include "Quarn/Controls/XY/ScratchPadControls.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/Graphics/2DEmptyGraphics.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// An invisible pad that edits up to three parameters: drag for x and y, wheel and '+'/'-' for z.
// A skin lays it over images or graphs.
class CParamScratchPad : public GUI::CLightWidget
{
public:
    // The parameters must outlive the pad (or be replaced through the controls first).
    CParamScratchPad(TICaptureObject<float, Objects::IConstParamInfo>& x, TICaptureObject<float, Objects::IConstParamInfo>& y,
                     TICaptureObject<float, Objects::IConstParamInfo>& z);
    ~CParamScratchPad() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &keyboardControl; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &mouseControl; }

    void SetXPixelRange(int pixels);
    void SetYPixelRange(int pixels);
    void SetZPixelRange(int pixels);
    int GetXPixelRange() const { return PixelsOf(mouseControl.xRange); }
    int GetYPixelRange() const { return PixelsOf(mouseControl.yRange); }
    int GetZPixelRange() const { return PixelsOf(mouseControl.zRange); }
    void SetZEnabled(bool enabled);

    Controls::CParamControl xControl;
    Controls::CParamControl yControl;
    Controls::CParamControl zControl;

    CScratchPadMouseControl& GetMouseControl() { return mouseControl; }
    CScratchPadKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    // The range as the int it was set from: the float of the largest ints rounds up past them.
    static int PixelsOf(float range);

    Graphics::C2DEmptyGraphics graphics;
    CScratchPadMouseControl mouseControl;
    CScratchPadKeyboardControl keyboardControl;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
