/*
 * Builds the automation page as a three-column table: a title row, an "All Parameters " row and
 * one row for each parameter. The All row's box sits on a link, and each row's enable wrapper is
 * added to that link as a target, so one box can drive them all. The built boxes are kept for the
 * getters, and TearDownOwn forgets them again.
 */
#include "Quarn/Audio/PluginGUI/AutomationSettingsPane.h"

#include <algorithm>

#include "Quarn/Layout/TableLayoutCell.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

using DataModel::Objects::eParamTypeBoolean;

CAutomationSettingsPane::CAutomationSettingsPane(const IConstSettingsParams* params, IAutomationSettings* settings,
                                                 CDefaultFlag* useGlobal)
    : CSettingsPaneBase(useGlobal, 15), params(params), settings(settings), allEnable(nullptr)
{}

CAutomationSettingsPane::~CAutomationSettingsPane()
{
    // Runs the pane's own teardown here too, so the kept pointers are dropped along with the pane.
    TearDownOwn();
}

void CAutomationSettingsPane::TearDownOwn()
{
    // Once the page is torn down, the getters report no boxes instead of pointers to widgets from
    // the old page.
    allEnable = nullptr;
    enableBoxes.clear();
}

void CAutomationSettingsPane::Build(Layout::CGroupLayoutCell& main)
{
    // With either list missing, nothing is built, not even the "Use global setting" row, and the
    // getters stay empty.
    if (settings == nullptr || params == nullptr)
        return;
    AddUseGlobalRow(main, "Use global setting", Options(0, 1));

    CSettingsFonts fonts;
    auto* table = new Layout::CTableLayoutCell(0, 0, 0, 0, 10, 5);
    main.AddChild(table, Layout::CLayoutOptions(), true);
    const std::pair<float, int> plainRow(-1.0f, -1);
    const Layout::CLayoutOptions top = Options(1, 0);
    const auto empty = [] { return NewGroup(0, 0, 0, Layout::eLayoutColumn); };

    table->AddRow(plainRow);
    table->AddCell(Cell(*NewLabel("Parameter Name", &fonts.bold)), top, true);
    // The empty group fills the middle column, so each row keeps three cells: name, gap, box.
    table->AddCell(empty(), top, true);
    Layout::CGroupLayoutCell* enableTitle = empty();
    enableTitle->AddChild(Cell(*NewLabel("Enable", &fonts.bold)), Layout::CLayoutOptions(), true);
    enableTitle->AddChild(Cell(*NewLabel("Automation", &fonts.bold)), Layout::CLayoutOptions(), true);
    table->AddCell(enableTitle, top, true);

    table->AddRow(plainRow);
    table->AddRow(plainRow);
    table->AddCell(Cell(*NewLabel("All Parameters ", &fonts.boldItalic)), Options(0, 1), true);
    Layout::CGroupLayoutCell* spacer = empty();
    spacer->SetAutoHeight(false);
    spacer->SetFixedSize(Core::C2DSize(0, 15));
    table->AddCell(spacer, Layout::CLayoutOptions(), true);
    // A boolean param from 0 to 1 that starts at 0, so the All box opens unchecked whatever the
    // settings hold.
    DataModel::Objects::CCaptureParam* all = NewParam(eParamTypeBoolean, 0.0f, 1.0f, 0.0f);
    allEnable = NewCheckBox(*all);
    LinkEnableToUseGlobal(*allEnable);
    table->AddCell(Cell(*allEnable), Layout::CLayoutOptions(), true);
    DataModel::Objects::CMultipleCaptureParamLink* allLink = NewLink();
    allLink->AddSource(all);
    allLink->triggerOnModification = true;
    allLink->SetEnabled(true);
    table->AddRow(std::pair<float, int>(-1.0f, 5));

    // Rows only for indices both lists have: 8 settings and 6 params give 6 rows.
    const int count = std::min(settings->GetCount(), params->GetCount());
    for (int i = 0; i < count; ++i)
    {
        table->AddRow(plainRow);
        const char* name = params->Get(i).GetInfo().GetName();
        // A parameter without a name gets an empty label, keeping its row's three cells.
        table->AddCell(Cell(*NewLabel(name != nullptr ? name : "", &fonts.regular)), Options(0, 1), true);
        table->AddCell(empty(), Layout::CLayoutOptions(), true);
        CEnableWrapper* enabled = NewEnableWrapper(settings->Get(i));
        allLink->AddTarget(enabled);
        DataModel::GUIWidgets::CGUISysParamCheckBox* box = NewCheckBox(*enabled);
        LinkEnableToUseGlobal(*box);
        table->AddCell(Cell(*box), Layout::CLayoutOptions(), true);
        enableBoxes.push_back(box);
    }
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
