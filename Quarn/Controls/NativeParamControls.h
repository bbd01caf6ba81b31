#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/RefHolder.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/DataModel/ParamTextViewer.h"
#include "Quarn/GUI/OSX/Button.h"
#include "Quarn/GUI/OSX/DropDownListWidgetBase.h"
#include "Quarn/GUI/OSX/TextEditBoxBase.h"
#include "Quarn/GUI/OSX/Tooltip.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

typedef TICaptureObject<float, Objects::IConstParamInfo> IEditedParam;
typedef TIConstCaptureObject<float, Objects::IConstParamInfo> IViewedParam;

// A native check box on a parameter: checked above one half; a click is one capture that sets
// the position to 1 or 0.
class CGUISysParamCheckBox : public GUI::Widgets::CCheckBoxBase
{
public:
    // The parameter is not owned; the control's Connect moves the box to another one.
    explicit CGUISysParamCheckBox(IEditedParam& param);
    ~CGUISysParamCheckBox() override;

    void Invalidate() override;
    GUI::IButtonEventsHandler* GetEventsHandler() override { return &eventsHandler; }
    Controls::CParamControl& GetControl() { return control; }

    class CGUISysParamCheckBoxEventsHandler : public GUI::IButtonEventsHandler
    {
    public:
        explicit CGUISysParamCheckBoxEventsHandler(CGUISysParamCheckBox& box) : box(box) {}
        void OnClick() override;

    private:
        CGUISysParamCheckBox& box;
    };

private:
    Controls::CParamControl control;
    Core::TCommand<CGUISysParamCheckBox> refreshCommand;
    CGUISysParamCheckBoxEventsHandler eventsHandler;
};

// A native drop-down list on a parameter: one item per position, in position order.
class CGUISysParamDropDownList : public GUI::Widgets::CDropDownListWidgetBase
{
public:
    explicit CGUISysParamDropDownList(IEditedParam& param);
    ~CGUISysParamDropDownList() override;

    void Invalidate() override;
    IDropDownListEventsHandler* GetEventsHandler() override { return &eventsHandler; }
    Controls::CParamControl& GetControl() { return control; }

    class CGUISysParamDropDownListEventsHandler : public IDropDownListEventsHandler
    {
    public:
        explicit CGUISysParamDropDownListEventsHandler(CGUISysParamDropDownList& list) : list(list) {}
        void OnBeginChange() override;
        void OnSelectionChanged(int index) override;
        void OnEndChange(int index) override;

    private:
        CGUISysParamDropDownList& list;
    };

private:
    Controls::CParamControl control;
    CGUISysParamDropDownListEventsHandler eventsHandler;
    Core::TCommand<CGUISysParamDropDownList> refreshCommand;
};

// A native text field on a parameter: the typed number is applied when editing ends (or on
// every keystroke when asked), clamped to the range; text without a number changes nothing.
class CGUISysParamTextEditBox : private Core::TRefHolder<Controls::CParamTextControl, 0>,
                                public GUI::Widgets::CTextEditBoxBase
{
public:
    explicit CGUISysParamTextEditBox(IEditedParam& param);
    ~CGUISysParamTextEditBox() override;

    Controls::CParamTextControl& GetParamTextControl() { return held; }
};

// A native tooltip showing the parameter's text at the moment it shows.
class CGUISysParamTooltip : private Core::TRefHolder<Controls::CParamTextViewer, 0>,
                            public GUI::Widgets::CTooltipBase
{
public:
    // The style flag is kept for platforms with several tooltip looks.
    CGUISysParamTooltip(IViewedParam& param, bool balloon);
    ~CGUISysParamTooltip() override;

    Controls::CParamTextViewer& GetViewer() { return held; }
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
