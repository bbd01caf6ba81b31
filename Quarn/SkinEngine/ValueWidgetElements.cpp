/*
 * Adds the skin element builders for image and invisible parameter widgets, action buttons and
 * group boxes, and registers each one under its element name. Each builder follows the same path.
 * It pushes the element's text style and creates the widget on the model's placeholder parameter
 * or action. The handler then adopts the widget and binds it from the attributes. Next, the
 * widget's graphics are configured and its look images loaded, and the widget is added to the
 * layout at the size its graphics computed. A builder runs every step even after one fails, and
 * returns true only if every step that reports a result succeeded.
 */
#include "Quarn/SkinEngine/ValueWidgetElements.h"

#include <algorithm>
#include <initializer_list>

#include "Quarn/Controls/GUIImageActionButton.h"
#include "Quarn/Controls/GUIImageGroupBox.h"
#include "Quarn/Controls/GUIImageParamButton.h"
#include "Quarn/Controls/GUIImageParamDropDownList.h"
#include "Quarn/Controls/GUIImageParamKnob.h"
#include "Quarn/Controls/GUIImageParamMeter.h"
#include "Quarn/Controls/SkinLinearParamSlider.h"
#include "Quarn/SkinEngine/SkinModelFactory.h"
#include "Quarn/SkinEngine/SkinUIElementsHandler.h"

namespace Quarn {
namespace SkinEngine {

namespace {

using Containers::CNamedAttributes;
using namespace DataModel::GUIWidgets;
typedef CSkinUIElementsHandler Handler;
typedef Containers::IConstNamedAttributes Attributes;
typedef Handler::CNameParts CNameParts;

// Builds the list of name pieces that the handler's image loaders take. SetSize fixes the count
// before the indexed writes. For example, Parts({"image", "_hover"}) has two entries, in that
// order.
CNameParts Parts(std::initializer_list<const char*> names)
{
    CNameParts parts;
    parts.SetSize(int(names.size()));
    int i = 0;
    for (const char* name : names)
        parts[i++] = name;
    return parts;
}

// Used both for the direction a control moves in and for how its film strip is laid out, so the
// same attribute value, "horizontal", drives both.
bool IsHorizontal(const Attributes& attributes, const char* name)
{
    return Handler::Is(attributes, name, "horizontal");
}

// Each parameter widget here is constructed on this placeholder before the handler binds the real
// parameter from the attributes.
ISkinParam& PlaceholderParam(Handler& handler)
{
    return handler.GetSkinUI()->GetModel().GetPlaceholderParam();
}

// The film strips of a knob or a parameter button, one per look.
template <class Drawer>
void LoadLookStrips(Handler& handler, Drawer& drawer, const Attributes& attributes)
{
    // Each look reads the image named by "image" plus the look's suffix. The normal look takes no
    // suffix.
    handler.LoadStateImage(drawer, attributes, Parts({"image"}), PushableWidget::eNormal);
    handler.LoadStateImage(drawer, attributes, Parts({"image", "_disabled"}), PushableWidget::eDisabled);
    handler.LoadStateImage(drawer, attributes, Parts({"image", "_hover"}), PushableWidget::eMouseOver);
    handler.LoadStateImage(drawer, attributes, Parts({"image", "_focus"}), PushableWidget::eFocused);
    handler.LoadStateImage(drawer, attributes, Parts({"image", "_pushed"}), PushableWidget::ePushed);
}

// Passes the look's IsPushed getter and its value-changed event, so the handler can publish the
// pushed state as the attributes ask. The handler's result is returned unchanged.
bool ExposePushed(Handler& handler, CPushableWidgetState& look, const Attributes& attributes)
{
    return handler.ExposePushedState(look, &CPushableWidgetState::IsPushed, look.GetValueChangedEvent(), attributes);
}

// "width" and "height" of a bar: the one not given keeps the computed length.
template <class Graphics>
void ApplyBarSize(Graphics& graphics, const Attributes& attributes)
{
    int width = CNamedAttributes::GetInt(attributes, "width", -1);
    int height = CNamedAttributes::GetInt(attributes, "height", -1);
    // -1 means the attribute is absent. With neither attribute given, the computed size stands.
    // With width 40 and no height, the size becomes (40, the computed height).
    if (width == -1 && height == -1)
        return;
    if (width == -1)
        width = graphics.GetSize().width;
    if (height == -1)
        height = graphics.GetSize().height;
    graphics.SetSize(Core::C2DSize(width, height));
}

// Bar, selected bar and thumb images at each (look, suffix) given; then sized to hold them.
template <class Graphics>
void LoadBarImages(Handler& handler, Graphics& graphics, const Attributes& attributes,
                   std::initializer_list<std::pair<int, const char*>> looks)
{
    // Three passes in a fixed order: the bar's normal images, then its selected images, then the
    // thumb. For the look with suffix "_disabled", the passes read image+_disabled,
    // image+_selected+_disabled and thumb_image+_disabled.
    for (const auto& look : looks)
    {
        const bool base = look.second == nullptr;
        handler.LoadStateImage(graphics.GetBar().GetNormalImages(), attributes,
                               base ? Parts({"image"}) : Parts({"image", look.second}), look.first);
    }
    for (const auto& look : looks)
    {
        const bool base = look.second == nullptr;
        handler.LoadStateImage(graphics.GetBar().GetSelectedImages(), attributes,
                               base ? Parts({"image", "_selected"}) : Parts({"image", "_selected", look.second}),
                               look.first);
    }
    for (const auto& look : looks)
    {
        const bool base = look.second == nullptr;
        handler.LoadStateImage(graphics.GetThumb().GetCatalog(), attributes,
                               base ? Parts({"thumb_image"}) : Parts({"thumb_image", look.second}), look.first);
    }
    // Sizes are computed only after every image has been loaded: the bar and the thumb first, then
    // the whole graphics.
    graphics.GetBar().ComputeSize();
    graphics.GetThumb().FitToImages();
    graphics.SetSize(graphics.ComputeSize());
}

// Builds a knob. The film strips are loaded before FitSizeToImage, and the fitted size is what
// AddLightWidget receives, so these steps must keep this order.
bool BuildKnob(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* knob = handler.AdoptLightWidget(new CGUIImageParamKnob(PlaceholderParam(handler)), attributes);
    CParamKnobGraphics& drawer = knob->GetKnobGraphics();
    handler.BindParam(knob->GetControl(), attributes, nullptr);
    // Two images per strip when the attribute is absent.
    drawer.SetImagesCount(CNamedAttributes::GetInt(attributes, "images_count", 2));
    const bool controlled = handler.SetUpParamControl(knob->GetControl(), attributes, nullptr);
    // -1 means absent, in which case the knob keeps its own pixel range.
    const int pixels = CNamedAttributes::GetInt(attributes, "pixel_range", -1);
    if (pixels != -1)
        knob->SetPixelRange(pixels);
    if (IsHorizontal(attributes, "orientation"))
        knob->SetHorizontal(true);
    // Passing false is how a horizontal film strip is selected. Any other value leaves the strip
    // orientation untouched.
    if (IsHorizontal(attributes, "image_orientation"))
        drawer.SetImageOrientation(false);
    LoadLookStrips(handler, drawer, attributes);
    drawer.FitSizeToImage();
    const bool pushed = ExposePushed(handler, knob->GetLook(), attributes);
    // The two false flags sit where PlaceInvisible passes its "width absent" and "height absent"
    // tests. Here the fitted image size is used as given.
    const bool placed = handler.AddLightWidget(knob, attributes, true, drawer.GetSize(), false, false, true);
    return controlled && pushed && placed;
}

// Builds a slider. The bar and thumb centres default to (-1, -1) when their attributes are absent,
// and the margins default to 0.
bool BuildSlider(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* slider = handler.AdoptLightWidget(new CSkinLinearParamSlider(PlaceholderParam(handler)), attributes);
    CSkinParamLinearSliderGraphics& drawer = slider->GetSliderGraphics();
    handler.BindParam(slider->GetControl(), attributes, nullptr);
    const int positions = CNamedAttributes::GetInt(attributes, "positions_count", -1);
    // -1 means absent, which keeps the control's own positions count.
    if (positions != -1)
        slider->GetControl().SetPositionsCount(positions);
    if (IsHorizontal(attributes, "orientation"))
        slider->SetHorizontal(true);
    const bool controlled = handler.SetUpParamControl(slider->GetControl(), attributes, nullptr);
    drawer.GetBar().SetMarginBefore(CNamedAttributes::GetInt(attributes, "margin_before", 0));
    drawer.GetBar().SetMarginAfter(CNamedAttributes::GetInt(attributes, "margin_after", 0));
    drawer.SetBarCentre(Core::C2DPoint(CNamedAttributes::GetInt(attributes, "h_center", -1),
                                       CNamedAttributes::GetInt(attributes, "v_center", -1)));
    drawer.SetThumbCentre(Core::C2DPoint(CNamedAttributes::GetInt(attributes, "thumb_h_center", -1),
                                         CNamedAttributes::GetInt(attributes, "thumb_v_center", -1)));
    // Four looks, with no pushed look. The normal look is the entry with no suffix.
    LoadBarImages(handler, drawer, attributes,
                  {{GUI::IWidgetBase::eStateNormal, nullptr},
                   {GUI::IWidgetBase::eStateDisabled, "_disabled"},
                   {GUI::IWidgetBase::eStateMouseOver, "_hover"},
                   {GUI::IWidgetBase::eStateFocused, "_focus"}});
    // Runs after LoadBarImages, so an explicit width or height overrides the size computed from
    // the images.
    ApplyBarSize(drawer, attributes);
    const int pixels = CNamedAttributes::GetInt(attributes, "pixel_range", -1);
    if (pixels != -1)
        slider->SetPixelRange(pixels);
    const bool placed = handler.AddLightWidget(slider, attributes, true, drawer.GetSize(), false, false, true);
    return controlled && placed;
}

// Builds a meter. It only shows its parameter, so it binds a const parameter to a viewer and
// exposes that viewer's value instead of setting up a control. It has two looks, enabled and
// disabled.
bool BuildMeter(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* meter = handler.AdoptLightWidget(new CGUIImageParamMeter(PlaceholderParam(handler)), attributes);
    CGUIImageParamMeterGraphics& drawer = meter->GetMeterGraphics();
    handler.BindConstParam(meter->GetViewer(), attributes);
    drawer.SetImagesCount(CNamedAttributes::GetInt(attributes, "images_count", 2));
    if (IsHorizontal(attributes, "image_orientation"))
        drawer.SetImageOrientation(false);
    const bool exposed = handler.ExposeViewerValue(meter->GetViewer(), attributes);
    handler.LoadStateImage(drawer, attributes, Parts({"image"}), InactiveWidget::eEnabled);
    handler.LoadStateImage(drawer, attributes, Parts({"image", "_disabled"}), InactiveWidget::eDisabled);
    drawer.FitSizeToImage();
    // Unlike the controls above, meters pass false as the third flag.
    const bool placed = handler.AddLightWidget(meter, attributes, false, drawer.GetSize(), false, false, true);
    return exposed && placed;
}

// Builds a linear meter: a bar meter with two looks, margins defaulting to 0, and an optional
// horizontal bar.
bool BuildLinearMeter(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* meter = handler.AdoptLightWidget(new CGUIImageParamLinearMeter(PlaceholderParam(handler)), attributes);
    CGUIImageParamLinearMeterGraphics& drawer = meter->GetMeterGraphics();
    handler.BindConstParam(meter->GetViewer(), attributes);
    if (IsHorizontal(attributes, "orientation"))
        drawer.GetBar().SetHorizontal(true);
    const bool exposed = handler.ExposeViewerValue(meter->GetViewer(), attributes);
    drawer.GetBar().SetMarginBefore(CNamedAttributes::GetInt(attributes, "margin_before", 0));
    drawer.GetBar().SetMarginAfter(CNamedAttributes::GetInt(attributes, "margin_after", 0));
    LoadBarImages(handler, drawer, attributes,
                  {{InactiveWidget::eEnabled, nullptr}, {InactiveWidget::eDisabled, "_disabled"}});
    ApplyBarSize(drawer, attributes);
    const bool placed = handler.AddLightWidget(meter, attributes, false, drawer.GetSize(), false, false, true);
    return exposed && placed;
}

// The frame of the widgets without images: laid out by the skin unless sized.
bool PlaceInvisible(Handler& handler, GUI::ILightWidget* widget, const Attributes& attributes)
{
    // -1 marks an absent size. It becomes 0 in the size passed to the handler, and the matching
    // flag is set. For example, width 50 with no height gives the size (50, 0) with flags false
    // and true.
    const int width = CNamedAttributes::GetInt(attributes, "width", -1);
    const int height = CNamedAttributes::GetInt(attributes, "height", -1);
    return handler.AddLightWidget(widget, attributes, true, Core::C2DSize(std::max(0, width), std::max(0, height)),
                                  width == -1, height == -1, true);
}

// The images of a pushable widget, then its frame.
template <class Widget>
bool PlacePushable(Handler& handler, Widget* widget, CPushableImageWidgetGraphics& drawer,
                   const Attributes& attributes)
{
    // All three steps run whatever the earlier ones returned.
    const bool images = handler.LoadPushableImages(drawer, attributes);
    const bool pushed = ExposePushed(handler, widget->GetLook(), attributes);
    const bool placed = handler.AddLightWidget(widget, attributes, true, drawer.GetSize(), false, false, true);
    return images && pushed && placed;
}

// Builds a parameter button: a knob-style film strip without pixel range or orientation, plus the
// loop setting.
bool BuildParamButton(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* button = handler.AdoptLightWidget(new CGUIImageParamButton(PlaceholderParam(handler)), attributes);
    CParamKnobGraphics& drawer = button->GetButtonGraphics();
    handler.BindParam(button->GetControl(), attributes, nullptr);
    drawer.SetImagesCount(CNamedAttributes::GetInt(attributes, "images_count", 2));
    if (IsHorizontal(attributes, "image_orientation"))
        drawer.SetImageOrientation(false);
    // Looping stays on unless the attribute is "false".
    button->SetLoop(!Handler::Is(attributes, "loop", "false"));
    const bool controlled = handler.SetUpParamControl(button->GetControl(), attributes, nullptr);
    LoadLookStrips(handler, drawer, attributes);
    drawer.FitSizeToImage();
    const bool pushed = ExposePushed(handler, button->GetLook(), attributes);
    const bool placed = handler.AddLightWidget(button, attributes, true, drawer.GetSize(), false, false, true);
    return controlled && pushed && placed;
}

bool BuildInvisibleParamButton(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* button = handler.AdoptLightWidget(new CGUIInvisibleParamButton(PlaceholderParam(handler)), attributes);
    handler.BindParam(button->GetControl(), attributes, nullptr);
    button->SetLoop(!Handler::Is(attributes, "loop", "false"));
    const bool controlled = handler.SetUpParamControl(button->GetControl(), attributes, nullptr);
    return PlaceInvisible(handler, button, attributes) && controlled;
}

bool BuildToggleSwitch(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* toggle = handler.AdoptLightWidget(new CGUIImageParamToggleSwitch(PlaceholderParam(handler)), attributes);
    // Here the control is set up before the parameter is bound, the reverse of the knob's order.
    const bool controlled = handler.SetUpParamControl(toggle->GetControl(), attributes, nullptr);
    handler.BindParam(toggle->GetControl(), attributes, nullptr);
    return PlacePushable(handler, toggle, toggle->GetSwitchGraphics(), attributes) && controlled;
}

bool BuildInvisibleToggleSwitch(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* toggle = handler.AdoptLightWidget(new CGUIInvisibleParamToggleSwitch(PlaceholderParam(handler)), attributes);
    const bool controlled = handler.SetUpParamControl(toggle->GetControl(), attributes, nullptr);
    handler.BindParam(toggle->GetControl(), attributes, nullptr);
    return PlaceInvisible(handler, toggle, attributes) && controlled;
}

// The menu's control and the format of its item texts, then its binding.
template <class Menu>
bool SetUpMenu(Handler& handler, Menu& menu, const Attributes& attributes)
{
    // The drop-down action carries the control that is set up and bound, and the text viewer whose
    // formatter reads the value format for the item texts.
    CDropDownListButtonAction& action = menu.GetDropDownAction();
    const bool controlled = handler.SetUpParamControl(action.GetControl(), attributes, nullptr);
    const bool formatted = handler.GetModelFactory().ReadValueFormat(action.GetTextViewer().GetFormatter(), attributes);
    handler.BindParam(action.GetControl(), attributes, nullptr);
    return controlled && formatted;
}

bool BuildMenuButton(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* menu = handler.AdoptLightWidget(new CGUIImageParamDropDownList(PlaceholderParam(handler)), attributes);
    const bool configured = SetUpMenu(handler, *menu, attributes);
    return PlacePushable(handler, menu, menu->GetButtonGraphics(), attributes) && configured;
}

bool BuildInvisibleMenuButton(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* menu = handler.AdoptLightWidget(new CGUIInvisibleParamDropDownList(PlaceholderParam(handler)), attributes);
    const bool configured = SetUpMenu(handler, *menu, attributes);
    return PlaceInvisible(handler, menu, attributes) && configured;
}

bool BuildActionButton(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    // Action buttons are made on the model's placeholder action rather than a parameter, and are
    // bound with BindAction.
    auto* button = handler.AdoptLightWidget(
        new CGUIImageActionButton(handler.GetSkinUI()->GetModel().GetPlaceholderAction()), attributes);
    handler.BindAction(*button, attributes);
    return PlacePushable(handler, button, button->GetButtonGraphics(), attributes);
}

bool BuildInvisibleActionButton(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* button = handler.AdoptLightWidget(
        new CGUIInvisibleActionButton(handler.GetSkinUI()->GetModel().GetPlaceholderAction()), attributes);
    handler.BindAction(*button, attributes);
    return PlaceInvisible(handler, button, attributes);
}

// Builds a group box. It loads nine border pieces under the indices in the table: corners 0–3,
// edges 4–7 and the centre 8.
bool BuildGroupBox(Handler& handler, const Attributes& attributes)
{
    handler.PushTextStyle(attributes);
    auto* box = handler.AdoptLightWidget(new CGUIImageGroupBox(), attributes);
    CImageGroupBoxGraphics& drawer = box->GetBoxGraphics();
    static const std::pair<const char*, int> parts[] = {{"_top_left", 0}, {"_top", 4},         {"_top_right", 1},
                                                        {"_left", 5},     {"_center", 8},      {"_right", 6},
                                                        {"_bottom_left", 2}, {"_bottom", 7}, {"_bottom_right", 3}};
    for (const auto& part : parts)
        handler.LoadStateImage(drawer, attributes, Parts({"image", part.first}), part.second);
    const int width = CNamedAttributes::GetInt(attributes, "width", -1);
    const int height = CNamedAttributes::GetInt(attributes, "height", -1);
    // Absent sizes are passed as 0 with their flags set, as in PlaceInvisible.
    const bool placed = handler.AddLightWidget(box, attributes, false,
                                               Core::C2DSize(std::max(0, width), std::max(0, height)), width == -1,
                                               height == -1, true);
    // The drawer is given a size only when both dimensions are explicit. Otherwise it keeps
    // whatever it has after placement.
    if (width != -1 && height != -1)
        drawer.SetSize(Core::C2DSize(width, height));
    return placed;
}

}  // namespace

// Maps each element name to its builder and registers every pair with the handler's static
// registry.
void RegisterValueWidgetElements()
{
    static const std::pair<const char*, bool (*)(Handler&, const Attributes&)> builders[] = {
        {"IMAGE_PARAM_KNOB", &BuildKnob},
        {"IMAGE_PARAM_SLIDER", &BuildSlider},
        {"IMAGE_PARAM_METER", &BuildMeter},
        {"IMAGE_PARAM_LINEAR_METER", &BuildLinearMeter},
        {"IMAGE_PARAM_BUTTON", &BuildParamButton},
        {"IMAGE_PARAM_TOGGLE_SWITCH", &BuildToggleSwitch},
        {"IMAGE_PARAM_MENU_BUTTON", &BuildMenuButton},
        {"IMAGE_ACTION_BUTTON", &BuildActionButton},
        {"INVISIBLE_PARAM_BUTTON", &BuildInvisibleParamButton},
        {"INVISIBLE_PARAM_TOGGLE_SWITCH", &BuildInvisibleToggleSwitch},
        {"INVISIBLE_PARAM_MENU_BUTTON", &BuildInvisibleMenuButton},
        {"INVISIBLE_ACTION_BUTTON", &BuildInvisibleActionButton},
        {"IMAGE_GROUP_BOX", &BuildGroupBox},
    };
    for (const auto& builder : builders)
        CSkinUIElementsHandler::RegisterElementBuilder(builder.first, builder.second);
}

}  // namespace SkinEngine
}  // namespace Quarn
