#include "Quarn/Controls/FineEditEntry.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

namespace {
// Installed and read on the GUI thread only.
FineEditDialogOpener installedOpener = nullptr;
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
