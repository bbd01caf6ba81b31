/*
 * Builds two kinds of parameter buttons: a stepping button and a momentary switch. Each base holds
 * the parameter control, the pushed look and a user control chained to the widget's default
 * targets. The image and invisible variants differ only in the graphics they connect.
 */
#include "Quarn/Controls/GUIImageParamButton.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// Built in declaration order, so the user control receives a control and a look that are already
// made.
CParamButtonBase::CParamButtonBase(TICaptureObject<float, Objects::IConstParamInfo>& param)
    : control(param),
      state(*this),
      userControl(CLightWidget::GetOwnMouseTarget(), CLightWidget::GetOwnKeyboardTarget(), *this, control, state)
{
    SetAutoFocus(true);
}

CGUIImageParamButton::CGUIImageParamButton(TICaptureObject<float, Objects::IConstParamInfo>& param)
    : CParamButtonBase(param), graphics(control, state)
{
    ConnectGraphics();
}

CGUIImageParamButton::~CGUIImageParamButton() { DisconnectGraphics(); }

CGUIInvisibleParamButton::CGUIInvisibleParamButton(TICaptureObject<float, Objects::IConstParamInfo>& param)
    : CParamButtonBase(param)
{
    ConnectGraphics();
}

CGUIInvisibleParamButton::~CGUIInvisibleParamButton() { DisconnectGraphics(); }

CParamToggleSwitchBase::CParamToggleSwitchBase(TICaptureObject<float, Objects::IConstParamInfo>& param)
    : control(param),
      state(*this),
      userControl(CLightWidget::GetOwnMouseTarget(), CLightWidget::GetOwnKeyboardTarget(), *this, control, state)
{
    SetAutoFocus(true);
    // The switch maps its parameter onto exactly two positions.
    control.SetPositionsCount(2);
}

CGUIImageParamToggleSwitch::CGUIImageParamToggleSwitch(TICaptureObject<float, Objects::IConstParamInfo>& param)
    : CParamToggleSwitchBase(param), graphics(state)
{
    ConnectGraphics();
}

CGUIImageParamToggleSwitch::~CGUIImageParamToggleSwitch() { DisconnectGraphics(); }

CGUIInvisibleParamToggleSwitch::CGUIInvisibleParamToggleSwitch(TICaptureObject<float, Objects::IConstParamInfo>& param)
    : CParamToggleSwitchBase(param)
{
    ConnectGraphics();
}

CGUIInvisibleParamToggleSwitch::~CGUIInvisibleParamToggleSwitch() { DisconnectGraphics(); }

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
