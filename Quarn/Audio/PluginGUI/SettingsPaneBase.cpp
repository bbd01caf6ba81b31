/*
 * Builds the content of a page of the settings dialog each time its native view is created, and
 * tears it down when the view is destroyed or created again. Build fills a column laid out with 15
 * pixels of horizontal and 5 of vertical margin. Helpers create parameters, wrappers, links,
 * controls and labels that the page keeps in lists until TearDown releases them in a fixed order.
 * When a use-global flag is given, its check box drives a reversed link that disables every
 * control registered through LinkEnableToUseGlobal while the flag is set. CSettingsFonts gives the
 * pages their three text styles.
 */
#include "Quarn/Audio/PluginGUI/SettingsPaneBase.h"

#include "Quarn/GUI/GraphicsLightWidget.h"
#include "Quarn/GUI/LightWidgetLayoutCell.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/WidgetLayoutCell.h"
#include "Quarn/Graphics/ColorDrawer.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CMultipleCaptureParamLink;
using DataModel::Objects::CParamInfo;

namespace {

GUI::ILightWidget* NewBackground()
{
    // The background takes no clicks: they go to the page's labels and controls or nowhere.
    auto* drawer = new Graphics::CColorDrawer(GUI::OSXGUIUtils::GetSystemColor(2), false);
    return new GUI::LightWidgets::CGraphicsLightWidget(drawer, true);
}

}  // namespace

// bold and boldItalic are built from regular before its height is set, so each is copied again
// afterwards. That gives bold the 14-pixel height, and boldItalic copies bold so it is both 700
// weight and italic.
CSettingsFonts::CSettingsFonts()
    : regular(*Graphics::CFont::GetDefaultFontDescription()), bold(regular), boldItalic(regular)
{
    regular.SetHeight(14);
    bold.CopyFrom(static_cast<const Graphics::IFont&>(regular));
    bold.SetWeight(700);
    boldItalic.CopyFrom(static_cast<const Graphics::IFont&>(bold));
    boldItalic.SetItalic(true);
}

// useGlobal may be null. useGlobalBox stays null until OnCreated builds a use-global row.
CSettingsPaneBase::CSettingsPaneBase(CDefaultFlag* useGlobal, int mainSpacing)
    : CWidgetEventsTarget(CWidget::GetWidgetEventsTarget()),
      content(NewBackground(), true),
      useGlobal(useGlobal),
      mainSpacing(mainSpacing),
      useGlobalBox(nullptr)
{
    SetHorizontalLineScroll(5);
    SetVerticalLineScroll(20);
}

CSettingsPaneBase::~CSettingsPaneBase()
{
    // The pane stops showing the content before TearDown empties it.
    SetContent(nullptr, false);
    TearDown();
}

// The range is set before the default and the kind, so the default is described within the given
// range.
void CSettingsPaneBase::Describe(CParamInfo& info, int type, float min, float max, float defaultValue)
{
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
    info.SetType(type);
}

bool CSettingsPaneBase::OnCreated(GUI::IWindowCreateEvent&)
{
    // A second creation starts from nothing, as the first one did.
    TearDown();
    // If the content cannot be created, the page stays empty; the event still reports true.
    if (!content.Create(this))
        return true;
    SetContent(&content, false);
    Layout::CGroupLayoutCell main(0, 0, 15, 5, mainSpacing, Layout::eLayoutColumn);
    // Reversed and refreshing at once: every control added follows the flag from the start.
    useGlobalLink.reset(new CMultipleCaptureParamLink());
    useGlobalLink->SetEnabled(true);
    useGlobalLink->SetReverse(true);
    Build(main);
    // Update computes the column's size, and the content takes it so the scrollers reach every
    // row.
    main.Update();
    content.SetSize(main.GetSize());
    SetHasVerticalScroller(true);
    SetHasHorizontalScroller(true);
    return true;
}

void CSettingsPaneBase::OnDestroying(GUI::IEvent&)
{
    TearDown();
}

// Order matters. The page's own items go first, then the links are disconnected while the
// parameters and wrappers they join still exist. Controls are freed before the root's light
// widgets are removed, and the objects the controls and links referred to are freed last.
void CSettingsPaneBase::TearDown()
{
    TearDownOwn();
    if (useGlobalLink)
        useGlobalLink->Disconnect();
    for (auto& link : links)
        link->Disconnect();
    links.clear();
    useGlobalLink.reset();
    useGlobalBox = nullptr;
    // Last built, first gone: a control or a wrapper may stand on one built before it.
    while (!controls.empty())
        controls.pop_back();
    if (GUI::ILightWidget* root = content.GetRootWidget())
        root->RemoveAllChildren();
    while (!objects.empty())
        objects.pop_back();
}

// Does nothing without a flag or before OnCreated made the link. The wrapper is kept with the
// page's objects.
void CSettingsPaneBase::LinkEnableToUseGlobal(Core::IEnable& widget)
{
    if (useGlobal == nullptr || !useGlobalLink)
        return;
    useGlobalLink->AddTarget(NewEnableWrapper(widget));
}

void CSettingsPaneBase::AddUseGlobalRow(Layout::CGroupLayoutCell& main, const char* text,
                                        const Layout::CLayoutOptions& options)
{
    if (useGlobal == nullptr)
        return;
    // The wrapper reads and writes the caller's CDefaultFlag directly, so ticking the box changes
    // the flag the dialog's caller later inspects.
    auto* flag = KeepObject(new CFlagWrapper(
        useGlobal, [](CDefaultFlag& f) { return f.GetValue(); }, [](CDefaultFlag& f, bool v) { f.SetValue(v); }));
    Describe(flag->GetInfoObject(), DataModel::Objects::eParamTypeBoolean, 0.0f, 1.0f, 0.0f);
    // As the link's source, the flag's value reaches every enable wrapper reversed: set flag,
    // disabled controls.
    useGlobalLink->AddSource(flag);
    Layout::CGroupLayoutCell* row = NewGroup(0, 0, 5, Layout::eLayoutRow);
    useGlobalBox = NewCheckBox(*flag);
    row->AddChild(Cell(*useGlobalBox), Layout::CLayoutOptions(), true);
    row->AddChild(Cell(*NewLabel(text, nullptr)), Layout::CLayoutOptions(), true);
    main.AddChild(row, options, true);
}

CMultipleCaptureParamLink* CSettingsPaneBase::NewLink()
{
    // The link is owned by the page and disconnected and freed in TearDown.
    links.emplace_back(new CMultipleCaptureParamLink());
    return links.back().get();
}

CCaptureParam* CSettingsPaneBase::NewParam(int type, float min, float max, float defaultValue)
{
    auto* param = KeepObject(new CCaptureParam());
    Describe(param->GetParamInfo(), type, min, max, defaultValue);
    // The value starts at the default, so a new field shows the default until something links it
    // to a setting.
    param->SetValue(defaultValue);
    return param;
}

CEnableWrapper* CSettingsPaneBase::NewEnableWrapper(Core::IEnable& target)
{
    auto* wrapper = KeepObject(new CEnableWrapper(
        &target, [](Core::IEnable& e) { return e.IsEnabled(); }, [](Core::IEnable& e, bool v) { e.SetEnabled(v); }));
    Describe(wrapper->GetInfoObject(), DataModel::Objects::eParamTypeBoolean, 0.0f, 1.0f, 0.0f);
    return wrapper;
}

CGUISysParamCheckBox* CSettingsPaneBase::NewCheckBox(DataModel::Objects::ICaptureParam& param)
{
    // Controls are kept before they are created in the content, so a failed creation is still
    // freed in TearDown.
    auto* box = KeepControl(new CGUISysParamCheckBox(param));
    box->Create(&content);
    box->Invalidate();
    return box;
}

CGUISysParamTextEditBox* CSettingsPaneBase::NewNumberBox(DataModel::Objects::ICaptureParam& param,
                                                         const Core::C2DSize& size)
{
    auto* box = KeepControl(new CGUISysParamTextEditBox(param));
    DataModel::Objects::CParamDataToText& format = box->GetParamTextControl().GetFormatter();
    format.SetContent("{value}");
    // The box shows only the rounded number: a value of 3.7 reads "4".
    format.SetValueFormat("%.0f");
    box->Create(&content);
    box->SetSize(size);
    box->Invalidate();
    return box;
}

GUI::LightWidgets::CTextLightWidget* CSettingsPaneBase::NewLabel(const char* text, const Graphics::IFont* font)
{
    // A null font keeps the drawer's own. The label belongs to the content's root widget, which
    // therefore must exist, and TearDown removes it with the root's other children.
    auto* label = new GUI::LightWidgets::CTextLightWidget(true);
    Graphics::CTextDrawer& drawer = label->GetTextDrawer();
    if (font != nullptr)
        drawer.SetFont(*font);
    drawer.SetAutoSizeBoth(true);
    label->GetText().SetValue(text);
    // Auto-sizing is on before the extent is measured, so the label's size fits its whole text.
    label->SetSize(drawer.GetTextExtent(0, nullptr));
    content.GetRootWidget()->AddChild(label, true);
    return label;
}

Layout::ILayoutCell* CSettingsPaneBase::Cell(GUI::IWidget& widget)
{
    // Wraps the widget with zero position and margins so the group's spacing alone separates
    // cells.
    return new GUI::CWidgetLayoutCell(&widget, 0, 0, 0, Layout::eLayoutColumn);
}

Layout::ILayoutCell* CSettingsPaneBase::Cell(GUI::ILightWidget& widget)
{
    return new GUI::CLightWidgetLayoutCell(&widget, 0, 0, 0, Layout::eLayoutColumn);
}

Layout::CGroupLayoutCell* CSettingsPaneBase::NewGroup(int hMargin, int vMargin, int spacing, int layoutType)
{
    return new Layout::CGroupLayoutCell(0, 0, hMargin, vMargin, spacing, layoutType);
}

Layout::CLayoutOptions CSettingsPaneBase::Options(int hAlign, int vAlign)
{
    Layout::CLayoutOptions options;
    options.SetHAlign(hAlign);
    options.SetVAlign(vAlign);
    return options;
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
