#pragma once

#include "Quarn/Graphics/DrawAllowance.h"
#include "Quarn/DataModel/CurveViewer.h"
#include "Quarn/DataModel/ParamValueToText.h"
#include "Quarn/DataModel/SurfaceViewer.h"
#include "Quarn/SkinEngine/SkinUIElementsHandler.h"

namespace Quarn {
namespace SkinEngine {

// Plugs in the builders of the text, native-control and tooltip elements (TEXT, TEXT_FIELD,
// TEXT_EDIT_BOX, PARAM_TEXT, PARAM_TEXT_EDIT_BOX, PARAM_TEXT_CONTROL, PARAM_TOOLTIP, TOOLTIP) and
// of the viewer elements (CURVE_GRAPH, CURVE_GRID, GRID, RULER, COLOR_SCALE,
// SURFACE_COLORMAP_2DPLOT). Registering again replaces them.
void RegisterTextAndViewerElements();

// The X and Y mappings of a curve viewer (prefix + "x_", prefix + "y_"), its orientation
// ("orientation" = "vertical") and the orientation published as id + "." + prefix +
// "orientation". False when the model refused a published property.
bool ReadCurveViewerAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::ICurveViewer& viewer,
                               const Containers::IConstNamedAttributes& attributes, const char* prefix);
// The X, Y and Z mappings of a surface viewer (prefix + "x_", "y_", "z_").
bool ReadSurfaceViewerAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::CSurfaceViewer& viewer,
                                 const Containers::IConstNamedAttributes& attributes, const char* prefix);

// The weight of one sample of the curve (or surface) an element names by id: 1 and more for the
// length of its formula when the id names a formula object made so far (an object the skin
// makes later, or one of the plug-in's, weighs 1).
size_t DrawSampleWeight(CSkinUIElementsHandler& handler, const char* id, bool surface);
// Opens a drawer's allowance on the account of the load (kind eDrawSamples or eViewPoints) at
// that weight, and charges what the drawer asks (-1: the most its pixels allow) over its pixels.
// More than the bound per pixel is held, and said in the parse report (unless the skin did not
// ask, with sayHeld false: a default held on a small drawer is no news); more than the account
// has left spends it and refuses the skin. False when refused.
bool OpenDrawAllowance(CSkinUIElementsHandler& handler, const char* element, Graphics::CDrawAllowance& allowance,
                       Core::CLoadAccount::EKind kind, size_t weight, double asked, double pixels,
                       bool sayHeld = true);

// The native text field of TEXT_EDIT_BOX and PARAM_TEXT_EDIT_BOX: the inherited text colour and
// font, "background_color", "background_edit_color", "show_edges", "change_on_type", the native
// widget attributes, and its place (fixed "width" x "height", 100 x 20 by default).
bool SetUpEditBox(CSkinUIElementsHandler& handler, GUI::Widgets::CTextEditBoxBase& box,
                  const Containers::IConstNamedAttributes& attributes);
// "background_color", "text_color", "delay_ms", "show_time_ms", "show_on_click" and a font made
// from the element's own font attributes, not the inherited one.
void ApplyTooltipStyle(CSkinUIElementsHandler& handler, GUI::Widgets::CTooltipBase& tooltip,
                       const Containers::IConstNamedAttributes& attributes);

}  // namespace SkinEngine
}  // namespace Quarn
