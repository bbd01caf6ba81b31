#pragma once

#include "Quarn/Controls/ButtonUserControl.h"
#include "Quarn/Controls/ParamKnobGraphics.h"
#include "Quarn/Controls/PushableWidgetState.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/Graphics/2DEmptyGraphics.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// What the stepping buttons share: the control, the look and the user control. The concrete
// buttons add their drawer and connect it.
class CParamButtonBase : public GUI::CLightWidget
{
public:
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &userControl; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &userControl; }

    void SetLoop(bool loop) { userControl.SetLoop(loop); }
    Controls::CParamControl& GetControl() { return control; }
    CPushableWidgetState& GetLook() { return state; }

protected:
    explicit CParamButtonBase(TICaptureObject<float, Objects::IConstParamInfo>& param);

    Controls::CParamControl control;
    CPushableWidgetState state;
    CButtonUserControl userControl;
};

// A button that steps a parameter through its positions; a film strip shows the frame of the
// position in the strip of the look.
class CGUIImageParamButton : public CParamButtonBase
{
public:
    explicit CGUIImageParamButton(TICaptureObject<float, Objects::IConstParamInfo>& param);
    ~CGUIImageParamButton() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    CParamKnobGraphics& GetButtonGraphics() { return graphics; }

private:
    CParamKnobGraphics graphics;
};

// The stepping button without images, over an area laid out by the skin.
class CGUIInvisibleParamButton : public CParamButtonBase
{
public:
    explicit CGUIInvisibleParamButton(TICaptureObject<float, Objects::IConstParamInfo>& param);
    ~CGUIInvisibleParamButton() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }

private:
    Graphics::C2DEmptyGraphics graphics;
};

// What the momentary switches share; the parameter always has two positions here.
class CParamToggleSwitchBase : public GUI::CLightWidget
{
public:
    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &userControl; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &userControl; }

    Controls::CParamControl& GetControl() { return control; }
    CPushableWidgetState& GetLook() { return state; }

protected:
    explicit CParamToggleSwitchBase(TICaptureObject<float, Objects::IConstParamInfo>& param);

    Controls::CParamControl control;
    CPushableWidgetState state;
    CToggleSwitchUserControl userControl;
};

// A momentary switch: the parameter is at its highest position while the switch is held; the
// image shows only the look.
class CGUIImageParamToggleSwitch : public CParamToggleSwitchBase
{
public:
    explicit CGUIImageParamToggleSwitch(TICaptureObject<float, Objects::IConstParamInfo>& param);
    ~CGUIImageParamToggleSwitch() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    CPushableImageWidgetGraphics& GetSwitchGraphics() { return graphics; }

private:
    CPushableImageWidgetGraphics graphics;
};

class CGUIInvisibleParamToggleSwitch : public CParamToggleSwitchBase
{
public:
    explicit CGUIInvisibleParamToggleSwitch(TICaptureObject<float, Objects::IConstParamInfo>& param);
    ~CGUIInvisibleParamToggleSwitch() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }

private:
    Graphics::C2DEmptyGraphics graphics;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
