#pragma once

#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// Skins of many copies of one widget kind bound to objects of the skin's model, for the tests and
// the benchmarks that open them: every widget kind that binds a parameter, its information, a
// curve, a surface, a string, an action or a collection. The copies sit in a REPEAT, all bound to
// one object, or each to its own (the element account then holds half as many: each brings its
// object). Each widget is 4 x 4 pixels, so the copies' count, not their pixels, weighs.
struct CBoundWidgetKind
{
    const char* key;
    const char* element;
    // The model element of the object of id, and one copy of the widget bound to the object of id.
    std::function<std::string(const std::string& id)> object;
    std::function<std::string(const std::string& id)> widget;
    // The copies of a smaller and of the largest skin, bound to one object and each to its own.
    int fewer = 1000;
    int most = 1990;
    int fewerOwn = 500;
    int mostOwn = 995;
    // Each own object is compiled from a formula: the own skins are held to what the formula
    // account and the load's time allow (a formula's compile costs about a millisecond).
    bool formulas = false;
};

inline std::string BoundParam(const std::string& id) { return "<PARAM id=\"" + id + "\"/>"; }
// A curve without a formula: a formula's compile costs far more than a binding, and the formula
// account holds a load to about 500 of them.
inline std::string BoundCurve(const std::string& id) { return "<CURVE id=\"" + id + "\"/>"; }
inline std::string BoundSurface(const std::string& id)
{
    return "<FORMULA_SURFACE id=\"" + id + "\" formula=\"x*y\"/>";
}
inline std::string BoundString(const std::string& id) { return "<STRING id=\"" + id + "\" default=\"s\"/>"; }
inline std::string BoundAction(const std::string& id)
{
    return "<FUNCTION_INVOKE_ACTION id=\"" + id + "\" function=\"OpenUrl\" arg_url=\"'file:///nowhere'\"/>";
}
inline std::string BoundCollection(const std::string& id)
{
    return "<COLLECTION id=\"" + id + "\" count=\"1\"><PARAM id=\"$item_id$.p\"/></COLLECTION>";
}

// A widget of the element, each attribute of bindings naming the object (with the suffix).
inline std::function<std::string(const std::string&)> BoundWidget(const char* element,
                                                                   std::vector<const char*> bindings,
                                                                   const char* suffix = "")
{
    return [element, bindings, suffix](const std::string& id) {
        std::string widget = std::string("<") + element;
        for (const char* binding : bindings)
            widget += std::string(" ") + binding + "=\"" + id + suffix + "\"";
        return widget + " width=\"4\" height=\"4\"/>";
    };
}

inline const std::vector<CBoundWidgetKind>& BoundWidgetKinds()
{
    static const std::vector<CBoundWidgetKind> kinds = {
        {"knob", "IMAGE_PARAM_KNOB", BoundParam, BoundWidget("IMAGE_PARAM_KNOB", {"param_id"})},
        {"slider", "IMAGE_PARAM_SLIDER", BoundParam, BoundWidget("IMAGE_PARAM_SLIDER", {"param_id"})},
        {"meter", "IMAGE_PARAM_METER", BoundParam, BoundWidget("IMAGE_PARAM_METER", {"param_id"})},
        {"linear_meter", "IMAGE_PARAM_LINEAR_METER", BoundParam,
         BoundWidget("IMAGE_PARAM_LINEAR_METER", {"param_id"})},
        {"param_button", "IMAGE_PARAM_BUTTON", BoundParam, BoundWidget("IMAGE_PARAM_BUTTON", {"param_id"})},
        {"toggle_switch", "IMAGE_PARAM_TOGGLE_SWITCH", BoundParam,
         BoundWidget("IMAGE_PARAM_TOGGLE_SWITCH", {"param_id"})},
        {"menu_button", "IMAGE_PARAM_MENU_BUTTON", BoundParam, BoundWidget("IMAGE_PARAM_MENU_BUTTON", {"param_id"})},
        {"invisible_button", "INVISIBLE_PARAM_BUTTON", BoundParam,
         BoundWidget("INVISIBLE_PARAM_BUTTON", {"param_id"})},
        {"invisible_toggle", "INVISIBLE_PARAM_TOGGLE_SWITCH", BoundParam,
         BoundWidget("INVISIBLE_PARAM_TOGGLE_SWITCH", {"param_id"})},
        {"invisible_menu", "INVISIBLE_PARAM_MENU_BUTTON", BoundParam,
         BoundWidget("INVISIBLE_PARAM_MENU_BUTTON", {"param_id"})},
        {"param_text", "PARAM_TEXT", BoundParam, BoundWidget("PARAM_TEXT", {"param_id"})},
        {"param_edit_box", "PARAM_TEXT_EDIT_BOX", BoundParam, BoundWidget("PARAM_TEXT_EDIT_BOX", {"param_id"})},
        {"param_text_control", "PARAM_TEXT_CONTROL", BoundParam, BoundWidget("PARAM_TEXT_CONTROL", {"param_id"})},
        {"param_tooltip", "PARAM_TOOLTIP", BoundParam, BoundWidget("PARAM_TOOLTIP", {"param_id"})},
        {"xy_pad", "XY_PARAM_PAD", BoundParam, BoundWidget("XY_PARAM_PAD", {"x_param_id", "y_param_id"})},
        {"scratch_pad", "XYZ_PARAM_SCRATCH_PAD", BoundParam,
         BoundWidget("XYZ_PARAM_SCRATCH_PAD", {"x_param_id", "y_param_id", "z_param_id"})},
        {"joystick", "XYZ_IMAGE_PARAM_JOYSTICK", BoundParam,
         BoundWidget("XYZ_IMAGE_PARAM_JOYSTICK", {"x_param_id", "y_param_id", "z_param_id"})},
        {"zoom_select", "XY_ZOOM_SELECT_PAD", BoundParam,
         BoundWidget("XY_ZOOM_SELECT_PAD", {"x_param_id", "y_param_id", "x_zoom_param_id", "y_zoom_param_id",
                                            "x_offset_param_id", "y_offset_param_id"})},
        {"ruler", "RULER", BoundParam, BoundWidget("RULER", {"param_info_id"}, ".info")},
        {"color_scale", "COLOR_SCALE", BoundParam, BoundWidget("COLOR_SCALE", {"param_info_id"}, ".info")},
        {"grid", "GRID", BoundParam, BoundWidget("GRID", {"x_param_info_id", "y_param_info_id"}, ".info")},
        {"curve_graph", "CURVE_GRAPH", BoundCurve, BoundWidget("CURVE_GRAPH", {"curve_id"})},
        {"curve_grid", "CURVE_GRID", BoundCurve, BoundWidget("CURVE_GRID", {"curve_id"})},
        {"curve_xscale", "CURVE_XSCALE", BoundCurve, BoundWidget("CURVE_XSCALE", {"curve_id"})},
        {"curve_yscale", "CURVE_YSCALE", BoundCurve, BoundWidget("CURVE_YSCALE", {"curve_id"})},
        {"xy_curves", "XY_CURVES_GRAPH", BoundCurve, BoundWidget("XY_CURVES_GRAPH", {"x_curve_id", "y_curve_id"})},
        {"colormap", "SURFACE_COLORMAP_2DPLOT", BoundSurface, BoundWidget("SURFACE_COLORMAP_2DPLOT", {"surface_id"}),
         1000, 1990, 100, 200, true},
        {"string_text", "TEXT", BoundString, BoundWidget("TEXT", {"string_id"})},
        {"text_field", "TEXT_FIELD", BoundString, BoundWidget("TEXT_FIELD", {"string_id"})},
        {"text_edit_box", "TEXT_EDIT_BOX", BoundString, BoundWidget("TEXT_EDIT_BOX", {"string_id"})},
        {"action_button", "IMAGE_ACTION_BUTTON", BoundAction, BoundWidget("IMAGE_ACTION_BUTTON", {"action_id"})},
        {"invisible_action", "INVISIBLE_ACTION_BUTTON", BoundAction,
         BoundWidget("INVISIBLE_ACTION_BUTTON", {"action_id"})},
        // A FOREACH's item is charged beside what it makes: four elements a copy, so a quarter of
        // the copies; each own collection brings its item and the item's parameter.
        {"foreach", "FOREACH", BoundCollection,
         [](const std::string& id) {
             return "<FOREACH collection_id=\"" + id + "\"><TEXT value=\"x\" width=\"4\" height=\"4\"/></FOREACH>";
         },
         248, 495, 124, 248},
    };
    return kinds;
}

// What goes inside SKIN: count copies of the kind's widget, all bound to one object or each to
// its own.
inline std::string BoundWidgetSkin(const CBoundWidgetKind& kind, int count, bool own)
{
    const std::string repeat = "<REPEAT count=\"" + std::to_string(count) + "\" index_name=\"i\">";
    const std::string id = own ? "o$i$" : "o";
    const std::string model = own ? repeat + kind.object(id) + "</REPEAT>" : kind.object(id);
    return "<MODEL>" + model + "</MODEL><LAYER_STACK>" + repeat + kind.widget(id) + "</REPEAT></LAYER_STACK>";
}

}  // namespace TestSupport
