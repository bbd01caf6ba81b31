/*
 * Native text field and tooltip bound to a string. Each keeps its string control or viewer in a
 * reference-holder base, which is built first, and passes it to the native base.
 */
#include "Quarn/Controls/NativeStringControls.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CGUISysStringEditBox::CGUISysStringEditBox(IEditedString& string)
    : TRefHolder<Controls::CStringControl, 0>(string), CTextEditBoxBase(&held)
{
    SetUpdateWhileTyping(true);
}

CGUISysStringEditBox::~CGUISysStringEditBox() {}

CGUISysStringTooltip::CGUISysStringTooltip(IViewedString& string, bool)
    : TRefHolder<Controls::CStringViewer, 0>(string), CTooltipBase(held)
{}

CGUISysStringTooltip::~CGUISysStringTooltip() {}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
