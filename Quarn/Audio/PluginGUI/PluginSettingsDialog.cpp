/*
 * Builds and runs the settings window and records how it was closed. The constructor sets up the
 * four pages from the objects passed in; OnCreated, while the working cursor shows, adds to the
 * tab widget the pages that have mappings to show, places Ok and Cancel, and sizes the window to
 * its content. Ok and Cancel both go through Close, which stores the result read by ShowModal and
 * destroys the window, and OnDestroying empties the tab widget. Serialize and DeSerialize carry
 * only the selected tab.
 */
#include "Quarn/Audio/PluginGUI/PluginSettingsDialog.h"

#include <memory>

#include "Platform/ObjC/Object.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/ResourcesManager.h"
#include "Quarn/GUI/WidgetLayoutCell.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

namespace {

// The system cursor that skins call "working".
const int kWorkingCursor = 11;

// Building the pages takes a moment: the user sees the "working" cursor meanwhile and gets the
// previous one back when they are built, whichever way the building ends.
class CWorkingCursor
{
public:
    // The previous cursor is taken before the working one is set, so the destructor can put it
    // back.
    CWorkingCursor()
        : previous(GUI::OSXGUIUtils::GetCurrentCursor()),
          working(GUI::CResourcesManager::Instance().CreateCursor(kWorkingCursor))
    {
        // If the resources give no working cursor, the cursor stays as it was.
        if (working)
            GUI::OSXGUIUtils::SetCursor(working->GetNativeCursor());
    }
    ~CWorkingCursor()
    {
        if (previous != nullptr)
            GUI::OSXGUIUtils::SetCursor(previous);
    }
    CWorkingCursor(const CWorkingCursor&) = delete;
    CWorkingCursor& operator=(const CWorkingCursor&) = delete;

private:
    void* previous;
    std::unique_ptr<GUI::ICursor> working;
};

}  // namespace

// The tab widget is 15 pixels wider and 30 taller than a page, leaving that much around each page.
const Core::C2DSize CPluginSettingsDialog::kPageSize(665, 510);
const Core::C2DSize CPluginSettingsDialog::kTabWidgetSize(680, 540);

CPluginSettingsDialog::CPluginSettingsDialog(const IConstMIDICCMessage* lastMessage, DataModel::CCaptureText* skinPath,
                                             const IConstSettingsParams* inputParams, IMIDICCSettings* inputMappings,
                                             const IConstSettingsParams* outputParams, IMIDICCSettings* outputMappings,
                                             IAutomationSettings* automation, CRefreshRate* refreshRate,
                                             CDefaultFlag* useGlobalSkin, CDefaultFlag* useGlobalInput,
                                             CDefaultFlag* useGlobalOutput, CDefaultFlag* useGlobalAutomation)
    : CWidgetEventsTarget(CWindow::GetEventsTarget()),
      okListener(this, &CPluginSettingsDialog::OnOk),
      cancelListener(this, &CPluginSettingsDialog::OnCancel),
      listening(false),
      generalPane(skinPath, useGlobalSkin, refreshRate),
      inputPane(lastMessage, inputParams, inputMappings, useGlobalInput),
      outputPane(lastMessage, outputParams, outputMappings, useGlobalOutput),
      automationPane(outputParams, automation, useGlobalAutomation),
      result(false)
{
    // Must come before the window is created, since the output page reads the flag when it builds.
    outputPane.SetOutputPage(true);
    SetCloseOnEscape(true);
}

CPluginSettingsDialog::~CPluginSettingsDialog()
{
    // The listeners added in OnCreated are members; the click events must not keep them once the
    // dialog goes.
    okButton.GetClickedEvent().RemoveListener(&okListener);
    cancelButton.GetClickedEvent().RemoveListener(&cancelListener);
    // The pages go before the window: its closing must not reach them half destroyed.
    Destroy();
}

bool CPluginSettingsDialog::ShowModal()
{
    // Without a native window nothing runs, and the result as last stored, false for a new dialog,
    // is returned.
    if (GetNativeHandle() != nullptr)
        RunModal();
    return result;
}

bool CPluginSettingsDialog::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Both writes run even if the first fails, since each result is kept before they are combined.
    const bool version = stream.WriteInt("v", 0);
    const bool tab = stream.WriteInt("tab", tabWidget.GetSelectedTab());
    return version && tab;
}

bool CPluginSettingsDialog::DeSerialize(const Serialization::IReadDataStream& stream)
{
    int version = 0;
    int tab = 0;
    // Both keys are read before either is checked; a missing one answers false and leaves the tab
    // as it was.
    const bool hasVersion = stream.ReadInt("v", version);
    const bool hasTab = stream.ReadInt("tab", tab);
    if (!hasVersion || !hasTab)
        return false;
    // A page that is not there this time (or a damaged number) selects nothing.
    tabWidget.SelectTab(tab);
    return true;
}

void CPluginSettingsDialog::AddPage(GUI::Widgets::CScrollablePane& page, const char* label)
{
    page.SetSize(kPageSize);
    tabWidget.AddTab(page, label);
}

bool CPluginSettingsDialog::OnCreated(GUI::IWindowCreateEvent& event)
{
    // Lives to the end of OnCreated, so every return, the early false included, restores the
    // cursor.
    const CWorkingCursor cursor;
    CWidgetEventsTarget::OnCreated(event);
    GUI::IWidget* content = GetContent();
    if (content == nullptr)
        return false;
    GUI::CWidgetLayoutCell contentCell(content, 4, 4, 4, Layout::eLayoutColumn);
    contentCell.SetAutoWidth(true);
    contentCell.SetAutoHeight(true);

    tabWidget.Create(content);
    tabWidget.SetSize(kTabWidgetSize);
    AddPage(generalPane, "General");
    // Pages are added only for mapping lists with entries: with no input mappings the output page
    // becomes tab 1, so a stored tab index may select another page.
    if (inputPane.GetMappings() != nullptr && inputPane.GetMappings()->GetCount() > 0)
        AddPage(inputPane, "MIDI Input");
    // The automation page needs output mappings as well and comes and goes with the output page.
    if (outputPane.GetMappings() != nullptr && outputPane.GetMappings()->GetCount() > 0)
    {
        AddPage(outputPane, "MIDI Output");
        AddPage(automationPane, "Automation Output");
    }
    tabWidget.SetSize(kTabWidgetSize);
    contentCell.AddChild(new GUI::CWidgetLayoutCell(&tabWidget, 0, 0, 0, Layout::eLayoutColumn),
                         Layout::CLayoutOptions(), true);

    okButton.Create(content);
    okButton.SetTitle("Ok");
    cancelButton.Create(content);
    cancelButton.SetTitle("Cancel");
    auto* buttons = new Layout::CGroupLayoutCell(0, 0, 2, 2, 5, Layout::eLayoutRow);
    buttons->AddChild(new GUI::CWidgetLayoutCell(&okButton, 0, 0, 0, Layout::eLayoutColumn), Layout::CLayoutOptions(),
                      true);
    buttons->AddChild(new GUI::CWidgetLayoutCell(&cancelButton, 0, 0, 0, Layout::eLayoutColumn),
                      Layout::CLayoutOptions(), true);
    Layout::CLayoutOptions right;
    right.SetHAlign(2);
    right.SetVAlign(1);
    contentCell.AddChild(buttons, right, true);
    contentCell.Update();
    // The window takes the size its content needs.
    SetSize(content->GetSize());

    // listening keeps the listeners from being added twice if the window is created again.
    if (!listening)
    {
        listening = true;
        okButton.GetClickedEvent().AddListener(&okListener);
        cancelButton.GetClickedEvent().AddListener(&cancelListener);
    }
    return true;
}

void CPluginSettingsDialog::OnDestroying(GUI::IEvent&)
{
    tabWidget.RemoveAllTabs();
}

void CPluginSettingsDialog::Close(bool ok)
{
    // Stored before Destroy, so ShowModal answers it once the modal run ends.
    result = ok;
    // Closed from the button's own action: the native window outlives the click.
    if (id native = static_cast<id>(GetNativeHandle()))
        objc_autorelease(objc_retain(native));
    Destroy();
}

void CPluginSettingsDialog::OnOk()
{
    Close(true);
}

void CPluginSettingsDialog::OnCancel()
{
    Close(false);
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
