// The element builders of the UI handler that belong to no widget family: layout cells, the
// attributes every widget element reads, bindings by id, images, fonts, cursors and text
// style, IMAGE and LOAD_FONT.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Quarn/GUI/BitmapLightWidget.h"
#include "Quarn/GUI/LightWidgetAdapter.h"
#include "Quarn/Layout/LayoutArithmetic.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinUIElementsHandler.h"

namespace Quarn {
namespace SkinEngine {

using Containers::CNamedAttributes;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::eParamTypeBoolean;
using DataModel::Objects::eParamTypeFloat;
using DataModel::Objects::eParamTypeInteger;

namespace {

typedef Containers::IConstNamedAttributes Attributes;

// A number followed by "%" as its last character, as a fraction.
bool ReadPercent(const char* text, float& ratio)
{
    if (text == nullptr)
        return false;
    // The '%' must end the text: "50%" gives 0.5, while "50%x" and "50" give false.
    const char* last = std::strrchr(text, '%');
    if (last == nullptr || last[1] != 0)
        return false;
    // The number before the '%' is parsed through a one-entry attribute list, so it reads the same
    // way any float attribute does.
    CNamedAttributes one;
    one.SetValue("v", std::string(text, last).c_str());
    ratio = CNamedAttributes::GetFloat(one, "v", 0.0f) * 0.01f;
    return true;
}

// Leading decimal digits, or false.
bool ReadDigits(const char* text, int& value)
{
    // Only the first character is checked, and the rest is parsed as any int attribute is. "-5"
    // and " 5" give false, so signed or padded positions fall back to 0 in ApplyLayoutOptions.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    CNamedAttributes one;
    one.SetValue("v", text);
    value = CNamedAttributes::GetInt(one, "v", 0);
    return true;
}

int HAlign(const Attributes& attributes, const char* name, int value)
{
    // Only "left" and "right" are recognised. Anything else, "center" included, returns value,
    // which the callers in this file pass as 1.
    if (CSkinUIElementsHandler::Is(attributes, name, "left"))
        return 0;
    if (CSkinUIElementsHandler::Is(attributes, name, "right"))
        return 2;
    return value;
}

int VAlign(const Attributes& attributes, const char* name, int value)
{
    if (CSkinUIElementsHandler::Is(attributes, name, "top"))
        return 0;
    if (CSkinUIElementsHandler::Is(attributes, name, "bottom"))
        return 2;
    return value;
}

int LayoutTypeOf(const Attributes& attributes)
{
    // Anything but "row" or "layer_stack", an absent attribute included, gives a column.
    if (CSkinUIElementsHandler::Is(attributes, "layout_type", "row"))
        return Layout::eLayoutRow;
    if (CSkinUIElementsHandler::Is(attributes, "layout_type", "layer_stack"))
        return Layout::eLayoutStack;
    return Layout::eLayoutColumn;
}

// Width and height: automatic unless given, then fixed at what was given.
void ApplyGroupSize(Layout::CBaseGroupLayoutCell& cell, const Attributes& attributes)
{
    // Example: width="100" with no height leaves the height automatic and the width fixed, and the
    // fixed size becomes (100, -1); the -1 is passed on for the automatic side.
    cell.SetAutoWidth(true);
    cell.SetAutoHeight(true);
    const int width = CNamedAttributes::GetInt(attributes, "width", -1);
    const int height = CNamedAttributes::GetInt(attributes, "height", -1);
    if (width != -1)
        cell.SetAutoWidth(false);
    if (height != -1)
        cell.SetAutoHeight(false);
    cell.SetFixedSize(Core::C2DSize(width, height));
}

template <class Obj, class T>
using TWritable = DataModel::TCaptureValueWrapper<Obj, DataModel::Objects::IConstParamInfo, CParamInfo, T, T,
                                                  Core::IEventProvider>;
template <class Obj, class T>
using TReadOnly =
    DataModel::TConstCaptureValueWrapper<Obj, DataModel::Objects::IConstParamInfo, CParamInfo, T, Core::IEventProvider>;

}  // namespace

std::string CSkinUIElementsHandler::ExposedName(const Attributes& attributes, const std::string& suffix)
{
    // Example: id "gain" with suffix "flex" gives "gain.flex". An element without an id gets an
    // empty name, which ExposeNamed treats as nothing to expose.
    const std::string id = Text(attributes, "id");
    return id.empty() ? std::string() : id + "." + suffix;
}

int CSkinUIElementsHandler::ReferenceFlags(const std::string& name)
{
    return modelFactory->GetReferenceRegistry()->GetParamFlags(name.c_str());
}

template <class MakeWrapper>
bool CSkinUIElementsHandler::Expose(const Attributes& attributes, const std::string& suffix, int type, float min,
                                    float max, float defaultValue, const char* texts, MakeWrapper make,
                                    const char* format)
{
    // Same as ExposeNamed, with the exposed name itself as the label.
    return ExposeNamed(attributes, suffix, nullptr, type, min, max, defaultValue, texts, make, format);
}

template <class MakeWrapper>
bool CSkinUIElementsHandler::ExposeNamed(const Attributes& attributes, const std::string& suffix, const char* label,
                                         int type, float min, float max, float defaultValue, const char* texts,
                                         MakeWrapper make, const char* format)
{
    const std::string name = ExposedName(attributes, suffix);
    // No id: the call succeeds and nothing is exposed.
    if (name.empty())
        return true;
    // make is handed on together with the info built from the type, range, default, texts and
    // format; a null label falls back to the exposed name.
    return ExposeWhereReferenced(
        *modelFactory->GetModel(), *modelFactory->GetReferenceRegistry(), name,
        MakeExposedInfo(type, label != nullptr ? label : name.c_str(), min, max, defaultValue, texts, format), make);
}

// ---- Layout -------------------------------------------------------------------------------

bool CSkinUIElementsHandler::BuildCell(const Attributes& attributes)
{
    return BuildGroup(attributes, LayoutTypeOf(attributes));
}

bool CSkinUIElementsHandler::BuildGroup(const Attributes& attributes, int layoutType)
{
    PushTextStyle(attributes);
    // margin is the default for both h_margin and v_margin: margin="4" with h_margin="8" gives 8
    // horizontally and 4 vertically.
    const int margin = CNamedAttributes::GetInt(attributes, "margin", 0);
    // Ours until its parent group has it.
    std::unique_ptr<Layout::CGroupLayoutCell> cell(new Layout::CGroupLayoutCell(
        CNamedAttributes::GetInt(attributes, "width", 0), CNamedAttributes::GetInt(attributes, "height", 0),
        CNamedAttributes::GetInt(attributes, "h_margin", margin), CNamedAttributes::GetInt(attributes, "v_margin", margin),
        CNamedAttributes::GetInt(attributes, "spacing", 0), layoutType));
    // Exposing and sizing come before AddLayoutCell, and both results are taken before they are
    // combined. A failed exposure therefore still leaves the cell in the layout; the element only
    // reports false.
    const bool exposed = ExposeGroupProperties(cell.get(), attributes);
    ApplyGroupSize(*cell, attributes);
    const bool added = AddLayoutCell(cell.release(), attributes);
    return exposed && added;
}

bool CSkinUIElementsHandler::BuildTable(const Attributes& attributes)
{
    PushTextStyle(attributes);
    const int margin = CNamedAttributes::GetInt(attributes, "margin", 0);
    const int spacing = CNamedAttributes::GetInt(attributes, "spacing", 0);
    int hSpacing = CNamedAttributes::GetInt(attributes, "h_spacing", -1);
    int vSpacing = CNamedAttributes::GetInt(attributes, "v_spacing", -1);
    // -1 means unset: spacing="4" with h_spacing="8" gives a horizontal spacing of 8 and a
    // vertical spacing of 4.
    if (hSpacing == -1)
        hSpacing = spacing;
    if (vSpacing == -1)
        vSpacing = spacing;
    // Ours until its parent group has it; its rows find it on the stack of tables.
    std::unique_ptr<Layout::CTableLayoutCell> table(new Layout::CTableLayoutCell(
        0, 0, CNamedAttributes::GetInt(attributes, "h_margin", margin),
        CNamedAttributes::GetInt(attributes, "v_margin", margin), hSpacing, vSpacing));
    ApplyCellAttributes(table.get(), attributes);
    ApplyGroupSize(*table, attributes);
    // Pushed before AddLayoutCell, so the TABLE_ROW elements inside find it with tables.back().
    tables.push_back(table.get());
    return AddLayoutCell(table.release(), attributes);
}

bool CSkinUIElementsHandler::BuildTableRow(const Attributes& attributes)
{
    PushTextStyle(attributes);
    // No table of this handler's own: the row goes to the table in the handler's state, where the
    // element stood. Registering the row with the skin UI then has it removed from that table at
    // teardown.
    const bool fromState = tables.empty();
    Layout::CTableLayoutCell* table = fromState ? state.tableCell : tables.back();
    if (table == nullptr)
    {
        Report(Core::IMessageLog::eError, "Cannot TABLE_ROW element outside a TABLE element.");
        return false;
    }
    // (-1, -1) leaves both ratio and pixels unset. height="30%" gives (0.3, -1), height="30" gives
    // (-1, 30), and any other text leaves the height unset.
    std::pair<float, int> options(-1.0f, -1);
    const char* height = attributes.GetValue("height");
    if (height != nullptr && *height != 0)
    {
        float ratio = 0;
        int pixels = 0;
        // The percent form is tried first, so "30%" is never read as 30 pixels.
        if (ReadPercent(height, ratio))
            options.first = ratio;
        else if (ReadDigits(height, pixels))
            options.second = pixels;
    }
    Layout::ITableLayoutRow* row = table->AddRow(options);
    if (fromState)
        skinUI->AddTableRow(row);
    return true;
}

bool CSkinUIElementsHandler::AddLayoutCell(Layout::ILayoutCell* cell, const Attributes& attributes)
{
    // The handler has pushed no layout yet, so the parent group is not one of its own cells, and
    // the skin UI's registry takes the cell. Cells nested in the handler's own cells are not
    // registered.
    const bool fromState = layouts.empty();
    Layout::IGroupLayoutCell* parent = CurrentGroup();
    bool ok = true;
    // With no parent group, the cell is only pushed, so later elements nest in it.
    if (parent != nullptr)
    {
        Layout::ILayoutOptions* options = parent->AddChild(cell, Layout::CLayoutOptions(), true);
        ok = ApplyLayoutOptions(options, attributes);
        if (fromState)
            skinUI->AddLayoutCell(cell);
    }
    layouts.push_back(cell);
    return ok;
}

bool CSkinUIElementsHandler::ApplyLayoutOptions(Layout::ILayoutOptions* options, const Attributes& attributes)
{
    // A parent that gave no options leaves nothing to set, and that counts as success.
    if (options == nullptr)
        return true;
    // 0 and 2 are the outer entries of the "left;center;right" texts exposed below. Other values
    // leave the option as it was.
    if (Is(attributes, "h_align", "left"))
        options->SetHAlign(0);
    else if (Is(attributes, "h_align", "right"))
        options->SetHAlign(2);
    if (Is(attributes, "v_align", "top"))
        options->SetVAlign(0);
    else if (Is(attributes, "v_align", "bottom"))
        options->SetVAlign(2);
    // A position that does not start with a digit is set to 0, not skipped.
    int position = 0;
    if (Has(attributes, "h_position"))
        options->SetHPosition(ReadDigits(attributes.GetValue("h_position"), position) ? position : 0);
    if (Has(attributes, "v_position"))
        options->SetVPosition(ReadDigits(attributes.GetValue("v_position"), position) ? position : 0);
    float ratio = 0;
    // Only percent sizes are set here; pixel sizes belong to the cell itself.
    if (ReadPercent(attributes.GetValue("width"), ratio))
        options->SetWidthRatio(ratio);
    if (ReadPercent(attributes.GetValue("height"), ratio))
        options->SetHeightRatio(ratio);
    // flex is always set, to 0 when it is absent.
    options->SetFlex(CNamedAttributes::GetFloat(attributes, "flex", 0.0f));

    typedef TWritable<Layout::ILayoutOptions, int> IntWrapper;
    typedef TWritable<Layout::ILayoutOptions, float> FloatWrapper;
    // Each wrapper reads and writes the options through its lambdas and signals with the options'
    // changed event. The chain stops at the first exposure that fails.
    Core::IEventProvider* changed = &options->GetChangedEvent();
    return ExposeNamed(attributes, "h_align", "H Align", eParamTypeInteger, 0, 2, float(options->GetHAlign()),
                       "left;center;right",
                       [&] {
                           return new IntWrapper(
                               options, [](Layout::ILayoutOptions& o) { return o.GetHAlign(); },
                               [](Layout::ILayoutOptions& o, int v) { o.SetHAlign(v); }, nullptr, nullptr, changed);
                       }) &&
           ExposeNamed(attributes, "v_align", "V Align", eParamTypeInteger, 0, 2, float(options->GetVAlign()),
                       "top;center;bottom",
                       [&] {
                           return new IntWrapper(
                               options, [](Layout::ILayoutOptions& o) { return o.GetVAlign(); },
                               [](Layout::ILayoutOptions& o, int v) { o.SetVAlign(v); }, nullptr, nullptr, changed);
                       }) &&
           ExposeNamed(attributes, "flex", "Flex", eParamTypeFloat, 0, 100, options->GetFlex(), nullptr, [&] {
               return new FloatWrapper(
                   options, [](Layout::ILayoutOptions& o) { return o.GetFlex(); },
                   [](Layout::ILayoutOptions& o, float v) { o.SetFlex(v); }, nullptr, nullptr, changed);
           });
}

bool CSkinUIElementsHandler::ApplyCellAttributes(Layout::IGroupLayoutCell* cell, const Attributes& attributes)
{
    // The default of 1 is the middle entry of the exposed "left;center;right" and
    // "top;center;bottom" texts.
    cell->SetInternalAlign(
        std::make_pair(HAlign(attributes, "internal_h_align", 1), VAlign(attributes, "internal_v_align", 1)));
    // Only display="false" hides the cell.
    cell->SetDisplay(!Is(attributes, "display", "false"));

    typedef TWritable<Layout::IGroupLayoutCell, int> IntWrapper;
    typedef TWritable<Layout::IGroupLayoutCell, bool> BoolWrapper;
    typedef Layout::IGroupLayoutCell Cell;
    // The bounds come from the min_ and max_ attributes, -100 to 100 by default: min_h_margin="0"
    // allows 0 to 100.
    auto margin = [&](const char* suffix, const char* label, const char* minName, const char* maxName, int value,
                      int (Cell::*getter)(), void (Cell::*setter)(int)) {
        return ExposeNamed(attributes, suffix, label, eParamTypeInteger,
                           CNamedAttributes::GetFloat(attributes, minName, -100),
                           CNamedAttributes::GetFloat(attributes, maxName, 100), float(value), nullptr,
                           [&] { return new IntWrapper(cell, getter, setter); });
    };
    // The chain stops at the first failed exposure, and the properties after it are then not
    // exposed.
    return margin("h_margin", "H Margin", "min_h_margin", "max_h_margin", cell->GetHMargin(), &Cell::GetHMargin,
                  &Cell::SetHMargin) &&
           margin("v_margin", "V Margin", "min_v_margin", "max_v_margin", cell->GetVMargin(), &Cell::GetVMargin,
                  &Cell::SetVMargin) &&
           ExposeNamed(attributes, "internal_h_align", "Internal H-Align", eParamTypeInteger, 0, 2,
                       float(cell->GetInternalHAlign()), "left;center;right",
                       [&] { return new IntWrapper(cell, &Cell::GetInternalHAlign, &Cell::SetInternalHAlign); }) &&
           ExposeNamed(attributes, "internal_v_align", "Internal V-Align", eParamTypeInteger, 0, 2,
                       float(cell->GetInternalVAlign()), "top;center;bottom",
                       [&] { return new IntWrapper(cell, &Cell::GetInternalVAlign, &Cell::SetInternalVAlign); }) &&
           ExposeNamed(attributes, "display", "Display", eParamTypeBoolean, 0, 1, cell->GetDisplay() ? 1.0f : 0.0f,
                       "false;true", [&] { return new BoolWrapper(cell, &Cell::GetDisplay, &Cell::SetDisplay); });
}

bool CSkinUIElementsHandler::ExposeGroupProperties(Layout::CGroupLayoutCell* cell, const Attributes& attributes)
{
    // Group cells take the common cell attributes first; a failure there skips the layout type and
    // spacing.
    if (!ApplyCellAttributes(cell, attributes))
        return false;
    typedef TWritable<Layout::CGroupLayoutCell, int> IntWrapper;
    typedef Layout::CGroupLayoutCell Cell;
    return ExposeNamed(attributes, "layout_type", "Layout", eParamTypeInteger, 0, 2, float(cell->GetLayoutType()),
                       "horizontal;vertical;stack",
                       [&] { return new IntWrapper(cell, &Cell::GetLayoutType, &Cell::SetLayoutType); }) &&
           ExposeNamed(attributes, "spacing", "Spacing", eParamTypeInteger,
                       CNamedAttributes::GetFloat(attributes, "min_spacing", -100),
                       CNamedAttributes::GetFloat(attributes, "max_spacing", 100), float(cell->GetSpacing()), nullptr,
                       [&] { return new IntWrapper(cell, &Cell::GetSpacing, &Cell::SetSpacing); });
}

bool CSkinUIElementsHandler::AddWidgetAdapter(GUI::CLightWidgetAdapter* adapter, const Attributes& attributes,
                                              const Core::C2DSize& size, bool autoWidth, bool autoHeight,
                                              bool applyFixedSize)
{
    // A layout failure does not stop the widget: it is still queued and pushed as a parent, so the
    // element's children have somewhere to go, and only the result reports the failure.
    GUI::CWidgetLayoutCell* cell =
        CreateWidgetLayoutCell(adapter, attributes, size, autoWidth, autoHeight, applyFixedSize);
    if (cell != nullptr)
        cell->SetOriginWidget(CurrentLightParent());
    QueueOpenWidget(adapter);
    // The children of an adapter are created in its root widget.
    PushParent(adapter, adapter->GetRootWidget());
    return cell != nullptr;
}

bool CSkinUIElementsHandler::AddNativeWidget(GUI::CWidget* widget, const Attributes& attributes,
                                             const Core::C2DSize& size, bool autoWidth, bool autoHeight,
                                             bool applyFixedSize)
{
    // The skin has it before anything lays it out.
    if (adopted.native != widget)
        Adopt(widget);
    // Cleared, so a later widget is not taken for this one.
    adopted = CAdopted();
    GUI::CWidgetLayoutCell* cell = CreateWidgetLayoutCell(widget, attributes, size, autoWidth, autoHeight, applyFixedSize);
    if (cell != nullptr)
        cell->SetOriginWidget(CurrentLightParent());
    QueueOpenWidget(widget);
    PushParent(widget, nullptr);
    return cell != nullptr;
}

namespace {

// A cell that no group takes (a window's root) goes to the skin at once, so that nothing made
// after it can lose it; any other cell goes to its group.
template <class Cell>
Cell* TakeCell(std::unique_ptr<Cell>& made, bool root, ISkinUI& skinUI)
{
    // Registered before release, so the skin owns the root from the moment the unique_ptr lets go
    // of it.
    if (root)
        skinUI.AddLayoutCell(made.get());
    return made.release();
}

// The part shared by light and native widget cells: margins, layout type and size.
template <class Cell, class Widget>
std::unique_ptr<Cell> NewWidgetCell(Widget* widget, const Attributes& attributes, const Core::C2DSize& size,
                                    bool autoWidth, bool autoHeight, bool applyFixedSize)
{
    const int margin = CNamedAttributes::GetInt(attributes, "margin", 0);
    // As for groups, margin is the default for both margins.
    std::unique_ptr<Cell> cell(new Cell(widget, CNamedAttributes::GetInt(attributes, "h_margin", margin),
                                        CNamedAttributes::GetInt(attributes, "v_margin", margin),
                                        CNamedAttributes::GetInt(attributes, "spacing", 0), LayoutTypeOf(attributes)));
    cell->SetAutoWidth(autoWidth);
    cell->SetAutoHeight(autoHeight);
    // A fixed size is set only when at least one side is fixed and the caller asks for it:
    // autoWidth false with applyFixedSize true sets it, while two automatic sides leave it unset.
    if ((!autoWidth || !autoHeight) && applyFixedSize)
        cell->SetFixedSize(size);
    return cell;
}

}  // namespace

GUI::CLightWidgetLayoutCell* CSkinUIElementsHandler::CreateWidgetLayoutCell(GUI::ILightWidget* widget,
                                                                            const Attributes& attributes,
                                                                            const Core::C2DSize& size, bool autoWidth,
                                                                            bool autoHeight, bool applyFixedSize)
{
    std::unique_ptr<GUI::CLightWidgetLayoutCell> made = NewWidgetCell<GUI::CLightWidgetLayoutCell>(
        widget, attributes, size, autoWidth, autoHeight, applyFixedSize);
    // The exposure result is checked only after TakeCell and AddLayoutCell, so the cell is placed
    // in the layout even when an exposure fails; the caller then gets null.
    const bool exposed = ExposeGroupProperties(made.get(), attributes);
    GUI::CLightWidgetLayoutCell* cell = TakeCell(made, CurrentGroup() == nullptr, *skinUI);
    const bool added = AddLayoutCell(cell, attributes);
    if (!exposed || !added)
        return nullptr;
    typedef TWritable<GUI::CLightWidgetLayoutCell, bool> Wrapper;
    typedef GUI::CLightWidgetLayoutCell Cell;
    // Visibility is exposed last, once the cell has its place. A failure here also gives the
    // caller null.
    if (!Expose(attributes, "visible", eParamTypeBoolean, 0, 1, cell->GetDisplay() ? 1.0f : 0.0f, "Hide;Show",
                [&] { return new Wrapper(cell, &Cell::GetDisplay, &Cell::SetDisplay); }))
        return nullptr;
    return cell;
}

GUI::CWidgetLayoutCell* CSkinUIElementsHandler::CreateWidgetLayoutCell(GUI::IWidget* widget,
                                                                       const Attributes& attributes,
                                                                       const Core::C2DSize& size, bool autoWidth,
                                                                       bool autoHeight, bool applyFixedSize)
{
    // The same steps as the light-widget overload, for the cell of a native widget.
    std::unique_ptr<GUI::CWidgetLayoutCell> made =
        NewWidgetCell<GUI::CWidgetLayoutCell>(widget, attributes, size, autoWidth, autoHeight, applyFixedSize);
    const bool exposed = ExposeGroupProperties(made.get(), attributes);
    GUI::CWidgetLayoutCell* cell = TakeCell(made, CurrentGroup() == nullptr, *skinUI);
    const bool added = AddLayoutCell(cell, attributes);
    if (!exposed || !added)
        return nullptr;
    typedef TWritable<GUI::CWidgetLayoutCell, bool> Wrapper;
    typedef GUI::CWidgetLayoutCell Cell;
    if (!Expose(attributes, "visible", eParamTypeBoolean, 0, 1, cell->GetDisplay() ? 1.0f : 0.0f, "Hide;Show",
                [&] { return new Wrapper(cell, &Cell::GetDisplay, &Cell::SetDisplay); }))
        return nullptr;
    return cell;
}

// ---- Common attributes ---------------------------------------------------------------------

namespace {

// The exposures every widget publishes: mouse over, focus and opacity.
template <class Handler, class Widget>
bool ExposeWidgetProperties(Handler& expose, Widget* widget)
{
    // Mouse over is read-only: the model can watch it but not set it.
    typedef TReadOnly<GUI::IWidgetBase, bool> MouseOver;
    typedef TWritable<GUI::IWidgetBase, bool> Focus;
    typedef TWritable<GUI::IWidgetBase, float> Opacity;
    GUI::IWidgetBase* w = widget;
    // Each suffix starts with '.', which both callers strip with suffix + 1, so ".focus" on an
    // element with id "knob" is exposed as "knob.focus".
    return expose(".mouse_over", eParamTypeBoolean, 0.0f, 1.0f, 0.0f,
                  [w] {
                      return new MouseOver(w, &GUI::IWidgetBase::IsMouseOver, &w->GetMouseOverChangedEvent());
                  }) &&
           expose(".focus", eParamTypeBoolean, 0.0f, 1.0f, 0.0f,
                  [w] {
                      return new Focus(
                          w, &GUI::IWidgetBase::HasFocus, [](GUI::IWidgetBase& t, bool v) { t.SetFocus(v); }, nullptr,
                          nullptr, &w->GetFocusChangedEvent());
                  }) &&
           expose(".opacity", eParamTypeFloat, 0.0f, 1.0f, w->GetOpacity(), [w] {
               return new Opacity(
                   w, &GUI::IWidgetBase::GetOpacity, [](GUI::IWidgetBase& t, float v) { t.SetOpacity(v); }, nullptr,
                   nullptr, &w->GetOpacityChangedEvent());
           });
}

}  // namespace

bool CSkinUIElementsHandler::ApplyLightWidgetAttributes(GUI::ILightWidget* widget, const Attributes& attributes)
{
    // ReadCursor returns a new cursor or null; the unique_ptr deletes it when the if ends, after
    // SetCursor.
    if (std::unique_ptr<GUI::ICursor> cursor{ReadCursor(attributes)})
        widget->SetCursor(cursor.get());
    // Applied only when given: an absent attribute leaves the widget's own setting.
    if (Has(attributes, "visible"))
        widget->SetVisible(!Is(attributes, "visible", "false"));
    if (Has(attributes, "auto_focus"))
        widget->SetAutoFocus(!Is(attributes, "auto_focus", "false"));
    // A failed exposure of the enabled state stops here, before opacity and caching are applied.
    if (!modelFactory->ExposeEnabled(*widget, attributes, nullptr))
        return false;
    const char* opacity = attributes.GetValue("opacity");
    // An empty opacity text is ignored, just like an absent one.
    if (opacity != nullptr && *opacity != 0)
        widget->SetOpacity(ReadOpacity(opacity));
    // buffered, when present, decides alone; anti_flicker="true" turns caching on only when
    // buffered is absent.
    if (Is(attributes, "buffered", "true") || (!Has(attributes, "buffered") && Is(attributes, "anti_flicker", "true")))
        widget->SetCacheDrawing(true);
    // The generic make parameter lets one lambda adapt Expose to the three different wrapper
    // makers that ExposeWidgetProperties passes.
    auto expose = [&](const char* suffix, int type, float min, float max, float def, auto make) {
        return Expose(attributes, suffix + 1, type, min, max, def, nullptr, make);
    };
    return ExposeWidgetProperties(expose, widget);
}

bool CSkinUIElementsHandler::ApplyNativeWidgetAttributes(GUI::IWidget* widget, const Attributes& attributes)
{
    if (std::unique_ptr<GUI::ICursor> cursor{ReadCursor(attributes)})
        widget->SetCursor(cursor.get());
    if (Has(attributes, "visible"))
        widget->SetVisible(!Is(attributes, "visible", "false"));
    if (Has(attributes, "auto_focus"))
        widget->SetAutoFocus(!Is(attributes, "auto_focus", "false"));
    // The mode starts from offscreen_type: card gives 1, none gives 0, and anything else gives 2.
    // anti_flicker or buffered, present with any value but "true", then forces 0. Example:
    // offscreen_type="card" with buffered="false" ends at 0.
    if (Is(attributes, "offscreen_type", "card"))
        widget->SetDrawingMode(1);
    else if (Is(attributes, "offscreen_type", "none"))
        widget->SetDrawingMode(0);
    else
        widget->SetDrawingMode(2);
    if (Has(attributes, "anti_flicker") && !Is(attributes, "anti_flicker", "true"))
        widget->SetDrawingMode(0);
    if (Has(attributes, "buffered") && !Is(attributes, "buffered", "true"))
        widget->SetDrawingMode(0);
    // Only timer mode 2 defers widget display.
    if (skinUI->GetTimerMode() > 1)
        widget->SetDeferredDisplay(true);
    if (!modelFactory->ExposeEnabled(*widget, attributes, nullptr))
        return false;
    const char* opacity = attributes.GetValue("opacity");
    if (opacity != nullptr && *opacity != 0)
        widget->SetOpacity(ReadOpacity(opacity));
    // The same adapter as for light widgets, so both kinds publish the same three properties under
    // the same names.
    auto expose = [&](const char* suffix, int type, float min, float max, float def, auto make) {
        return Expose(attributes, suffix + 1, type, min, max, def, nullptr, make);
    };
    return ExposeWidgetProperties(expose, widget);
}

bool CSkinUIElementsHandler::SetUpParamControl(DataModel::Controls::CParamControl& control,
                                               const Attributes& attributes, const char* prefix)
{
    // A prefix lets one element configure several controls: prefix "x_" reads x_fine_ratio and
    // exposes x_value.
    const std::string p = prefix != nullptr ? prefix : "";
    const bool configured = ReadViewerConfigAttributes(control, attributes, prefix);
    // 10 when absent.
    control.SetFineFactor(CNamedAttributes::GetInt(attributes, (p + "fine_ratio").c_str(), 10));
    const bool exposed = ExposeControlValue(control, attributes, prefix);
    // From here on the skin UI's capture follows the control's edits. This happens even when
    // configuration or exposure failed, since their results are combined only at the end.
    skinUI->WatchCapture(&control);
    return configured && exposed;
}

bool CSkinUIElementsHandler::ExposeControlValue(DataModel::Controls::CParamControl& control,
                                                const Attributes& attributes, const char* prefix)
{
    typedef DataModel::Controls::CParamControl Control;
    typedef TWritable<Control, float> Wrapper;
    const std::string p = prefix != nullptr ? prefix : "";
    // The begin and end lambdas wrap a change made from the model in BeginEdit and EndEdit, and
    // the capture events let the model see edits made on the control itself.
    return Expose(attributes, p + "value", eParamTypeInteger, 0, 1, control.GetPosition(), nullptr, [&control] {
        return new Wrapper(
            &control, [](Control& c) { return c.GetPosition(); }, [](Control& c, float v) { c.SetPosition(v); },
            [](Control& c) { c.BeginEdit(); }, [](Control& c) { c.EndEdit(); }, &control.GetPositionChangedEvent(),
            &control.GetCaptureBeginEvent(), &control.GetCaptureEndEvent());
    });
}

bool CSkinUIElementsHandler::ExposeViewerValue(DataModel::Controls::CParamViewer& viewer, const Attributes& attributes)
{
    typedef DataModel::Controls::CParamViewer Viewer;
    typedef TReadOnly<Viewer, float> Wrapper;
    // Both steps run before their results are combined, so a failed configuration still exposes
    // the value.
    const bool configured = ReadViewerConfigAttributes(viewer, attributes, nullptr);
    const bool exposed =
        Expose(attributes, "value", eParamTypeFloat, 0, 1, viewer.GetPosition(), nullptr, [&viewer] {
            return new Wrapper(
                &viewer, [](Viewer& v) { return v.GetPosition(); }, &viewer.GetPositionChangedEvent(),
                &viewer.GetCaptureBeginEvent(), &viewer.GetCaptureEndEvent());
        });
    return configured && exposed;
}

bool CSkinUIElementsHandler::ReadViewerConfigAttributes(DataModel::Controls::CParamViewerConfig& config,
                                                        const Attributes& attributes, const char* prefix)
{
    const std::string p = prefix != nullptr ? prefix : "";
    auto name = [&p](const char* attribute) { return p + attribute; };
    // -1 means absent: the config keeps its own count.
    const int count = CNamedAttributes::GetInt(attributes, name("positions_count").c_str(), -1);
    if (count != -1)
        config.SetPositionsCount(count);
    config.SetResponseCurve(
        static_cast<DataModel::Objects::EParamValueCurve>(ReadResponseCurve(attributes, name("response_curve").c_str())));
    // The prefix is passed as given, or empty when there is none.
    bool ok = modelFactory->ExposeReverse(config, attributes, p.c_str());
    config.SetZoom(CNamedAttributes::GetFloat(attributes, name("zoom").c_str(), 1.0f));
    config.SetZoomPosition(CNamedAttributes::GetFloat(attributes, name("offset").c_str(), 0.0f));
    // Zoom positions are on unless set to "false"; log scale is on only for scale="log".
    config.SetZoomPositions(!Is(attributes, name("zoom_positions").c_str(), "false"));
    config.SetLogScale(Is(attributes, name("scale").c_str(), "log"));
    // Without an id there is nothing to name the exposures by, so only the configuration applies.
    if (Text(attributes, "id").empty())
        return ok;

    typedef DataModel::Controls::CParamViewerConfig Config;
    typedef TWritable<Config, int> IntWrapper;
    typedef TWritable<Config, float> FloatWrapper;
    // Each Expose is evaluated before "&& ok", so every exposure is tried even after one fails,
    // and ok ends false if any of them did.
    ok = Expose(attributes, name("positions_count"), eParamTypeInteger, 0, 2147483648.0f,
                float(config.GetPositionsCount()), nullptr,
                [&config] {
                    return new IntWrapper(
                        &config, [](Config& c) { return c.GetPositionsCount(); },
                        [](Config& c, int v) { c.SetPositionsCount(v); });
                }) &&
         ok;
    // The zoom range runs from 1 to max_zoom, 10 by default, shown with two decimals.
    ok = Expose(attributes, name("zoom"), eParamTypeFloat, 1.0f,
                CNamedAttributes::GetFloat(attributes, name("max_zoom").c_str(), 10.0f), config.GetZoom(), nullptr,
                [&config] {
                    return new FloatWrapper(
                        &config, [](Config& c) { return c.GetZoom(); }, [](Config& c, float v) { c.SetZoom(v); },
                        nullptr, nullptr, &config.GetZoomChangedEvent());
                },
                "%.2f") &&
         ok;
    ok = Expose(attributes, name("offset"), eParamTypeFloat, 0.0f, 1.0f, config.GetZoomPosition(), nullptr,
                [&config] {
                    return new FloatWrapper(
                        &config, [](Config& c) { return c.GetZoomPosition(); },
                        [](Config& c, float v) { c.SetZoomPosition(v); }, nullptr, nullptr,
                        &config.GetZoomPositionChangedEvent());
                },
                "%.2f") &&
         ok;
    return ok;
}

// ---- Bindings -------------------------------------------------------------------------------

namespace {

// Queues the connection of the target to the object the id names when the model ends (an
// absent id is reported then like an id that names nothing), and its way back to the
// placeholder when the skin comes down.
template <class Object, class Target>
void QueueBinding(CSkinModelFactory& factory, ISkinUI& skinUI, Target& target, const char* id, Object& placeholder)
{
    // The id is looked up in the factory's dictionary only when the link command runs, not now.
    auto* binding = new TConnectByRefCommand<Target, Object>(factory.GetDictionary(), &target, &Target::Connect, id);
    factory.AddLinkCommand(binding);
    // Connects the target back to the placeholder when the skin comes down.
    auto* back = new Core::TArgCommandWrapper<Core::TArgCommand<Target, Object&>>(&target, &Target::Connect,
                                                                                  placeholder);
    skinUI.AddConnection(back);
    // An object of a collection item that goes away leaves the widget on the placeholder.
    binding->SetFallback(back);
}

}  // namespace

bool CSkinUIElementsHandler::BindParam(Core::TIConnect<ISkinParam>& target, const Attributes& attributes,
                                       const char* prefix)
{
    // Example: prefix "x_" reads x_param_id; with no prefix it reads param_id.
    const std::string name = std::string(prefix != nullptr ? prefix : "") + "param_id";
    QueueBinding<ISkinParam>(*modelFactory, *skinUI, target, attributes.GetValue(name.c_str()),
                             skinUI->GetModel().GetPlaceholderParam());
    // Always true: a bad or missing id is reported when the binding runs, not here.
    return true;
}

bool CSkinUIElementsHandler::BindConstParam(Core::TIConnect<IConstSkinParam>& target, const Attributes& attributes)
{
    QueueBinding<IConstSkinParam>(*modelFactory, *skinUI, target, attributes.GetValue("param_id"),
                                  skinUI->GetModel().GetPlaceholderParam());
    return true;
}

bool CSkinUIElementsHandler::BindParamInfo(DataModel::Controls::CParamViewerConfig& target,
                                           const Attributes& attributes, const char* prefix)
{
    typedef DataModel::Controls::CParamViewerConfig Config;
    typedef DataModel::Objects::IConstParamInfo Info;
    typedef void (Config::*Member)(const Info*);
    const std::string name = std::string(prefix != nullptr ? prefix : "") + "param_info_id";
    // Unlike the other bindings, this one goes through SetParamInfo, and its way back sets the
    // placeholder param's info instead of connecting to an object.
    auto* binding = new TConnectCommand<Config, Info, Member>(modelFactory->GetDictionary(), &target,
                                                              &Config::SetParamInfo, attributes.GetValue(name.c_str()));
    modelFactory->AddLinkCommand(binding);
    auto* back = new Core::TArgCommandWrapper<Core::TArgCommand<Config, const Info*>>(
        &target, &Config::SetParamInfo, &skinUI->GetModel().GetPlaceholderParam().GetInfo());
    skinUI->AddConnection(back);
    binding->SetFallback(back);
    return true;
}

bool CSkinUIElementsHandler::BindCurve(Core::TIConnect<IConstSkinCurve>& target, const Attributes& attributes,
                                       const char* prefix)
{
    const std::string name = std::string(prefix != nullptr ? prefix : "") + "curve_id";
    QueueBinding<IConstSkinCurve>(*modelFactory, *skinUI, target, attributes.GetValue(name.c_str()),
                                  skinUI->GetModel().GetPlaceholderCurve());
    return true;
}

bool CSkinUIElementsHandler::BindSurface(Core::TIConnect<IConstSkinSurface>& target, const Attributes& attributes)
{
    QueueBinding<IConstSkinSurface>(*modelFactory, *skinUI, target, attributes.GetValue("surface_id"),
                                    skinUI->GetModel().GetPlaceholderSurface());
    return true;
}

bool CSkinUIElementsHandler::BindString(Core::TIConnect<ISkinString>& target, const Attributes& attributes)
{
    QueueBinding<ISkinString>(*modelFactory, *skinUI, target, attributes.GetValue("string_id"),
                              skinUI->GetModel().GetPlaceholderString());
    return true;
}

bool CSkinUIElementsHandler::BindConstString(Core::TIConnect<IConstSkinString>& target, const Attributes& attributes)
{
    QueueBinding<IConstSkinString>(*modelFactory, *skinUI, target, attributes.GetValue("string_id"),
                                   skinUI->GetModel().GetPlaceholderString());
    return true;
}

bool CSkinUIElementsHandler::BindAction(Core::TIConnect<DataModel::Objects::IConstAction>& target,
                                        const Attributes& attributes)
{
    // action takes precedence over action_id when both are present.
    const char* id = attributes.GetValue("action");
    if (id == nullptr)
        id = attributes.GetValue("action_id");
    QueueBinding<DataModel::Objects::IConstAction>(*modelFactory, *skinUI, target, id,
                                                   skinUI->GetModel().GetPlaceholderAction());
    return true;
}

// ---- Images, fonts, cursors, text style ----------------------------------------------------

CSkinUIElementsHandler::CImageResult CSkinUIElementsHandler::LoadImage(const Attributes& attributes,
                                                                       const CNameParts& parts)
{
    CImageResult result;
    std::unique_ptr<char[]> path(parser->FindStateFile(attributes, parts));
    CNameParts maskSuffix;
    maskSuffix.SetSize(1);
    maskSuffix[0] = "_mask";
    std::unique_ptr<char[]> maskPath(parser->FindStateFile(attributes, parts, maskSuffix));
    // With no image file the result is empty: no image, no alpha and no mouse mask.
    if (!path)
        return result;
    Graphics::CGraphicResourcesManager& cache = resourcesManager->GetGraphicResourcesManager();
    // Every image of the load, masks included, is charged to its account once.
    Graphics::CImageLoad load(parser->GetAccount());
    result.image.reset(cache.GetImage(path.get(), maskPath ? maskPath.get() : "", &result.hasAlpha, &load));
    if (result.image)
    {
        CNameParts mouseSuffixes;
        mouseSuffixes.SetSize(2);
        mouseSuffixes[0] = "_mouse";
        mouseSuffixes[1] = "_mask";
        // A file found with both the _mouse and _mask suffixes wins. Without one, an image with
        // alpha gets a mask made from its alpha, and an opaque image gets none.
        std::unique_ptr<char[]> mousePath(parser->FindStateFile(attributes, parts, mouseSuffixes));
        if (result.hasAlpha && !mousePath)
            result.mouseMask.reset(cache.GetAlphaMask(path.get(), &load));
        else if (mousePath)
            result.mouseMask.reset(cache.GetBitmap(mousePath.get(), &load));
    }
    if (load.refusal == Graphics::CImageLoad::eTooLarge)
    {
        // kMaxImageFileBytes >> 20 gives the limit in MB for the message.
        const std::string message = "Image " + load.refusedPath + " is larger than an image may be: at most " +
                                    std::to_string(Graphics::kMaxImageFileBytes >> 20) +
                                    " MB decoded (4 bytes a pixel) and " +
                                    std::to_string(Graphics::kMaxImageFileSide) + " pixels a side";
        parser->RefuseLoad(load.refusedPath.c_str(), message.c_str());
    }
    else if (load.refusal == Graphics::CImageLoad::eFileTooLarge)
    {
        const std::string message = "Image " + load.refusedPath + " is a larger file than an image may be (" +
                                    std::to_string(Graphics::kMaxImageFileBytes >> 20) +
                                    " MB, what the largest image decodes to); it was not read";
        parser->RefuseLoad(load.refusedPath.c_str(), message.c_str());
    }
    else if (load.refusal == Graphics::CImageLoad::eOverAccount)
    {
        parser->RefuseLoad(load.refusedPath.c_str(), nullptr);
    }
    // Any refusal drops the image and its masks together, so a widget never gets part of a refused
    // load.
    if (load.refusal != Graphics::CImageLoad::eNotRefused)
        result = CImageResult();
    // The skin shows without it, as without any image that cannot be loaded, but a file that
    // claims what it does not hold is said, once.
    else if (!load.stoppedPath.empty() && stoppedImages.insert(load.stoppedPath).second)
        Report(Core::IMessageLog::eWarning, "Could not load image " + load.stoppedPath + ": a chunk claims " +
                                                std::to_string(load.claimedChunk) +
                                                " bytes, more than the file holds; it was not read further");
    return result;
}

CSkinUIElementsHandler::CImageResult CSkinUIElementsHandler::LoadImage(const Attributes& attributes, const char* name)
{
    CNameParts parts;
    parts.SetSize(1);
    // A single name part, with no suffix.
    parts[0] = name;
    return LoadImage(attributes, parts);
}

bool CSkinUIElementsHandler::LoadPushableImages(DataModel::GUIWidgets::CPushableImageWidgetGraphics& drawer,
                                                const Attributes& attributes)
{
    namespace Look = DataModel::GUIWidgets::PushableWidget;
    // Normal has no suffix. Each other look reads the image attribute with its suffix as a second
    // part, for example image with _hover.
    static const std::pair<const char*, int> looks[] = {{nullptr, Look::eNormal},
                                                        {"_disabled", Look::eDisabled},
                                                        {"_hover", Look::eMouseOver},
                                                        {"_focus", Look::eFocused},
                                                        {"_pushed", Look::ePushed}};
    for (const auto& look : looks)
    {
        CNameParts parts;
        parts.SetSize(look.first != nullptr ? 2 : 1);
        parts[0] = "image";
        if (look.first != nullptr)
            parts[1] = look.first;
        // A look whose image cannot be found or loaded is skipped by this loop, and the other
        // looks still load.
        LoadStateImage(drawer, attributes, parts, look.second);
    }
    // The size is fitted after every look is loaded, and the element succeeds even when a look's
    // image is missing.
    drawer.FitSizeToImage();
    return true;
}

GUI::ICursor* CSkinUIElementsHandler::ReadCursor(const Attributes& attributes)
{
    // The path is resolved before the system:: check, so the parser sees every cursor attribute;
    // for a system cursor the path goes unused.
    std::unique_ptr<char[]> path(parser->GetSuffixedPath(attributes, "cursor", nullptr, nullptr));
    const char* text = attributes.GetValue("cursor");
    if (text == nullptr)
        return nullptr;
    // Example: cursor="system::hand" matches entry 1 and asks the resources manager for cursor 1.
    // Any text before system:: is ignored.
    const char* system = std::strstr(text, "system::");
    if (system != nullptr)
    {
        static const char* const words[] = {"normal", "hand",         "cross",         "wait", "up",
                                            "size",   "size_h",       "size_v",        "size_up_left",
                                            "size_up_right", "no",    "working",       "Ibeam", "open_hand"};
        const std::string word = system + std::strlen("system::");
        for (int i = 0; i < int(sizeof(words) / sizeof(words[0])); ++i)
            if (word == words[i])
                return resourcesManager->CreateCursor(i);
        Report(Core::IMessageLog::eWarning, "'" + word + "': unknown system cursor. Using default cursor instead.");
        return nullptr;
    }
    // A name the parser refused was reported there; its text (which may be as long as the
    // skin) is not reported again.
    if (!path)
        return nullptr;
    // A file cursor that cannot be made is reported with its resolved path, and null leaves the
    // widget with its default cursor.
    GUI::ICursor* cursor = resourcesManager->CreateCursor(path.get());
    if (cursor == nullptr)
        Report(Core::IMessageLog::eWarning,
               "'" + std::string(path.get()) + "': could not load cursor. Using default cursor instead.");
    return cursor;
}

namespace {

// The leading signed integer of a size attribute, or false.
bool ReadSize(const char* text, int& n)
{
    if (text == nullptr)
        return false;
    char* end = nullptr;
    // Base 10 with an optional sign: "+5" gives 5, "-3" gives -3 and "120%" gives 120, while text
    // without a leading number gives false.
    const long value = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    n = Layout::Private::Saturate(value);
    return true;
}

// A font size relative to the current one, as a percentage of it or an offset from it, in 64
// bits held to the int range: a skin's numbers of any size cannot overflow it.
int Percent(int current, int n)
{
    // Example: a current height of 12 with n 150 gives 18, and with n 50 gives 6.
    return Layout::Private::Saturate(static_cast<long long>(current) * n / 100);
}
int Offset(int current, int n)
{
    return Layout::Private::Sum(current, n);
}

bool Contains(const char* text, char c)
{
    return std::strchr(text, c) != nullptr;
}

}  // namespace

void CSkinUIElementsHandler::ApplyFontAttributes(Graphics::IFontDescription& font, const Attributes& attributes)
{
    if (const char* face = attributes.GetValue("font_face"))
        font.SetFaceName(face);
    int n = 0;
    const char* size = attributes.GetValue("font_size");
    if (ReadSize(size, n))
    {
        // A plain number sets the height and a width of 0. "150%" scales both from the current
        // font: a 12-pixel height becomes 18. "+2" adds to the height (12 becomes 14), floors it
        // at 0 and resets the width. Text with both a sign and '%' ends as an offset, since the
        // sign branch runs last.
        int height = n;
        int width = 0;
        if (Contains(size, '%'))
        {
            height = Percent(font.GetHeight(), n);
            width = Percent(font.GetWidth(), n);
        }
        if (Contains(size, '+') || Contains(size, '-'))
        {
            height = Offset(font.GetHeight(), n);
            if (height <= 0)
                height = 0;
            width = 0;
        }
        font.SetHeight(height);
        font.SetWidth(width);
    }
    const char* height = attributes.GetValue("font_height");
    // font_height and font_width then adjust one side each in the same way, starting from what
    // font_size left: font_height="-2" turns 14 into 12.
    if (ReadSize(height, n))
    {
        if (Contains(height, '%'))
            n = Percent(font.GetHeight(), n);
        if (Contains(height, '+') || Contains(height, '-'))
            n = Offset(font.GetHeight(), n);
        font.SetHeight(n);
    }
    const char* width = attributes.GetValue("font_width");
    if (ReadSize(width, n))
    {
        if (Contains(width, '%'))
            n = Percent(font.GetWidth(), n);
        if (Contains(width, '+') || Contains(width, '-'))
            n = Offset(font.GetWidth(), n);
        font.SetWidth(n);
    }
    // Clamped after every size attribute has been applied, so percent and offset results are
    // bounded too.
    if (font.GetHeight() > kMaxFontHeight)
    {
        Report(Core::IMessageLog::eError, "A text of " + std::to_string(font.GetHeight()) +
                                              " pixels is higher than the " + std::to_string(kMaxFontHeight) +
                                              " a skin's text may be.");
        font.SetHeight(kMaxFontHeight);
    }
    // Only "bold" and "normal" are recognised; any other text leaves the weight as it was.
    if (Is(attributes, "font_weight", "bold"))
        font.SetWeight(700);
    else if (Is(attributes, "font_weight", "normal"))
        font.SetWeight(400);
    if (Is(attributes, "text_decoration", "underline"))
        font.SetUnderline(true);
    else if (Is(attributes, "text_decoration", "none"))
        font.SetUnderline(false);
    if (Is(attributes, "font_style", "italic"))
        font.SetItalic(true);
    else if (Is(attributes, "font_style", "normal"))
        font.SetItalic(false);
    // Unrecognised quality text leaves the quality as it was.
    if (Is(attributes, "font_quality", "cleartype"))
        font.SetQuality(2);
    else if (Is(attributes, "font_quality", "anti_alias"))
        font.SetQuality(1);
    else if (Is(attributes, "font_quality", "no_anti_alias"))
        font.SetQuality(3);
    else if (Is(attributes, "font_quality", "default"))
        font.SetQuality(0);
    // The escapement changes only when the attribute is given.
    if (Has(attributes, "font_escapement"))
        font.SetEscapement(CNamedAttributes::GetFloat(attributes, "font_escapement", 0.0f));
}

bool CSkinUIElementsHandler::ApplyTextStyle(Graphics::CTextDrawer& drawer, const Attributes& attributes)
{
    // The font and color come from the current text style and are transparent over the background.
    drawer.SetFont(CurrentFont());
    drawer.SetTextColor(CurrentTextColor());
    drawer.SetTransparent(true);
    // Single line unless multiline="true"; word_break adds to either choice.
    Graphics::CTextFormat format(Is(attributes, "multiline", "true") ? 0u : unsigned(Graphics::CTextFormat::eSingleLine));
    if (Is(attributes, "word_break", "true"))
        format.flags |= Graphics::CTextFormat::eWordBreak;
    // Unrecognised alignment text gives 1, the middle of each axis.
    format.horizontal = Core::Align::EHAlign(HAlign(attributes, "text_h_align", 1));
    format.vertical = Core::Align::EVAlign(VAlign(attributes, "text_v_align", 1));
    drawer.SetTextFormat(format);
    return true;
}

int CSkinUIElementsHandler::ReadPenStyle(const Attributes& attributes, const char* name)
{
    static const char* const styles[] = {"dash", "dot", "dash_dot", "dash_dot_dot"};
    // dash gives 1 through dash_dot_dot 4; any other value, or none, gives 0.
    for (int i = 0; i < 4; ++i)
        if (Is(attributes, name, styles[i]))
            return i + 1;
    return 0;
}

// ---- IMAGE and LOAD_FONT --------------------------------------------------------------------

bool CSkinUIElementsHandler::BuildImage(const Attributes& attributes)
{
    PushTextStyle(attributes);
    auto* widget = AdoptLightWidget(new GUI::LightWidgets::CBitmapLightWidget(), attributes);
    Graphics::CImageGraphics& drawer = widget->GetImageGraphics();
    // Set before the image is loaded, so the drawer draws on the same account as the load.
    drawer.SetLoadAccount(parser->GetAccount());
    CImageResult image = LoadImage(attributes, "image");
    if (image.image)
    {
        if (image.hasAlpha)
            drawer.SetAlphaImage(*image.image, image.mouseMask.get(), 255);
        else
            drawer.SetImage(*image.image, image.mouseMask.get());
    }
    // stretch wins over repeat when both are "true", since its mode is set last.
    const bool repeat = Is(attributes, "repeat", "true");
    if (repeat)
        drawer.SetDrawMode(1);
    if (Is(attributes, "stretch", "true"))
        drawer.SetDrawMode(2);
    // The image's own size is the default, and width and height override one side each: a 64 by 32
    // image with width="100" becomes 100 by 32.
    drawer.FitToImage();
    Core::C2DSize size = drawer.GetSize();
    const int width = CNamedAttributes::GetInt(attributes, "width", -1);
    const int height = CNamedAttributes::GetInt(attributes, "height", -1);
    if (width != -1)
        size.width = width;
    if (height != -1)
        size.height = height;
    drawer.SetSize(size);
    // Only a repeated image without an explicit side follows its cell on that side: repeat="true"
    // with width="100" gives a fixed width and an automatic height.
    const bool autoWidth = !Has(attributes, "width") && repeat;
    const bool autoHeight = !Has(attributes, "height") && repeat;
    return AddLightWidget(widget, attributes, false, size, autoWidth, autoHeight, true);
}

bool CSkinUIElementsHandler::LoadFont(const Attributes& attributes)
{
    // Resolved before the file check; a missing file attribute is an error that fails the element.
    std::unique_ptr<char[]> path(parser->GetSuffixedPath(attributes, "file", nullptr, nullptr));
    if (!Has(attributes, "file"))
    {
        Report(Core::IMessageLog::eError, "Cannot load font. \"file\" attribute missing.");
        return false;
    }
    // A file outside the skin's folders was refused (and reported) by the parser: its text is
    // never loaded as it stands.
    if (!path)
        return true;
    const std::string file = path.get();
    Graphics::UnloadFontFile(file.c_str());
    // The file's bytes and faces are taken from the load's account before they are read or made.
    switch (Graphics::LoadFontFile(file.c_str(), parser->GetAccount().get()))
    {
    case Graphics::eFontFileLoaded:
        // Only a file that loaded is registered, so the skin unloads it when it comes down.
        skinUI->AddFontFile(file.c_str());
        return true;
    case Graphics::eFontFileTooLarge:
        // Each refusal fails the element; only an unreadable file falls through to the warning
        // below.
        parser->RefuseLoad(file.c_str(), ("Font " + file + " is larger than a font file may be (" +
                                          std::to_string(Graphics::kMaxFontFileBytes >> 20) + " MB)")
                                             .c_str());
        return false;
    case Graphics::eFontFileTooManyFaces:
        parser->RefuseLoad(file.c_str(), ("Font " + file + " lists more faces than a font file may (" +
                                          std::to_string(Graphics::kMaxFontFileFaces) + ")")
                                             .c_str());
        return false;
    case Graphics::eFontFileOverAccount:
        parser->RefuseLoad(file.c_str(), nullptr);
        return false;
    case Graphics::eFontFileUnreadable:
        break;
    }
    // The skin still shows with the platform's fonts: a font that cannot be loaded must not
    // keep the whole skin from loading.
    Report(Core::IMessageLog::eWarning, "Could not load font " + file);
    return true;
}

}  // namespace SkinEngine
}  // namespace Quarn
