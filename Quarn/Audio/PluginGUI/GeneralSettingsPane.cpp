/*
 * Builds the General page and handles its Browse button. The constructor binds the path field to
 * the skin path object and hooks OnBrowse to the button's click event, which the destructor
 * unhooks. Build lays out the use-global row and the path row, then, only when a refresh rate was
 * given, a number box bound to the rate through a wrapper; TearDownOwn drops the pointer to that
 * box.
 */
#include "Quarn/Audio/PluginGUI/GeneralSettingsPane.h"

#include "Quarn/Core/FilePath.h"
#include "Quarn/GUI/OSX/FileDialog.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

namespace {

typedef DataModel::TCaptureValueWrapper<CRefreshRate, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, double, double>
    CRateWrapper;

}  // namespace

CGeneralSettingsPane::CGeneralSettingsPane(DataModel::CCaptureText* skinPath, CDefaultFlag* useGlobalSkin,
                                           CRefreshRate* refreshRate)
    : CSettingsPaneBase(useGlobalSkin, 5),
      skinPath(skinPath),
      refreshRate(refreshRate),
      pathField(skinPath),
      browseListener(this, &CGeneralSettingsPane::OnBrowse),
      refreshField(nullptr)
{
    // The path is the user's as they type it: Ok may come before the field ends its edit.
    pathField.SetUpdateWhileTyping(true);
    browseButton.GetClickedEvent().AddListener(&browseListener);
}

CGeneralSettingsPane::~CGeneralSettingsPane()
{
    // Undoes the hook made in the constructor; browseListener is a member and goes with the pane.
    browseButton.GetClickedEvent().RemoveListener(&browseListener);
}

void CGeneralSettingsPane::Build(Layout::CGroupLayoutCell& main)
{
    const Layout::CLayoutOptions leftCentred = Options(0, 1);
    AddUseGlobalRow(main, "Use global skin", leftCentred);
    main.AddChild(NewGroup(0, 0, 0, Layout::eLayoutColumn), Layout::CLayoutOptions(), true);
    main.AddChild(Cell(*NewLabel("Skin file path:", nullptr)), leftCentred, true);

    Layout::CGroupLayoutCell* pathRow = NewGroup(0, 0, 10, Layout::eLayoutRow);
    pathField.Create(&content);
    pathField.SetSize(Core::C2DSize(450, 20));
    pathField.Invalidate();
    LinkEnableToUseGlobal(pathField);
    pathRow->AddChild(Cell(pathField), Layout::CLayoutOptions(), true);
    browseButton.Create(&content);
    browseButton.SetTitle("Browse...");
    browseButton.Invalidate();
    LinkEnableToUseGlobal(browseButton);
    pathRow->AddChild(Cell(browseButton), Layout::CLayoutOptions(), true);
    main.AddChild(pathRow, leftCentred, true);

    // In the preset settings no rate is passed: the page ends after the path row and refreshField
    // stays null.
    if (refreshRate == nullptr)
        return;
    // The two lambdas make the rate's GetValue and SetValue the get and set of a parameter the
    // number box can edit.
    auto* rate = KeepObject(new CRateWrapper(
        refreshRate, [](CRefreshRate& r) { return r.GetValue(); }, [](CRefreshRate& r, double v) { r.SetValue(v); }));
    // Range 1 to 500 Hz with 20 as default, in the min, max, default order the MIDI page also
    // passes to Describe.
    Describe(rate->GetInfoObject(), DataModel::Objects::eParamTypeFloat, 1.0f, 500.0f, 20.0f);
    Layout::CGroupLayoutCell* rateRow = NewGroup(0, 0, 5, Layout::eLayoutRow);
    rateRow->AddChild(Cell(*NewLabel("Output data refresh rate:", nullptr)), Layout::CLayoutOptions(), true);
    refreshField = NewNumberBox(*rate, Core::C2DSize(35, 20));
    rateRow->AddChild(Cell(*refreshField), Layout::CLayoutOptions(), true);
    rateRow->AddChild(Cell(*NewLabel("Hz", nullptr)), Layout::CLayoutOptions(), true);
    main.AddChild(rateRow, leftCentred, true);
}

void CGeneralSettingsPane::TearDownOwn()
{
    refreshField = nullptr;
}

void CGeneralSettingsPane::OnBrowse()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.AddFileType("Skin Files (*.xml)", "xml");
    // The dialog starts at the current path only when a file exists there, so a stale or
    // half-typed path is not passed on.
    const char* current = skinPath != nullptr ? skinPath->GetValue() : nullptr;
    if (current != nullptr && Core::CFilePath::FileExists(current))
        dialog.SetInitialPath(current);
    char* chosen = nullptr;
    // Only a confirmed dialog that returned a path changes the skin path.
    if (dialog.Show(this, &chosen) && chosen != nullptr && skinPath != nullptr)
        skinPath->SetValue(chosen);
    // Runs on every way out, cancel included; chosen is still null then, and delete[] of null does
    // nothing.
    delete[] chosen;
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
