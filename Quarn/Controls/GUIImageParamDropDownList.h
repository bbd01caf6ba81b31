#pragma once

#include "Quarn/Controls/GUIImageActionButton.h"
#include "Quarn/Core/RefHolder.h"
#include "Quarn/DataModel/Action.h"
#include "Quarn/DataModel/ActionInfo.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/Enable.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/DataModel/ParamTextViewer.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// The action of a menu button: pops up one item per position of the parameter, titled with the
// value text of that position and the current one checked, and moves the parameter to the
// chosen position; the whole pop-up is one edit.
class CDropDownListButtonAction : public Core::CEnable, public virtual Objects::IConstAction
{
public:
    // widget may be null until the button sets it; the parameter must outlive the action.
    CDropDownListButtonAction(GUI::ILightWidget* widget, TICaptureObject<float, Objects::IConstParamInfo>& param);
    ~CDropDownListButtonAction() override;

    // The most items the menu lists: a control with more positions lists this many, spread
    // evenly over its range.
    static constexpr int kMaxItems = 4096;

    const Objects::IConstActionInfo& GetInfo() const override { return info; }
    void Execute() override;

    void SetWidget(GUI::ILightWidget* value) { widget = value; }
    Controls::CParamControl& GetControl() { return control; }
    Controls::CParamTextViewer& GetTextViewer() { return textViewer; }

private:
    Objects::CActionInfo info;
    Objects::CCaptureParam scratchParam;
    GUI::ILightWidget* widget;
    Controls::CParamControl control;
    Controls::CParamTextViewer textViewer;
};

// Adds to a menu button: 'd' or 'D' resets the parameter to its default (outside any edit), a
// right click resets it inside one edit.
class CSkinParamDropDownUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CSkinParamDropDownUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeyboard,
                                  Controls::IParamControl& control);

    bool WantsKey(const GUI::IKeyEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnRightClick(const GUI::IMouseEvent& event) override;

private:
    Controls::IParamControl& control;
};

// An action button that pops up the positions of a parameter; TButton gives the look (images or
// none). The action is held first among the bases, so that it is made before the button built on
// it and goes after it.
template <class TButton>
class TParamDropDownList : private Core::TRefHolder<CDropDownListButtonAction, 0>, public TButton
{
    typedef Core::TRefHolder<CDropDownListButtonAction, 0> ActionHolder;
    using ActionHolder::held;

public:
    explicit TParamDropDownList(TICaptureObject<float, Objects::IConstParamInfo>& param)
        : ActionHolder(nullptr, param),
          TButton(held),
          menuControl(&this->userControl, &this->userControl, held.GetControl())
    {
        held.SetWidget(this);
    }

    GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &menuControl; }
    GUI::IMouseTarget* GetOwnMouseTarget() override { return &menuControl; }

    CDropDownListButtonAction& GetDropDownAction() { return held; }
    Controls::CParamControl& GetControl() { return held.GetControl(); }

private:
    CSkinParamDropDownUserControl menuControl;
};

typedef TParamDropDownList<CGUIImageActionButton> CGUIImageParamDropDownList;
typedef TParamDropDownList<CGUIInvisibleActionButton> CGUIInvisibleParamDropDownList;

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
