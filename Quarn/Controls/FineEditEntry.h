#pragma once

#include <memory>

#include "Quarn/Core/2DGeometry.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/GUI/Window.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// Makes, places and shows the fine-edit dialog of a parameter control for a widget, at a point
// in screen coordinates; the caller owns the dialog and deletes it to let it go. The parameter's
// fine-edit panel is installed from the start; tests put their own in its place.
typedef GUI::IWindow* (*FineEditDialogOpener)(Controls::IParamControl& control, GUI::ILightWidget& widget,
                                               const Core::C2DPoint& screenPoint);
// Returns the opener installed before; null uninstalls.
FineEditDialogOpener SetFineEditDialogOpener(FineEditDialogOpener opener);

// The one fine-edit dialog a control keeps: opening another deletes the one before, and the
// dialog goes with the slot. Closing a dialog does not delete it.
class CFineEditDialogSlot
{
public:
    CFineEditDialogSlot() {}
    CFineEditDialogSlot(const CFineEditDialogSlot&) = delete;
    CFineEditDialogSlot& operator=(const CFineEditDialogSlot&) = delete;

    void Open(Controls::IParamControl& control, GUI::ILightWidget& widget, const Core::C2DPoint& screenPoint);
    GUI::IWindow* Get() const { return dialog.get(); }

private:
    std::unique_ptr<GUI::IWindow> dialog;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
