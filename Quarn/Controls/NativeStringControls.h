#pragma once

#include "Quarn/Core/RefHolder.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/StringControl.h"
#include "Quarn/GUI/OSX/TextEditBoxBase.h"
#include "Quarn/GUI/OSX/Tooltip.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

typedef TICaptureObject<const char*, Objects::IConstStringInfo> IEditedString;
typedef TIConstCaptureObject<const char*, Objects::IConstStringInfo> IViewedString;

// A native text field on a string; by default the string follows every keystroke.
class CGUISysStringEditBox : private Core::TRefHolder<Controls::CStringControl, 0>,
                             public GUI::Widgets::CTextEditBoxBase
{
public:
    // The string is not owned; the control's Connect moves the box to another one.
    explicit CGUISysStringEditBox(IEditedString& string);
    ~CGUISysStringEditBox() override;

    Controls::CStringControl& GetStringControl() { return held; }
};

// A native tooltip showing a string's text at the moment it shows.
class CGUISysStringTooltip : private Core::TRefHolder<Controls::CStringViewer, 0>,
                             public GUI::Widgets::CTooltipBase
{
public:
    CGUISysStringTooltip(IViewedString& string, bool balloon);
    ~CGUISysStringTooltip() override;

    Controls::CStringViewer& GetViewer() { return held; }
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
