#include "Quarn/Controls/FineEditEntry.h"

#include "Quarn/Controls/FineEditDialogs.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

namespace {

// The parameter's own fine-edit panel, placed at the point on screen.
GUI::IWindow* OpenParamPanel(Controls::IParamControl& control, GUI::ILightWidget& widget,
                             const Core::C2DPoint& screenPoint)
{
    std::unique_ptr<CGUISysParamFineEditDialog> dialog;
    OpenParamFineEditDialog(dialog, control, widget, screenPoint - GUI::GetLightWidgetScreenPosition(&widget));
    return dialog.release();
}

// Installed and read on the GUI thread only.
FineEditDialogOpener installedOpener = &OpenParamPanel;

}  // namespace

FineEditDialogOpener SetFineEditDialogOpener(FineEditDialogOpener opener)
{
    const FineEditDialogOpener before = installedOpener;
    installedOpener = opener;
    return before;
}

void CFineEditDialogSlot::Open(Controls::IParamControl& control, GUI::ILightWidget& widget,
                               const Core::C2DPoint& screenPoint)
{
    dialog.reset();
    if (installedOpener != nullptr)
        dialog.reset(installedOpener(control, widget, screenPoint));
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
