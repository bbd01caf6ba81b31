/*
 * Registers the skin element builders for the scratch pad, image joystick, XY pad, XY zoom
 * selector, XY curves graph and the two curve rulers. Each builder pushes the element's text style
 * and creates its widget on the model's placeholder parameter or curve. The handler then adopts
 * the widget, and only the axes whose id attribute is present are bound. Next, every control is
 * set up and the drawer attributes are read, and some properties are published through
 * ExposeElementProperty. Place then sizes the widget and adds it to the skin. Failures are
 * collected in ok as "step() && ok", so a failed step never stops the later ones from running.
 */
#include "Quarn/SkinEngine/XYWidgetElements.h"

#include "Quarn/SkinEngine/TextAndViewerElements.h"

#include <algorithm>
#include <string>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Controls/XY/GUICurveRulers.h"
#include "Quarn/Controls/XY/GUIImageParamJoystick.h"
#include "Quarn/Controls/XY/GUIXYZoomSelector.h"
#include "Quarn/Controls/XY/ParamMouseCoordinates.h"
#include "Quarn/Controls/XY/ParamScratchPad.h"
#include "Quarn/Controls/XY/XYCurvesGraphics.h"
#include "Quarn/DataModel/CaptureValueWrapper.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinParser.h"
#include "Quarn/SkinEngine/SkinUI.h"
#include "Quarn/SkinEngine/TextAndViewerElements.h"

namespace Quarn {
namespace SkinEngine {

namespace {

using Containers::CNamedAttributes;
using DataModel::Objects::CParamInfo;
using namespace DataModel::GUIWidgets;
typedef CSkinUIElementsHandler Handler;
typedef Containers::IConstNamedAttributes Attributes;

// A capture-value wrapper over Obj built from a getter and a setter lambda; TReadOnly below takes
// a getter and a change event instead.
template <class Obj, class T>
using TWritable = DataModel::TCaptureValueWrapper<Obj, DataModel::Objects::IConstParamInfo, CParamInfo, T, T,
                                                  Core::IEventProvider>;
template <class Obj, class T>
using TReadOnly =
    DataModel::TConstCaptureValueWrapper<Obj, DataModel::Objects::IConstParamInfo, CParamInfo, T, Core::IEventProvider>;

// The index matches the x, y, z order of the controls arrays in the builders.
const char* const kAxisPrefixes[3] = {"x_", "y_", "z_"};

// For example, prefix "z_" looks for "z_param_id".
bool HasId(const Attributes& attributes, const char* prefix)
{
    return Handler::Has(attributes, (std::string(prefix) + "param_id").c_str());
}

void WarnNotConnected(Handler& handler, const char* axes)
{
    if (handler.GetLog() == nullptr)
        return;
    const char* file = handler.GetParser() != nullptr ? handler.GetParser()->GetCurrentFile() : "";
    const std::string text = std::string(file != nullptr ? file : "") + ", not connected to any parameter (" + axes + ")";
    handler.GetLog()->AddMessage(Core::IMessageLog::eWarning, text.c_str(), 0);
}

// Widgets are constructed on these, and any axis a builder does not bind stays on them.
ISkinParam& Placeholder(Handler& handler) { return handler.GetSkinUI()->GetModel().GetPlaceholderParam(); }
ISkinCurve& PlaceholderCurve(Handler& handler) { return handler.GetSkinUI()->GetModel().GetPlaceholderCurve(); }

// Size on the drawer, then placement; the drawer's size is the widget's.
bool Place(Handler& handler, GUI::ILightWidget* widget, const Attributes& attributes, bool mouseSensitive)
{
    // An absent width or height gives 0 here, and its auto flag is passed on to the handler.
    const CElementSize size(attributes);
    widget->GetGraphics()->SetSize(size.size);
    return handler.AddLightWidget(widget, attributes, mouseSensitive, size.size, size.autoWidth, size.autoHeight, true);
}

bool BuildScratchPad(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    ISkinParam& placeholder = Placeholder(handler);
    // The returned pointer is the same widget with its own type, so its controls can be reached.
    auto* pad = handler.AdoptLightWidget(new CParamScratchPad(placeholder, placeholder, placeholder), attributes);
    DataModel::Controls::CParamControl* controls[3] = {&pad->xControl, &pad->yControl, &pad->zControl};
    bool any = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Only axes with an id are bound; any records whether at least one was.
        if (HasId(attributes, kAxisPrefixes[axis]))
        {
            handler.BindParam(*controls[axis], attributes, kAxisPrefixes[axis]);
            any = true;
        }
    }
    if (!HasId(attributes, "z_"))
        pad->SetZEnabled(false);  // no dialog on an unconnected axis
    if (!any)
        WarnNotConnected(handler, "x, y or z");
    // Every axis is set up, bound or not, and the "&& ok" order keeps each call running after an
    // earlier failure.
    bool ok = true;
    for (int axis = 0; axis < 3; ++axis)
        ok = handler.SetUpParamControl(*controls[axis], attributes, kAxisPrefixes[axis]) && ok;

    typedef TWritable<CParamScratchPad, int> Wrapper;
    struct
    {
        const char* name;
        void (CParamScratchPad::*set)(int);
        int (CParamScratchPad::*get)() const;
    } const ranges[3] = {{"x_pixel_range", &CParamScratchPad::SetXPixelRange, &CParamScratchPad::GetXPixelRange},
                         {"y_pixel_range", &CParamScratchPad::SetYPixelRange, &CParamScratchPad::GetYPixelRange},
                         {"z_pixel_range", &CParamScratchPad::SetZPixelRange, &CParamScratchPad::GetZPixelRange}};
    for (const auto& range : ranges)
    {
        // -1 doubles as "absent", so an explicit -1 in the skin also keeps the widget's own range.
        const int value = CNamedAttributes::GetInt(attributes, range.name, -1);
        if (value != -1)
            (pad->*range.set)(value);
        // These are copied out so the lambda holds the member pointers themselves and not a
        // reference into the local table, which ends with this function.
        auto set = range.set;
        auto get = range.get;
        // The default is read after any skin value is applied. The upper bound 2147483648 (2^31)
        // is one above the largest int, because INT_MAX has no exact float.
        ok = ExposeElementProperty(handler, attributes, range.name, DataModel::Objects::eParamTypeInteger, 0,
                                   2147483648.0f, float((pad->*get)()), nullptr,
                                   [pad, set, get] {
                                       return new Wrapper(
                                           pad, [get](CParamScratchPad& p) { return (p.*get)(); },
                                           [set](CParamScratchPad& p, int v) { (p.*set)(v); });
                                   }) &&
             ok;
    }
    // Placed last, after the ranges and exposures are in place; the pad takes mouse input.
    return Place(handler, pad, attributes, true) && ok;
}

bool BuildJoystick(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    ISkinParam& placeholder = Placeholder(handler);
    auto* stick =
        handler.AdoptLightWidget(new CGUIImageParamJoystick(placeholder, placeholder, placeholder), attributes);
    DataModel::Controls::CParamControl* controls[3] = {&stick->xControl, &stick->yControl, &stick->zControl};
    bool ok = true;
    bool any = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        const char* prefix = kAxisPrefixes[axis];
        if (HasId(attributes, prefix))
        {
            any = true;
            handler.BindParam(*controls[axis], attributes, prefix);
            // Only a bound axis gets its enabled state exposed.
            ok = handler.GetModelFactory().ExposeEnabled(*controls[axis], attributes, prefix) && ok;
        }
        else
        {
            // Without a z id the joystick's own z handling is turned off as well as the z control.
            if (axis == 2)
                stick->SetZEnabled(false);
            // An unconnected axis never moves.
            controls[axis]->SetEnabled(false);
        }
    }
    if (!any)
        WarnNotConnected(handler, "x, y or z");
    for (int axis = 0; axis < 3; ++axis)
        ok = handler.SetUpParamControl(*controls[axis], attributes, kAxisPrefixes[axis]) && ok;

    CImageJoystickGraphics& drawer = stick->GetJoystickGraphics();
    struct
    {
        const char* suffix;
        int look;
    } const looks[] = {{nullptr, PushableWidget::eNormal},
                       {"_disabled", PushableWidget::eDisabled},
                       {"_hover", PushableWidget::eMouseOver},
                       {"_focus", PushableWidget::eFocused},
                       {"_pushed", PushableWidget::ePushed}};
    for (const auto& look : looks)
    {
        Handler::CNameParts parts;
        // The normal look uses the single part "thumb_image"; the others add a suffix, e.g.
        // {"thumb_image", "_hover"}.
        parts.SetSize(look.suffix != nullptr ? 2 : 1);
        parts[0] = "thumb_image";
        if (look.suffix != nullptr)
            parts[1] = look.suffix;
        // A missing image leaves its look empty; it does not fail the element.
        handler.LoadStateImage(drawer, attributes, parts, look.look);
    }
    // The defaults are the drawer's current margins, so an absent attribute changes nothing.
    drawer.SetHMargin(CNamedAttributes::GetInt(attributes, "h_margin", drawer.GetHMargin()));
    drawer.SetVMargin(CNamedAttributes::GetInt(attributes, "v_margin", drawer.GetVMargin()));

    CPushableWidgetState& look = stick->GetLook();
    // The pushed state is published with the look's value-changed event, so observers follow
    // presses.
    ok = handler.ExposePushedState(look, &CPushableWidgetState::IsPushed, look.GetValueChangedEvent(), attributes) && ok;
    return Place(handler, stick, attributes, true) && ok;
}

bool BuildXYPad(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    ISkinParam& placeholder = Placeholder(handler);
    auto* pad = handler.AdoptLightWidget(new CGUIParamMouseCoordinates(placeholder, placeholder), attributes);
    const bool hasX = HasId(attributes, "x_");
    const bool hasY = HasId(attributes, "y_");
    if (hasX)
        handler.BindParam(pad->xControl, attributes, "x_");
    if (hasY)
        handler.BindParam(pad->yControl, attributes, "y_");
    if (!hasX && !hasY)
        WarnNotConnected(handler, "x or y");
    // Both controls are set up even when unbound, as in the other pads.
    bool ok = handler.SetUpParamControl(pad->xControl, attributes, "x_");
    ok = handler.SetUpParamControl(pad->yControl, attributes, "y_") && ok;
    return Place(handler, pad, attributes, true) && ok;
}

bool BuildZoomSelector(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    ISkinParam& p = Placeholder(handler);
    // All six controls start on the one placeholder; unlike the other pads, no warning is logged
    // when none is bound.
    auto* selector = handler.AdoptLightWidget(new CGUIXYZoomSelector(p, p, p, p, p, p), attributes);
    struct
    {
        const char* prefix;
        DataModel::Controls::CParamControl* control;
    } const axes[] = {{"x_", &selector->xControl},         {"y_", &selector->yControl},
                      {"x_zoom_", &selector->xZoomControl}, {"y_zoom_", &selector->yZoomControl},
                      {"x_offset_", &selector->xOffsetControl}, {"y_offset_", &selector->yOffsetControl}};
    for (const auto& axis : axes)
        if (HasId(attributes, axis.prefix))
            handler.BindParam(*axis.control, attributes, axis.prefix);
    // The selection rectangle is white unless "color" is given.
    selector->GetSelectorGraphics().rectangle.SetColor(
        CNamedAttributes::GetColor(attributes, "color", Graphics::CColor(255, 255, 255)));
    bool ok = true;
    for (const auto& axis : axes)
        ok = handler.SetUpParamControl(*axis.control, attributes, axis.prefix) && ok;
    return Place(handler, selector, attributes, true) && ok;
}

bool BuildXYCurvesGraph(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    ISkinCurve& placeholder = PlaceholderCurve(handler);
    auto* graph = handler.AdoptLightWidget(new CXYCurvesViewer(placeholder, placeholder), attributes);
    // Each curve is bound only when its own "<axis>_curve_id" is present.
    if (Handler::Has(attributes, "x_curve_id"))
        handler.BindCurve(graph->xViewer, attributes, "x_");
    if (Handler::Has(attributes, "y_curve_id"))
        handler.BindCurve(graph->yViewer, attributes, "y_");
    // Viewer attributes are read under the prefixes "x_curve." and "y_curve.", e.g.
    // "x_curve.<name>".
    bool ok = ReadCurveViewerAttributes(handler, graph->xViewer, attributes, "x_curve.");
    ok = ReadCurveViewerAttributes(handler, graph->yViewer, attributes, "y_curve.") && ok;
    CXYCurvesGraphics& drawer = graph->GetXYGraphics();
    drawer.SetColor(CNamedAttributes::GetColor(attributes, "color", handler.CurrentTextColor()));
    drawer.SetPenStyle(Handler::ReadPenStyle(attributes, "pen_style"));
    // Only the exact text "curve" selects curves; any other value or none gives dots.
    drawer.SetGraphStyle(Handler::Is(attributes, "graph_style", "curve") ? CXYCurvesGraphics::eCurve
                                                                          : CXYCurvesGraphics::eDots);
    // Anti-aliasing stays on unless the attribute is exactly "false".
    drawer.SetAntiAlias(!Handler::Is(attributes, "anti_alias", "false"));
    drawer.SetPositionsCount(CNamedAttributes::GetInt(attributes, "positions_count", 1024));

    using DataModel::Objects::eParamTypeBoolean;
    using DataModel::Objects::eParamTypeInteger;
    // Read-only: the X and Y extra pixels are computed by the drawer and share one change event.
    typedef TReadOnly<CXYCurvesGraphics, float> Extra;
    CXYCurvesGraphics* d = &drawer;
    ok = ExposeElementProperty(handler, attributes, "x_extra_pixels", eParamTypeInteger, 0, 2147483648.0f,
                               drawer.GetXExtraPixels(), nullptr,
                               [d] {
                                   return new Extra(
                                       d, [](CXYCurvesGraphics& g) { return g.GetXExtraPixels(); },
                                       &d->GetExtraPixelsChangedEvent());
                               }) &&
         ok;
    ok = ExposeElementProperty(handler, attributes, "y_extra_pixels", eParamTypeInteger, 0, 2147483648.0f,
                               drawer.GetYExtraPixels(), nullptr,
                               [d] {
                                   return new Extra(
                                       d, [](CXYCurvesGraphics& g) { return g.GetYExtraPixels(); },
                                       &d->GetExtraPixelsChangedEvent());
                               }) &&
         ok;
    // A boolean 0..1 published with the value texts "Off;On".
    ok = ExposeElementProperty(handler, attributes, "anti_alias", eParamTypeBoolean, 0, 1,
                               drawer.GetAntiAlias() ? 1.0f : 0.0f, "Off;On",
                               [d] {
                                   return new TWritable<CXYCurvesGraphics, bool>(
                                       d, [](CXYCurvesGraphics& g) { return g.GetAntiAlias(); },
                                       [](CXYCurvesGraphics& g, bool v) { g.SetAntiAlias(v); });
                               }) &&
         ok;
    // The setter maps 1 to curve and any other value to dots.
    ok = ExposeElementProperty(handler, attributes, "graph_style", eParamTypeInteger, 0, 1,
                               float(drawer.GetGraphStyle()), "Dots;Curve",
                               [d] {
                                   return new TWritable<CXYCurvesGraphics, int>(
                                       d, [](CXYCurvesGraphics& g) { return int(g.GetGraphStyle()); },
                                       [](CXYCurvesGraphics& g, int v) {
                                           g.SetGraphStyle(v == 1 ? CXYCurvesGraphics::eCurve : CXYCurvesGraphics::eDots);
                                       });
                               }) &&
         ok;
    ok = ExposeElementProperty(handler, attributes, "positions_count", eParamTypeInteger, 0, 2147483648.0f,
                               float(drawer.GetPositionsCount()), nullptr,
                               [d] {
                                   return new TWritable<CXYCurvesGraphics, int>(
                                       d, [](CXYCurvesGraphics& g) { return g.GetPositionsCount(); },
                                       [](CXYCurvesGraphics& g, int v) { g.SetPositionsCount(v); });
                               }) &&
         ok;
    // A failed placement returns at once, opening no allowance and dropping the earlier results.
    if (!Place(handler, graph, attributes, false))
        return false;
    // Charged once the skin holds the widget: every size and count it takes from then on is
    // charged in turn. A sample evaluates both curves, so it weighs both formulas.
    const Core::C2DSize size = drawer.GetSize();
    // Zero when either side is not positive; a 200 by 100 graph gives 20000.
    const double area = size.width > 0 && size.height > 0 ? double(size.width) * double(size.height) : 0.0;
    // Both curve formulas are weighed because each sample evaluates both curves.
    const size_t weight = DrawSampleWeight(handler, attributes.GetValue("x_curve_id"), false) +
                          DrawSampleWeight(handler, attributes.GetValue("y_curve_id"), false);
    // A negative positions count is charged as 0. The last argument tells whether the skin set
    // "positions_count" itself.
    return OpenDrawAllowance(handler, "XY_CURVES_GRAPH", drawer.GetAllowance(), Core::CLoadAccount::eDrawSamples,
                             weight, double(std::max(drawer.GetPositionsCount(), 0)), area,
                             Handler::Has(attributes, "positions_count")) &&
           ok;
}

bool BuildCurveRuler(Handler& handler, const Attributes& attributes, bool yAxis)
{
    handler.PushTextStyle(attributes);
    ISkinCurve& placeholder = PlaceholderCurve(handler);
    // yAxis picks the ruler class; both are then handled through the CGUICurveRuler base.
    CGUICurveRuler* ruler = handler.AdoptLightWidget(
        yAxis ? static_cast<CGUICurveRuler*>(new CGUIYCurveRuler(placeholder))
              : static_cast<CGUICurveRuler*>(new CGUIXCurveRuler(placeholder)),
        attributes);
    if (Handler::Has(attributes, "curve_id"))
        handler.BindCurve(ruler->viewer, attributes, nullptr);
    // The empty prefix means the ruler reads its viewer attributes unprefixed.
    const bool ok = ReadCurveViewerAttributes(handler, ruler->viewer, attributes, "");
    CGUIRulerGraphics& drawer = ruler->GetRulerGraphics();
    drawer.SetColor(CNamedAttributes::GetColor(attributes, "color", handler.CurrentTextColor()));
    // A vertical ruler takes "v_margin" and a horizontal one "h_margin", defaulting to 0.
    drawer.SetMargin(CNamedAttributes::GetInt(attributes, yAxis ? "v_margin" : "h_margin", 0));
    // Text alignment is on only when the attribute is exactly "center".
    drawer.SetTextAlign(Handler::Is(attributes, yAxis ? "text_v_align" : "text_h_align", "center"));
    drawer.SetFont(handler.CurrentFont());
    const bool formatted = handler.GetModelFactory().ReadValueFormat(drawer.GetLabelText().GetFormatter(), attributes);
    // Place runs first, so the widget is added even when the reading or the format failed.
    return Place(handler, ruler, attributes, false) && ok && formatted;
}

}  // namespace

// For example, width="120" with no height gives a 120 by 0 size, autoWidth false and autoHeight
// true. An explicit -1 also gives 0 but is not automatic, because the auto flags test presence
// only.
CElementSize::CElementSize(const Containers::IConstNamedAttributes& attributes)
{
    const int width = CNamedAttributes::GetInt(attributes, "width", -1);
    const int height = CNamedAttributes::GetInt(attributes, "height", -1);
    autoWidth = !Handler::Has(attributes, "width");
    autoHeight = !Handler::Has(attributes, "height");
    size = Core::C2DSize(width == -1 ? 0 : width, height == -1 ? 0 : height);
}

// The two rulers share one builder through lambdas that pass the axis flag.
void RegisterXYWidgetElementBuilders()
{
    Handler::RegisterElementBuilder("XYZ_PARAM_SCRATCH_PAD", &BuildScratchPad);
    Handler::RegisterElementBuilder("XYZ_IMAGE_PARAM_JOYSTICK", &BuildJoystick);
    Handler::RegisterElementBuilder("XY_PARAM_PAD", &BuildXYPad);
    Handler::RegisterElementBuilder("XY_ZOOM_SELECT_PAD", &BuildZoomSelector);
    Handler::RegisterElementBuilder("XY_CURVES_GRAPH", &BuildXYCurvesGraph);
    Handler::RegisterElementBuilder("CURVE_XSCALE",
                                    [](Handler& h, const Attributes& a) { return BuildCurveRuler(h, a, false); });
    Handler::RegisterElementBuilder("CURVE_YSCALE",
                                    [](Handler& h, const Attributes& a) { return BuildCurveRuler(h, a, true); });
}

}  // namespace SkinEngine
}  // namespace Quarn
