/*
 * Builds the text, edit box, tooltip and viewer elements of a skin's UI and registers each builder
 * under its element name. Each builder pushes the element's text style, adopts a widget made on
 * one of the model's placeholder objects, binds it to the skin model through the handler, reads
 * the element's attributes, and finally places the widget. Results are combined with && in an
 * order that runs every step, so a widget that is only partly configured is still placed and the
 * element reports false. Curve and surface drawers are charged against the load's account for
 * their samples, and text measurements for their glyphs; a refusal ends the element and is
 * reported once for the whole load.
 */
#include "Quarn/SkinEngine/TextAndViewerElements.h"

#include <memory>
#include <string>

#include "Quarn/Controls/ColorScaleGraphics.h"
#include "Quarn/Controls/CurveGraphics.h"
#include "Quarn/Controls/GridGraphics.h"
#include "Quarn/Controls/NativeParamControls.h"
#include "Quarn/Controls/NativeStringControls.h"
#include "Quarn/Controls/ParamTextWidget.h"
#include "Quarn/Controls/RulerGraphics.h"
#include "Quarn/Controls/StringViewers.h"
#include "Quarn/Controls/SurfaceColorMap.h"
#include "Quarn/GUI/OSX/Tooltip.h"
#include "Quarn/DataModel/ParametrizedCaptureObject.h"
#include "Quarn/GUI/TextLightWidget.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/SkinEngine/SkinObjects.h"
#include "Quarn/SkinEngine/SkinParser.h"

namespace Quarn {
namespace SkinEngine {

namespace {

using namespace DataModel::GUIWidgets;
using Containers::CNamedAttributes;
using DataModel::Objects::eParamTypeBoolean;
using DataModel::Objects::eParamTypeInteger;
typedef CSkinUIElementsHandler Handler;
typedef Containers::IConstNamedAttributes Attributes;

Graphics::CColor ReadColor(const Attributes& attributes, const char* name, const Graphics::CColor& defaultValue)
{
    return CNamedAttributes::GetColor(attributes, name, defaultValue);
}

// id + "." + suffix, or "" when the element has no id.
std::string PropertyName(const Attributes& attributes, const std::string& suffix)
{
    // With id "g1" and suffix "x_extra_pixels" the name is "g1.x_extra_pixels".
    const std::string id = Handler::Text(attributes, "id");
    return id.empty() ? std::string() : id + "." + suffix;
}

// An element without an id publishes nothing and succeeds; otherwise the name, its parameter info
// and the wrapper factory go to ExposeWhereReferenced with the factory's model and reference
// registry.
template <class MakeWrapper>
bool ExposeProperty(Handler& handler, const Attributes& attributes, const std::string& suffix, int type, float min,
                    float max, float defaultValue, const char* texts, MakeWrapper make)
{
    const std::string name = PropertyName(attributes, suffix);
    if (name.empty())
        return true;
    CSkinModelFactory& factory = handler.GetModelFactory();
    return ExposeWhereReferenced(*factory.GetModel(), *factory.GetReferenceRegistry(), name,
                                 MakeExposedInfo(type, name.c_str(), min, max, defaultValue, texts), make);
}

// The two extra-pixels values of a zoomable drawer, read-only, following its change event.
template <class Drawer>
bool ExposeExtraPixels(Handler& handler, Drawer& drawer, const Attributes& attributes)
{
    typedef DataModel::TConstCaptureValueWrapper<Drawer, DataModel::Objects::IConstParamInfo,
                                                 DataModel::Objects::CParamInfo, float, Core::IEventProvider>
        Wrapper;
    // The upper end is the integer range's, as a float.
    const float max = 2147483648.0f;
    bool result = ExposeProperty(handler, attributes, "x_extra_pixels", eParamTypeInteger, 0, max,
                                 drawer.GetXExtraPixels(), nullptr, [&drawer] {
                                     return new Wrapper(&drawer, &Drawer::GetXExtraPixels,
                                                        &drawer.GetExtraPixelsChangedEvent());
                                 });
    // The y value is not exposed when exposing x failed.
    result = result && ExposeProperty(handler, attributes, "y_extra_pixels", eParamTypeInteger, 0, max,
                                      drawer.GetYExtraPixels(), nullptr, [&drawer] {
                                          return new Wrapper(&drawer, &Drawer::GetYExtraPixels,
                                                             &drawer.GetExtraPixelsChangedEvent());
                                      });
    return result;
}

// The size of a viewer element: "width" and "height", a missing one 0 and left to the layout.
bool PlaceViewer(Handler& handler, GUI::CLightWidget* widget, const Attributes& attributes)
{
    // -1 marks a missing side: width "200" without a height gives a size of 200 by 0, with the
    // height left to the layout.
    const int width = CNamedAttributes::GetInt(attributes, "width", -1);
    const int height = CNamedAttributes::GetInt(attributes, "height", -1);
    const Core::C2DSize size(width == -1 ? 0 : width, height == -1 ? 0 : height);
    widget->GetGraphics()->SetSize(size);
    return handler.AddLightWidget(widget, attributes, false, size, width == -1, height == -1, true);
}

// A viewer whose drawing refused the skin still goes to the skin, which comes down with it: the
// skin undoes its bindings then, so it cannot be deleted before. False, for the refusal.
bool PlaceRefusedViewer(Handler& handler, GUI::CLightWidget* widget, const Attributes& attributes)
{
    // The placement result is ignored: the element already failed.
    PlaceViewer(handler, widget, attributes);
    return false;
}

// ---- Viewers --------------------------------------------------------------------------------

bool ReadGridAttributes(Handler& handler, CGridGraphics& grid, const Attributes& attributes)
{
    // Origin and main colours default to the current text colour and the subdivision colour
    // defaults to the main colour, so one "color" attribute colours both the lines and their
    // subdivisions.
    const Graphics::CColor textColor = handler.CurrentTextColor();
    grid.SetOriginColor(ReadColor(attributes, "origin_color", textColor));
    grid.SetOriginPenStyle(Handler::ReadPenStyle(attributes, "origin_pen_style"));
    const Graphics::CColor color = ReadColor(attributes, "color", textColor);
    grid.SetColor(color);
    grid.SetPenStyle(Handler::ReadPenStyle(attributes, "pen_style"));
    grid.SetSubdivColor(ReadColor(attributes, "subdiv_color", color));
    grid.SetSubdivPenStyle(Handler::ReadPenStyle(attributes, "subdiv_pen_style"));
    grid.SetXSubdivCount(CNamedAttributes::GetInt(attributes, "x_subdiv_count", 0));
    grid.SetYSubdivCount(CNamedAttributes::GetInt(attributes, "y_subdiv_count", 0));
    return true;
}

// The first drawer of a load whose request is held is named in the report; the others of the
// same load are held alike without a message each (a skin of 1990 such drawers would otherwise
// report 1990 lines). Parses may run on several threads at once.
thread_local std::weak_ptr<Core::CLoadAccount> heldReported;

// Nothing is reported without a log or a parser.
void ReportHeld(Handler& handler, const char* element, double asked,
                const Graphics::CDrawAllowance& allowance)
{
    CSkinParser* parser = handler.GetParser();
    if (handler.GetLog() == nullptr || parser == nullptr)
        return;
    // Each thread remembers the last account it reported, so one load reports only once and a new
    // load reports again.
    if (heldReported.lock() == parser->GetAccount())
        return;
    heldReported = parser->GetAccount();
    Core::CCharString message;
    message.Format("%s: %.0f samples per draw asked, held to %zu (at most %zu per pixel, each sample weighing %zu "
                   "for its formula's length); the skin's other drawers asking too much are held alike",
                   element, asked, allowance.GetSamples(), Graphics::CDrawAllowance::kSamplesPerPixel,
                   allowance.GetWeight());
    handler.GetLog()->AddMessage(Core::IMessageLog::eWarning, message.GetCString(), 0);
}

// The length along the curve's x axis a viewer element is given ("width", or "height" when it
// is vertical); 0 when the layout gives it.
double DeclaredPixels(const Attributes& attributes, bool vertical)
{
    // Zero or negative values count as missing: height "300" on a vertical viewer gives 300.0.
    const int side = CNamedAttributes::GetInt(attributes, vertical ? "height" : "width", 0);
    return side > 0 ? double(side) : 0.0;
}

bool BuildCurveGraph(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    // Made on the placeholder curve; BindCurve then connects it to the curve that the element
    // names.
    auto* widget = handler.AdoptLightWidget(new CGUICurveViewer(handler.GetSkinUI()->GetModel().GetPlaceholderCurve()),
                                            attributes);
    CCurveGraphics& graphics = widget->GetCurveGraphics();
    handler.BindCurve(widget->GetViewer(), attributes, nullptr);
    bool result = ReadCurveViewerAttributes(handler, widget->GetViewer(), attributes, nullptr);
    graphics.SetColor(ReadColor(attributes, "color", handler.CurrentTextColor()));
    graphics.SetPenStyle(Handler::ReadPenStyle(attributes, "pen_style"));
    // Any graph_style other than "bargraph", a missing one included, draws a curve.
    graphics.SetGraphStyle(Handler::Is(attributes, "graph_style", "bargraph") ? CCurveGraphics::eBars
                                                                              : CCurveGraphics::eCurve);
    // Anti-aliasing stays on unless the attribute is exactly "false".
    graphics.SetAntiAlias(!Handler::Is(attributes, "anti_alias", "false"));
    graphics.SetSampleRate(CNamedAttributes::GetFloat(attributes, "sample_rate", 1.0f));
    // Charged before its size is set: every size it takes from then on is charged in turn.
    const bool vertical = widget->GetViewer().IsVertical();
    const double length = DeclaredPixels(attributes, vertical);
    const float positions = widget->GetViewer().GetXConfig().GetVisiblePositionsCount();
    // The visible position count is used when it is set; otherwise the declared length times the
    // sample rate, so a width of 400 at sample_rate 2 asks for 800 samples.
    const double asked = positions != -1.0f ? double(positions) : length * double(graphics.GetSampleRate());
    // The allowance is opened with -1.0 as the asked count; the held report for the count computed
    // above is made just below.
    if (!OpenDrawAllowance(handler, "CURVE_GRAPH", graphics.GetAllowance(), Core::CLoadAccount::eDrawSamples,
                           DrawSampleWeight(handler, attributes.GetValue("curve_id"), false), -1.0, length))
        return PlaceRefusedViewer(handler, widget, attributes);
    // Only viewers with a declared length are reported; one sized by the layout has no known count
    // yet.
    if (asked > double(graphics.GetAllowance().GetSamples()) && length > 0)
        ReportHeld(handler, "CURVE_GRAPH", asked, graphics.GetAllowance());
    // The call comes before && result so that exposure runs even after an earlier failure; the
    // same order is used throughout this file.
    result = ExposeExtraPixels(handler, graphics, attributes) && result;
    typedef DataModel::TCaptureValueWrapper<CCurveGraphics, DataModel::Objects::IConstParamInfo,
                                            DataModel::Objects::CParamInfo, bool, bool>
        AntiAlias;
    // Published as a boolean with the value texts "Off;On" and read and written through the
    // graphics' anti-alias getter and setter.
    result = ExposeProperty(handler, attributes, "anti_alias", eParamTypeBoolean, 0, 1,
                            graphics.GetAntiAlias() ? 1.0f : 0.0f, "Off;On",
                            [&graphics] {
                                return new AntiAlias(&graphics, &CCurveGraphics::GetAntiAlias,
                                                     &CCurveGraphics::SetAntiAlias);
                            }) &&
             result;
    return PlaceViewer(handler, widget, attributes) && result;
}

bool BuildCurveGrid(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* widget = handler.AdoptLightWidget(
        new CGUICurveGridViewer(handler.GetSkinUI()->GetModel().GetPlaceholderCurve()), attributes);
    handler.BindCurve(widget->GetViewer(), attributes, nullptr);
    bool result = ReadCurveViewerAttributes(handler, widget->GetViewer(), attributes, nullptr);
    // The grid is drawn over the curve viewer's configuration; ReadGridAttributes always returns
    // true, so its result is not kept.
    ReadGridAttributes(handler, widget->GetGridGraphics(), attributes);
    result = ExposeExtraPixels(handler, widget->GetGridGraphics(), attributes) && result;
    return PlaceViewer(handler, widget, attributes) && result;
}

bool BuildGrid(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    // Both axes start on the placeholder parameter info until a binding replaces them.
    const DataModel::Objects::IConstParamInfo& placeholder =
        handler.GetSkinUI()->GetModel().GetPlaceholderParam().GetInfo();
    auto* widget = handler.AdoptLightWidget(new CGUIGrid(placeholder, placeholder), attributes);
    CGridGraphics& grid = widget->GetGridGraphics();
    const bool hasX = Handler::Has(attributes, "x_param_info_id");
    const bool hasY = Handler::Has(attributes, "y_param_info_id");
    // The mappings' own results do not decide the element's.
    if (hasX)
    {
        handler.BindParamInfo(widget->GetXConfig(), attributes, "x_");
        handler.ReadViewerConfigAttributes(widget->GetXConfig(), attributes, "x_");
    }
    else
    {
        // An axis without parameter info draws no grid lines.
        grid.SetXGridEnabled(false);
    }
    if (hasY)
    {
        handler.BindParamInfo(widget->GetYConfig(), attributes, "y_");
        handler.ReadViewerConfigAttributes(widget->GetYConfig(), attributes, "y_");
    }
    else
    {
        grid.SetYGridEnabled(false);
        // The warning is given only when neither axis is bound.
        if (!hasX && handler.GetLog() != nullptr)
        {
            const std::string message = std::string(handler.GetParser()->GetCurrentFile()) +
                                        ", not connected to any parameter information (x or y)";
            handler.GetLog()->AddMessage(Core::IMessageLog::eWarning, message.c_str(), 0);
        }
    }
    ReadGridAttributes(handler, grid, attributes);
    const bool exposed = ExposeExtraPixels(handler, grid, attributes);
    return PlaceViewer(handler, widget, attributes) && exposed;
}

bool BuildRuler(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* widget = handler.AdoptLightWidget(
        new CGUIRuler(handler.GetSkinUI()->GetModel().GetPlaceholderParam().GetInfo()), attributes);
    CGUIRulerGraphics& graphics = widget->GetRulerGraphics();
    handler.BindParamInfo(widget->GetConfig(), attributes, nullptr);
    bool result = handler.ReadViewerConfigAttributes(widget->GetConfig(), attributes, nullptr);
    // The label formatter takes the element's value-format attributes.
    result = handler.GetModelFactory().ReadValueFormat(widget->GetRulerGraphics().GetLabelText().GetFormatter(), attributes) && result;
    graphics.SetColor(ReadColor(attributes, "color", handler.CurrentTextColor()));
    const bool vertical = Handler::Is(attributes, "orientation", "vertical");
    graphics.SetVertical(vertical ? 1 : 0);
    const int margin = CNamedAttributes::GetInt(attributes, "margin", 0);
    // An axis-specific margin wins over "margin": margin "4" without h_margin gives a horizontal
    // ruler 4, and h_margin "6" gives 6.
    graphics.SetMargin(CNamedAttributes::GetInt(attributes, vertical ? "v_margin" : "h_margin", margin));
    // Labels are centred only for the value "center".
    graphics.SetTextAlign(Handler::Is(attributes, vertical ? "text_v_align" : "text_h_align", "center"));
    graphics.SetFont(handler.CurrentFont());
    // The height is fitted to the font first; a given width or height then replaces the matching
    // side.
    graphics.FitHeightToFont();
    Core::C2DSize size = graphics.GetSize();
    const int width = CNamedAttributes::GetInt(attributes, "width", -1);
    const int height = CNamedAttributes::GetInt(attributes, "height", -1);
    if (width != -1)
        size.width = width;
    if (height != -1)
        size.height = height;
    graphics.SetSize(size);
    // Only a missing width is left to the layout; the height never is, since the font sets it.
    return handler.AddLightWidget(widget, attributes, false, size, width == -1, false, true) && result;
}

bool BuildColorScale(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* widget = handler.AdoptLightWidget(
        new CGUIColorScaleViewer(handler.GetSkinUI()->GetModel().GetPlaceholderParam().GetInfo()), attributes);
    handler.BindParamInfo(widget->GetConfig(), attributes, nullptr);
    const bool result = handler.ReadViewerConfigAttributes(widget->GetConfig(), attributes, nullptr);
    CColorScaleGraphics& graphics = widget->GetColorScaleGraphics();
    // A missing colour leaves the scale running from black to white.
    graphics.SetLowColor(ReadColor(attributes, "low_color", Graphics::CColor(0, 0, 0)));
    graphics.SetHighColor(ReadColor(attributes, "high_color", Graphics::CColor(255, 255, 255)));
    graphics.SetVertical(Handler::Is(attributes, "orientation", "vertical") ? 1 : 0);
    return PlaceViewer(handler, widget, attributes) && result;
}

bool BuildSurfaceColorMap(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* widget = handler.AdoptLightWidget(
        new CGUISurfaceColorMap(handler.GetSkinUI()->GetModel().GetPlaceholderSurface()), attributes);
    handler.BindSurface(widget->GetViewer(), attributes);
    bool result = ReadSurfaceViewerAttributes(handler, widget->GetViewer(), attributes, nullptr);
    CGUISurfaceColorMapDrawer& drawer = widget->GetDrawer();
    drawer.SetLowColor(ReadColor(attributes, "low_color", Graphics::CColor(0, 0, 0)));
    drawer.SetHighColor(ReadColor(attributes, "high_color", Graphics::CColor(255, 255, 255)));
    drawer.SetAntiAlias(!Handler::Is(attributes, "anti_alias", "false"));
    drawer.SetSampleRate(CNamedAttributes::GetFloat(attributes, "sample_rate", 1.0f));
    // Charged before its size is set: every size it takes from then on is charged in turn.
    const int width = CNamedAttributes::GetInt(attributes, "width", 0);
    const int height = CNamedAttributes::GetInt(attributes, "height", 0);
    // The area counts only when both sides are given: 200 by 100 gives 20000 pixels, and a missing
    // side gives 0.
    const double pixels = width > 0 && height > 0 ? double(width) * double(height) : 0.0;
    drawer.SetSize(Core::C2DSize(width > 0 ? width : 0, height > 0 ? height : 0));
    if (!OpenDrawAllowance(handler, "SURFACE_COLORMAP_2DPLOT", drawer.GetAllowance(), Core::CLoadAccount::eDrawSamples,
                           DrawSampleWeight(handler, attributes.GetValue("surface_id"), true),
                           drawer.GetAskedSamples(), pixels))
        return PlaceRefusedViewer(handler, widget, attributes);
    // The drawer's image is also charged to the load's account, when there is a parser.
    if (handler.GetParser() != nullptr)
        drawer.GetImageCharge().Open(handler.GetParser()->GetAccount());
    result = ExposeExtraPixels(handler, drawer, attributes) && result;
    return PlaceViewer(handler, widget, attributes) && result;
}

// ---- Texts ----------------------------------------------------------------------------------

// A text widget's size: given sides stay, missing ones follow the text, and a text without a
// width is never wrapped.
struct CTextSize
{
    // The size to place the widget with: given sides, measured sides, or 0 for a side that was not
    // measured.
    Core::C2DSize size;
    // Whether the element gave "width", which the parameter text elements pass on when placing the
    // widget.
    bool widthGiven;
    bool measured;  // false when the load's account refused the measure
};

// Until its size is known a text element's drawer measures nothing: its text and style are set
// first, and a box whose sides are both given never measures its text at all.
void HoldTextSize(Graphics::CTextDrawer& drawer) { drawer.SetAutoSizeBoth(false); }

CTextSize SizeText(Handler& handler, const char* element, Graphics::CTextDrawer& drawer, const Attributes& attributes)
{
    // -1 marks a missing side, as in PlaceViewer.
    const int w = CNamedAttributes::GetInt(attributes, "width", -1);
    const int h = CNamedAttributes::GetInt(attributes, "height", -1);
    if (w == -1)
    {
        Graphics::CTextFormat format = drawer.GetTextFormat();
        // With no width to wrap at, word breaking is turned off.
        format.flags &= ~unsigned(Graphics::CTextFormat::eWordBreak);
        drawer.SetTextFormat(format);
    }
    // Both sides given: nothing is measured and nothing is charged.
    if (w != -1 && h != -1)
        return CTextSize{Core::C2DSize(w, h), true, true};
    CSkinParser* parser = handler.GetParser();
    if (parser != nullptr && parser->GetAccount() != nullptr)
    {
        // The text's glyphs are charged before it is measured, so a refusal costs no measure.
        parser->GetAccount()->Take(Core::CLoadAccount::eMeasuredGlyphs, Graphics::CountGlyphs(drawer.GetText()));
        if (!parser->CheckAccount(element))
            return CTextSize{Core::C2DSize(w != -1 ? w : 0, h != -1 ? h : 0), w != -1, false};
    }
    // The given sides first, so that the drawer's one measure is the element's.
    drawer.SetSize(Core::C2DSize(w != -1 ? w : 0, h != -1 ? h : 0));
    // Width "120" without a height gives 120 by 0 with automatic height, so GetSize returns 120 by
    // the measured height.
    drawer.SetAutoSize(w == -1, h == -1);
    return CTextSize{drawer.GetSize(), w != -1, true};
}

bool BuildText(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    GUI::CLightWidget* widget = nullptr;
    Graphics::CTextDrawer* drawer = nullptr;
    // A string_id binds the text to a model string; otherwise the fixed "value" attribute is
    // shown.
    if (Handler::Has(attributes, "string_id"))
    {
        auto* viewer = handler.AdoptLightWidget(
            new CGUIStringViewer(handler.GetSkinUI()->GetModel().GetPlaceholderString(), true), attributes);
        HoldTextSize(viewer->GetTextDrawer());
        handler.BindConstString(viewer->GetViewer(), attributes);
        widget = viewer;
        drawer = &viewer->GetTextDrawer();
    }
    else
    {
        auto* text = handler.AdoptLightWidget(new GUI::LightWidgets::CTextLightWidget(true), attributes);
        HoldTextSize(text->GetTextDrawer());
        text->GetText().SetValue(Handler::Text(attributes, "value").c_str());
        widget = text;
        drawer = &text->GetTextDrawer();
    }
    // The style is applied before SizeText, so the measure uses the element's final font.
    const bool styled = handler.ApplyTextStyle(*drawer, attributes);
    const CTextSize size = SizeText(handler, "TEXT", *drawer, attributes);
    // The widget is placed even when styling or measuring failed; those failures only make the
    // result false.
    return handler.AddLightWidget(widget, attributes, false, size.size, false, false, true) && styled && size.measured;
}

bool BuildTextField(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* widget = handler.AdoptLightWidget(
        new CGUIStringEditableViewer(handler.GetSkinUI()->GetModel().GetPlaceholderString(), true), attributes);
    HoldTextSize(widget->GetTextDrawer());
    handler.BindString(widget->GetControl(), attributes);
    const bool styled = handler.ApplyTextStyle(widget->GetTextDrawer(), attributes);
    const CTextSize size = SizeText(handler, "TEXT_FIELD", widget->GetTextDrawer(), attributes);
    const bool placed = handler.AddLightWidget(widget, attributes, true, size.size, false, false, true);
    // Watched after placing; the result does not depend on this step.
    handler.GetSkinUI()->WatchCapture(&widget->GetControl());
    return styled && placed && size.measured;
}

bool BuildParamText(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* widget = handler.AdoptLightWidget(
        new CGUIParamTextWidget(handler.GetSkinUI()->GetModel().GetPlaceholderParam()), attributes);
    HoldTextSize(widget->GetTextDrawer());
    handler.BindConstParam(widget->GetViewer(), attributes);
    const bool styled = handler.ApplyTextStyle(widget->GetTextDrawer(), attributes);
    // The viewer's formatter takes the element's value-format attributes, like the ruler's labels.
    const bool formatted = handler.GetModelFactory().ReadValueFormat(widget->GetViewer().GetFormatter(), attributes);
    const CTextSize size = SizeText(handler, "PARAM_TEXT", widget->GetTextDrawer(), attributes);
    // The last argument is whether a width was given, where TEXT always passes true.
    return handler.AddLightWidget(widget, attributes, false, size.size, false, false, size.widthGiven) && styled &&
           formatted && size.measured;
}

bool BuildParamTextControl(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* widget = handler.AdoptLightWidget(
        new CGUIParamTextControl(handler.GetSkinUI()->GetModel().GetPlaceholderParam(), true), attributes);
    // One model parameter is bound twice: to the control that changes it and to the viewer that
    // shows it.
    handler.BindParam(widget->GetControl(), attributes, nullptr);
    handler.BindConstParam(widget->GetViewer(), attributes);
    CTextControlGraphics& graphics = widget->GetTextControlGraphics();
    HoldTextSize(graphics.GetTextDrawer());
    const bool styled = handler.ApplyTextStyle(graphics.GetTextDrawer(), attributes);
    const bool formatted = handler.GetModelFactory().ReadValueFormat(widget->GetViewer().GetFormatter(), attributes);
    const CTextSize size = SizeText(handler, "PARAM_TEXT_CONTROL", graphics.GetTextDrawer(), attributes);
    // Each look inherits the one before it when the skin leaves it out.
    const Graphics::CColor normal = handler.CurrentTextColor();
    const Graphics::CColor hover = ReadColor(attributes, "text_color_hover", normal);
    const Graphics::CColor focus = ReadColor(attributes, "text_color_focus", hover);
    graphics.SetTextColor(PushableWidget::eNormal, normal);
    graphics.SetTextColor(PushableWidget::eDisabled, ReadColor(attributes, "text_color_disabled", normal));
    graphics.SetTextColor(PushableWidget::eMouseOver, hover);
    graphics.SetTextColor(PushableWidget::eFocused, focus);
    graphics.SetTextColor(PushableWidget::ePushed, ReadColor(attributes, "text_color_pushed", focus));
    // Without the attribute the widget keeps its own pixel range.
    if (Handler::Has(attributes, "pixel_range"))
        widget->SetPixelRange(CNamedAttributes::GetInt(attributes, "pixel_range", int(kDefaultPixelRange)));
    // Only the value "horizontal" makes it horizontal.
    widget->SetHorizontal(Handler::Is(attributes, "orientation", "horizontal"));
    const bool controlled = handler.SetUpParamControl(widget->GetControl(), attributes, nullptr);
    const bool placed = handler.AddLightWidget(widget, attributes, true, size.size, false, false, size.widthGiven);
    return styled && formatted && controlled && placed && size.measured;
}

bool BuildParamTextEditBox(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    // A native widget: it gets no text-style drawer, and SetUpEditBox gives it the current font
    // and colour.
    auto* box =
        handler.AdoptNativeWidget(new CGUISysParamTextEditBox(handler.GetSkinUI()->GetModel().GetPlaceholderParam()));
    handler.BindParam(box->GetParamTextControl(), attributes, nullptr);
    const bool formatted = handler.GetModelFactory().ReadValueFormat(box->GetParamTextControl().GetFormatter(), attributes);
    const bool placed = SetUpEditBox(handler, *box, attributes);
    // Watched after SetUpEditBox; its result is not counted.
    handler.GetSkinUI()->WatchCapture(&box->GetParamTextControl());
    return formatted && placed;
}

bool BuildTextEditBox(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* box =
        handler.AdoptNativeWidget(new CGUISysStringEditBox(handler.GetSkinUI()->GetModel().GetPlaceholderString()));
    handler.BindString(box->GetStringControl(), attributes);
    const bool placed = SetUpEditBox(handler, *box, attributes);
    handler.GetSkinUI()->WatchCapture(&box->GetStringControl());
    return placed;
}

// ---- Tooltips -------------------------------------------------------------------------------

// Attaches a tooltip to the widget it was written in once the widgets are built, and keeps it
// until the skin comes down (as a connection command of the skin UI, which runs before the
// widgets go).
class CTooltipHolder : public GUI::IChildCreate, public Core::ICommand
{
public:
    explicit CTooltipHolder(GUI::Widgets::CTooltipBase* tooltip) : tooltip(tooltip) {}

    bool CreateInLightWidget(GUI::ILightWidget& parent) override
    {
        // Each attach fails once Execute has released the tooltip.
        return tooltip && tooltip->AttachToLightWidget(&parent);
    }
    bool Create(GUI::IWidget* parent) override { return tooltip && tooltip->AttachToWidget(parent); }
    bool CreateInWindow(GUI::IWindow& window) override { return tooltip && tooltip->AttachToWindow(&window); }
    // Releases the tooltip when the skin UI runs its connection commands.
    void Execute() override { tooltip.reset(); }

private:
    std::unique_ptr<GUI::Widgets::CTooltipBase> tooltip;
};

void PlaceTooltip(Handler& handler, GUI::Widgets::CTooltipBase* tooltip, const Attributes& attributes)
{
    // The holder is registered as a connection before the style is applied, then queued so that
    // the tooltip is attached to the parent it was written in.
    auto* holder = new CTooltipHolder(tooltip);
    handler.GetSkinUI()->AddConnection(holder);
    ApplyTooltipStyle(handler, *tooltip, attributes);
    handler.QueueOpenWindow(holder);
}

bool BuildParamTooltip(Handler& handler, const Attributes& attributes)
{
    // Only the value "balloon" gives a balloon tooltip.
    const bool balloon = Handler::Is(attributes, "tip_style", "balloon");
    auto* tooltip = new CGUISysParamTooltip(handler.GetSkinUI()->GetModel().GetPlaceholderParam(), balloon);
    handler.BindConstParam(tooltip->GetViewer(), attributes);
    const bool formatted = handler.GetModelFactory().ReadValueFormat(tooltip->GetViewer().GetFormatter(), attributes);
    PlaceTooltip(handler, tooltip, attributes);
    return formatted;
}

bool BuildTooltip(Handler& handler, const Attributes& attributes)
{
    GUI::Widgets::CTooltipBase* tooltip = nullptr;
    if (Handler::Has(attributes, "string_id"))
    {
        // With a string_id the tooltip's text follows a model string; otherwise it is fixed to the
        // "text" attribute.
        auto* bound = new CGUISysStringTooltip(handler.GetSkinUI()->GetModel().GetPlaceholderString(), false);
        handler.BindConstString(bound->GetViewer(), attributes);
        tooltip = bound;
    }
    else
    {
        // One tooltip style on this platform: "tip_style" changes nothing.
        auto* fixed = new GUI::Widgets::CTooltip();
        fixed->SetText(Handler::Text(attributes, "text").c_str());
        tooltip = fixed;
    }
    PlaceTooltip(handler, tooltip, attributes);
    // A plain tooltip has nothing that can fail, so it always succeeds.
    return true;
}

}  // namespace

bool ReadCurveViewerAttributes(Handler& handler, DataModel::Controls::ICurveViewer& viewer,
                               const Attributes& attributes, const char* prefix)
{
    // The prefix goes in front of every attribute and property name: prefix "a_" reads "a_x_" and
    // "a_y_" and exposes "a_orientation".
    const std::string p = prefix != nullptr ? prefix : "";
    bool result = handler.ReadViewerConfigAttributes(viewer.GetXConfig(), attributes, (p + "x_").c_str());
    // The y axis is read even when the x axis failed.
    result = handler.ReadViewerConfigAttributes(viewer.GetYConfig(), attributes, (p + "y_").c_str()) && result;
    viewer.SetVertical(Handler::Is(attributes, "orientation", "vertical"));
    typedef DataModel::TCaptureValueWrapper<DataModel::Controls::ICurveViewer, DataModel::Objects::IConstParamInfo,
                                            DataModel::Objects::CParamInfo, bool, bool>
        Orientation;
    // The orientation is published as a boolean with the texts "horizontal;vertical", read through
    // IsVertical and written through SetVertical.
    result = ExposeProperty(handler, attributes, p + "orientation", eParamTypeBoolean, 0, 1,
                            viewer.IsVertical() ? 1.0f : 0.0f, "horizontal;vertical",
                            [&viewer] {
                                return new Orientation(&viewer, &DataModel::Controls::ICurveViewer::IsVertical,
                                                       &DataModel::Controls::ICurveViewer::SetVertical);
                            }) &&
             result;
    return result;
}

bool ReadSurfaceViewerAttributes(Handler& handler, DataModel::Controls::CSurfaceViewer& viewer,
                                 const Attributes& attributes, const char* prefix)
{
    const std::string p = prefix != nullptr ? prefix : "";
    auto read = [&](DataModel::Controls::IParamViewerConfig& config, const char* axis) {
        // A configuration that is not a CParamViewerConfig counts as a failure for its axis, and
        // the other axes are still read.
        auto* own = dynamic_cast<DataModel::Controls::CParamViewerConfig*>(&config);
        return own != nullptr && handler.ReadViewerConfigAttributes(*own, attributes, (p + axis).c_str());
    };
    bool result = read(viewer.GetXConfig(), "x_");
    result = read(viewer.GetYConfig(), "y_") && result;
    result = read(viewer.GetZConfig(), "z_") && result;
    return result;
}

bool SetUpEditBox(Handler& handler, GUI::Widgets::CTextEditBoxBase& box, const Attributes& attributes)
{
    // The text colour always comes from the current style; the colours below change only when
    // their attributes are present.
    box.SetTextColor(handler.CurrentTextColor());
    // Absent colours leave the field's own.
    unsigned int rgb = 0;
    // rgb serves only to test that the attribute is there; the colour itself is read with
    // ReadColor.
    if (CNamedAttributes::GetColorValue(attributes, "background_color", rgb))
    {
        const Graphics::CColor background = ReadColor(attributes, "background_color", Graphics::CColor());
        // background_color sets the edit background too, and background_edit_color, read after it,
        // overrides only that one.
        box.SetBackgroundColor(background);
        box.SetEditBackgroundColor(background);
    }
    if (CNamedAttributes::GetColorValue(attributes, "background_edit_color", rgb))
        box.SetEditBackgroundColor(ReadColor(attributes, "background_edit_color", Graphics::CColor()));
    // Borders stay on unless show_edges is exactly "false".
    box.SetBordered(!Handler::Is(attributes, "show_edges", "false"));
    box.SetFont(handler.CurrentFont());
    box.SetUpdateWhileTyping(Handler::Is(attributes, "change_on_type", "true"));
    const bool attributed = handler.ApplyNativeWidgetAttributes(&box, attributes);
    // Missing sides give a default of 100 by 20.
    const Core::C2DSize size(CNamedAttributes::GetInt(attributes, "width", 100),
                             CNamedAttributes::GetInt(attributes, "height", 20));
    box.SetSize(size);
    const bool placed = handler.AddNativeWidget(&box, attributes, size, false, false, true);
    return attributed && placed;
}

void ApplyTooltipStyle(Handler& handler, GUI::Widgets::CTooltipBase& tooltip, const Attributes& attributes)
{
    // Missing colours keep the tooltip's own.
    tooltip.SetBackgroundColor(ReadColor(attributes, "background_color", tooltip.GetBackgroundColor()));
    tooltip.SetTextColor(ReadColor(attributes, "text_color", tooltip.GetTextColor()));
    // A missing delay or show time is passed on as -1.
    tooltip.SetDelay(CNamedAttributes::GetInt(attributes, "delay_ms", -1));
    tooltip.SetShowTime(CNamedAttributes::GetInt(attributes, "show_time_ms", -1));
    tooltip.SetShowOnClick(Handler::Is(attributes, "show_on_click", "true"));
    // The element's own font attributes on the default font: tooltips do not inherit the text
    // style around them.
    Graphics::CSharedFont font(Graphics::CFontManager::Instance(), *Graphics::CFont::GetDefaultFontDescription());
    handler.ApplyFontAttributes(font, attributes);
    tooltip.SetFont(font);
}

size_t DrawSampleWeight(Handler& handler, const char* id, bool surface)
{
    // Without an id or a dictionary the weight is 1.
    const ISkinDynamicObjectsDictionary* dictionary = handler.GetModelFactory().GetDictionary();
    if (id == nullptr || *id == 0 || dictionary == nullptr)
        return 1;
    size_t length = 0;
    if (surface)
    {
        auto* found = dynamic_cast<const DataModel::Objects::CParametrizedCaptureSurface*>(
            FindSkinObject<IConstSkinSurface>(*dictionary, id, false));
        if (found != nullptr && found->GetFormula() != nullptr)
            length = found->GetFormula()->GetSourceLength();
    }
    else
    {
        auto* found = dynamic_cast<const DataModel::Objects::CParametrizedCaptureCurve*>(
            FindSkinObject<IConstSkinCurve>(*dictionary, id, false));
        if (found != nullptr && found->GetFormula() != nullptr)
            length = found->GetFormula()->GetSourceLength();
    }
    return Graphics::CDrawAllowance::WeightOfFormula(length);
}

bool OpenDrawAllowance(Handler& handler, const char* element, Graphics::CDrawAllowance& allowance,
                       Core::CLoadAccount::EKind kind, size_t weight, double asked, double pixels, bool sayHeld)
{
    CSkinParser* parser = handler.GetParser();
    // Without a parser or an account nothing is charged and the element goes on; the allowance is
    // then never opened.
    if (parser == nullptr || parser->GetAccount() == nullptr)
        return true;
    // The allowance is opened on the load's account for this kind and weight, then charged with
    // the asked count and the pixels.
    allowance.Open(parser->GetAccount(), kind, weight);
    if (!allowance.Charge(asked, pixels, true))
    {
        // Refused for the load's memory as a whole, not for this kind: the account names it.
        if (parser->GetAccount()->GetSpentKind() == Core::CLoadAccount::eMemory)
        {
            parser->RefuseLoad(element, nullptr);
            return false;
        }
        // The load's one refusal: the elements after this one are not reported again.
        Core::CCharString message;
        message.Format("%s: the skin's drawing asks more than %zu %s; the rest is skipped", element,
                       parser->GetAccount()->GetLimit(kind), Core::CLoadAccount::GetKindName(kind));
        // RefuseLoad gets this element's name with the message, and the element fails.
        parser->RefuseLoad(element, message.GetCString());
        return false;
    }
    // Only when the caller asks for it, the count is above the allowance, and the viewer has
    // pixels; ReportHeld then reports once per load.
    if (sayHeld && asked > double(allowance.GetSamples()) && pixels > 0)
        ReportHeld(handler, element, asked, allowance);
    return true;
}

void RegisterTextAndViewerElements()
{
    // Each element name is mapped to its builder; registering them all from one table keeps names
    // and builders in pairs.
    const struct
    {
        const char* name;
        bool (*build)(Handler&, const Attributes&);
    } builders[] = {
        {"TEXT", &BuildText},
        {"TEXT_FIELD", &BuildTextField},
        {"TEXT_EDIT_BOX", &BuildTextEditBox},
        {"PARAM_TEXT", &BuildParamText},
        {"PARAM_TEXT_EDIT_BOX", &BuildParamTextEditBox},
        {"PARAM_TEXT_CONTROL", &BuildParamTextControl},
        {"PARAM_TOOLTIP", &BuildParamTooltip},
        {"TOOLTIP", &BuildTooltip},
        {"RULER", &BuildRuler},
        {"COLOR_SCALE", &BuildColorScale},
        {"GRID", &BuildGrid},
        {"CURVE_GRAPH", &BuildCurveGraph},
        {"CURVE_GRID", &BuildCurveGrid},
        {"SURFACE_COLORMAP_2DPLOT", &BuildSurfaceColorMap},
    };
    for (const auto& builder : builders)
        CSkinUIElementsHandler::RegisterElementBuilder(builder.name, builder.build);
}

}  // namespace SkinEngine
}  // namespace Quarn
