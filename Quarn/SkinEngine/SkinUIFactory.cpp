/*
 * Builds a skin window from a skin file in two parser passes and configures the window from the
 * SKIN root element. PreParse registers the pre-pass handlers and runs the parser once. Parse then
 * resets the parser, registers the SKIN handlers and the element handlers, and parses again. It
 * clears preParsed afterward, so the next Parse repeats both passes. BeginSkin sets the window's
 * properties, chooses a background and a size, creates the root layout cell, pushes the window as
 * parent and exposes window.opacity and window.loaded to the model; EndSkin pops what BeginSkin
 * pushed and builds the widgets.
 */
#include "Quarn/SkinEngine/SkinUIFactory.h"

#include <cstring>
#include <memory>
#include <string>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Graphics/ColorDrawer.h"
#include "Quarn/Graphics/ImageGraphics.h"
#include "Quarn/GUI/GraphicsLightWidget.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/WidgetElements.h"

namespace Quarn {
namespace SkinEngine {

using Containers::CNamedAttributes;

CSkinUIFactory::CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWindow* window,
                               GUI::CResourcesManager* resourcesManager)
    : log(log),
      parser(parser),
      preParsed(false),
      window(window),
      lightRoot(false),
      handler(log, parser, window->GetSkinData(), resourcesManager, nullptr)
{
    RegisterWidgetElementBuilders();
    // Handler state starts from a fresh CHandlerState before the SKIN and element handlers are
    // registered.
    ResetHandlerState();
    RegisterElements();
}

CSkinUIFactory::~CSkinUIFactory()
{
    // Drops whatever a parse left in the handler before the handler itself is destroyed.
    ResetHandlerState();
}

void CSkinUIFactory::Report(int type, const char* text)
{
    if (log != nullptr)
        log->AddMessage(type, text, 0);
}

std::string SkinWindowAreaError(int width, int height)
{
    // Returns an empty string when the area fits, else the message. The product is taken in long
    // long so two large int extents cannot overflow before the compare. With one side -1 and the
    // other a valid extent, the product is at most zero, so it passes.
    if (static_cast<long long>(width) * height <= kMaxSkinWindowArea)
        return std::string();
    return "The skin's window of " + std::to_string(width) + " x " + std::to_string(height) + " pixels has more than the " +
           std::to_string(kMaxSkinWindowArea) + " pixels a skin's window may have.";
}

bool CSkinUIFactory::CheckWindowExtent(const char* name, int value)
{
    // -1 stands for an absent attribute and always passes. A value such as -2, or any value above
    // kMaxSkinWindowExtent, gives an error whose last word follows the name: "wide." for width and
    // "high." otherwise.
    if (value == -1 || (value >= 0 && value <= kMaxSkinWindowExtent))
        return true;
    const std::string text = std::string("SKIN \"") + name + "\" of " + std::to_string(value) +
                             " is out of range: a skin's window is 0 to " + std::to_string(kMaxSkinWindowExtent) +
                             " pixels " + (std::strcmp(name, "width") == 0 ? "wide." : "high.");
    Report(Core::IMessageLog::eError, text.c_str());
    return false;
}

bool CSkinUIFactory::PreParse(const char* path)
{
    // preParsed is true while the pre-pass runs and afterward holds its result, so a failed
    // pre-pass makes the next Parse try it again.
    preParsed = true;
    parser->Reset();
    parser->SetRootElement("SKIN");
    Report(Core::IMessageLog::eInformation, "Pre-Parsing the model...");
    // The pre-pass handlers and the model's variables must be in place before the parser starts
    // reading.
    handler.RegisterPrePassHandlers();
    handler.GetModelFactory().PassVariablesToParser();
    preParsed = parser->Parse(path);
    return preParsed;
}

bool CSkinUIFactory::Parse(const char* path)
{
    // A pre-pass already done through PreParse is reused; otherwise it runs now, and its failure
    // falls through to the fatal error.
    if (preParsed || PreParse(path))
    {
        Report(Core::IMessageLog::eInformation, "Parsing the skin...");
        parser->Reset();
        parser->SetRootElement("SKIN");
        // After Reset, the main pass installs the SKIN and element handlers and passes the
        // variables again.
        RegisterElements();
        handler.GetModelFactory().PassVariablesToParser();
        if (parser->Parse(path))
        {
            // Cleared on success and failure alike, so each later Parse call starts with a fresh
            // pre-pass.
            preParsed = false;
            return true;
        }
    }
    Report(Core::IMessageLog::eError, "Fatal error: skin parsing failed");
    preParsed = false;
    return false;
}

void CSkinUIFactory::RegisterElements()
{
    parser->AddBeginElementHandler(
        "SKIN", new Core::TArgReturnCommand<CSkinUIFactory, bool, const Containers::IConstNamedAttributes&>(
                    this, &CSkinUIFactory::BeginSkin));
    parser->AddEndElementHandler("SKIN", new Core::TReturnCommand<CSkinUIFactory, bool>(this, &CSkinUIFactory::EndSkin));
    handler.RegisterElementHandlers();
}

void CSkinUIFactory::ResetHandlerState()
{
    handler.SetHandlerState(CSkinUIElementsHandler::CHandlerState());
    handler.Clear();
    lightRoot = false;
}

bool CSkinUIFactory::BeginSkin(const Containers::IConstNamedAttributes& attributes)
{
    typedef CSkinUIElementsHandler H;
    bool ok = handler.GetModelFactory().BeginModel(attributes);
    handler.PushTextStyle(attributes);

    // show_info is off unless it is "true"; show_warnings is on unless it is "false".
    window->SetShowInfo(H::Is(attributes, "show_info", "true"));
    window->SetShowWarnings(!H::Is(attributes, "show_warnings", "false"));
    window->SetName(attributes.GetValue("name"));
    window->SetAuthor(attributes.GetValue("author"));
    window->SetComment(attributes.GetValue("comment"));
    window->SetEngineVersion(kEngineLanguageVersion);
    window->SetLanguageVersion(attributes.GetValue("language_version"));
    // A refresh_priority that is present but is neither "normal" nor "high" sets mode 0; an absent
    // one leaves the timer mode untouched.
    if (H::Has(attributes, "refresh_priority"))
    {
        int mode = 0;
        if (H::Is(attributes, "refresh_priority", "normal"))
            mode = 1;
        else if (H::Is(attributes, "refresh_priority", "high"))
            mode = 2;
        window->SetTimerMode(mode);
    }

    // The background and the size it asks for.
    Core::C2DSize size(0, 0);
    // Ours until the window or its root widget takes it.
    std::unique_ptr<Graphics::C2DGraphicsBase> background;
    bool followsContent = true;
    CSkinUIElementsHandler::CImageResult image = handler.LoadImage(attributes, "background_image");
    if (image.image)
    {
        std::unique_ptr<Graphics::CImageGraphics> drawer(new Graphics::CImageGraphics());
        drawer->SetLoadAccount(parser->GetAccount());
        drawer->SetImage(*image.image, image.mouseMask.get());
        // When both repeat and stretch are "true", stretch's mode 2 is set last and wins. The size
        // still follows content, because repeat alone decides followsContent.
        const bool repeat = H::Is(attributes, "repeat", "true");
        if (repeat)
            drawer->SetDrawMode(1);
        if (H::Is(attributes, "stretch", "true"))
            drawer->SetDrawMode(2);
        // A non-repeating image, stretched or not, asks for its own size and turns auto-sizing
        // off.
        if (!repeat)
            size = drawer->GetImageSize();
        followsContent = repeat;
        background = std::move(drawer);
    }
    else
    {
        // Without an image the background is a color, black by default, and the size follows
        // content.
        background.reset(new Graphics::CColorDrawer(
            CNamedAttributes::GetColor(attributes, "background_color", Graphics::CColor(0, 0, 0)), true));
    }
    int width = CNamedAttributes::GetInt(attributes, "width", -1);
    int height = CNamedAttributes::GetInt(attributes, "height", -1);
    // The window's size is checked before anything converts it: a size no window can have makes
    // the skin fail, and the window keeps its own size meanwhile.
    const bool widthFits = CheckWindowExtent("width", width);
    const bool heightFits = CheckWindowExtent("height", height);
    // An out-of-range extent is treated as absent here, but autoWidth and autoHeight below still
    // see the attribute as present.
    if (!widthFits)
        width = -1;
    if (!heightFits)
        height = -1;
    const std::string areaError = SkinWindowAreaError(width, height);
    if (!areaError.empty())
    {
        Report(Core::IMessageLog::eError, areaError.c_str());
        width = -1;
        height = -1;
    }
    // Given extents replace the window's current ones side by side, overriding an image's size.
    // For example, width 300 with no height on a 200 x 100 window gives 300 x 100.
    if (width != -1 || height != -1)
    {
        const Core::C2DSize current = window->GetSize();
        size = Core::C2DSize(width != -1 ? width : current.width, height != -1 ? height : current.height);
    }
    const bool autoWidth = !H::Has(attributes, "width") && followsContent;
    const bool autoHeight = !H::Has(attributes, "height") && followsContent;

    CSkinUIElementsHandler::CHandlerState prepared;
    // Light mode is on unless light_mode is "false". In light mode a light root widget is built
    // unless system_widget is "true".
    prepared.lightMode = !H::Is(attributes, "light_mode", "false");

    GUI::CWidgetLayoutCell* rootCell = nullptr;
    bool placed = false;
    if (prepared.lightMode && !H::Is(attributes, "system_widget", "true"))
    {
        lightRoot = true;
        const CNamedAttributes none;
        // The root cell gets no attributes, a zero size and auto-sizing on both axes; the SKIN
        // attributes, the size and the auto flags go to the light root widget instead.
        rootCell = handler.CreateWidgetLayoutCell(window, none, Core::C2DSize(0, 0), true, true, false);
        handler.PushParent(window, nullptr);
        background->SetSize(size);
        // Allocated before the drawer is let go, which the widget owns as its construction begins.
        auto* root = new GUI::LightWidgets::CGraphicsLightWidget(background.release(), true);
        placed = handler.AddLightWidget(root, attributes, false, size, autoWidth, autoHeight, true);
    }
    else
    {
        lightRoot = false;
        // The native window itself takes the background and the SKIN attributes, and its layout
        // cell gets the size.
        window->SetBackground(background.release());
        placed = handler.ApplyNativeWidgetAttributes(window, attributes);
        rootCell = handler.CreateWidgetLayoutCell(window, attributes, size, autoWidth, autoHeight, true);
        handler.PushParent(window, nullptr);
    }
    // rootCell may be null; the result then reports failure while the rest of the setup still
    // runs.
    if (rootCell != nullptr)
        rootCell->SetAutoUpdate(false);
    prepared.groupCell = rootCell;
    // The prepared state, with the root cell as group cell, replaces the one ResetHandlerState
    // set.
    handler.SetHandlerState(prepared);

    float opacity = 1.0f;
    const char* opacityText = attributes.GetValue("window.opacity");
    // Opacity is set only when the attribute is non-empty; otherwise 1 is just the default shown
    // by the exposed property.
    if (opacityText != nullptr && *opacityText != 0)
    {
        opacity = H::ReadOpacity(opacityText);
        window->SetOpacity(opacity);
    }

    ISkinModel& model = *handler.GetModelFactory().GetModel();
    ISkinModelExposure& registry = *handler.GetModelFactory().GetReferenceRegistry();
    typedef DataModel::TCaptureValueWrapper<ISkinWindow, DataModel::Objects::IConstParamInfo,
                                            DataModel::Objects::CParamInfo, float, float, Core::IEventProvider>
        OpacityWrapper;
    typedef DataModel::TConstCaptureValueWrapper<ISkinWindow, DataModel::Objects::IConstParamInfo,
                                                 DataModel::Objects::CParamInfo, bool, Core::IEventProvider>
        LoadedWrapper;
    // The lambdas capture this copy of the window pointer rather than the factory, so the model's
    // wrappers refer only to the window.
    ISkinWindow* w = window;
    // window.opacity is writable in 0..1 and shown with two decimals; window.loaded is read-only,
    // with the texts "Not loaded" and "Loaded".
    const bool opacityExposed = ExposeWhereReferenced(
        model, registry, "window.opacity",
        MakeExposedInfo(DataModel::Objects::eParamTypeFloat, "Window Opacity", 0, 1, opacity, nullptr, "%.2f"), [w] {
            return new OpacityWrapper(
                w, [](ISkinWindow& t) { return t.GetOpacity(); }, [](ISkinWindow& t, float v) { t.SetOpacity(v); },
                nullptr, nullptr, &w->GetOpacityChangedEvent());
        });
    const bool loadedExposed = ExposeWhereReferenced(
        model, registry, "window.loaded",
        MakeExposedInfo(DataModel::Objects::eParamTypeBoolean, "Window Loaded", 0, 1, 0, "Not loaded;Loaded"), [w] {
            return new LoadedWrapper(w, [](ISkinWindow& t) { return t.IsLoaded(); }, &w->GetLoadedEvent());
        });
    // Every check has run by this point, so one bad attribute still leaves a fully configured
    // window while the skin as a whole fails.
    return ok && widthFits && heightFits && areaError.empty() && placed && rootCell != nullptr && opacityExposed && loadedExposed;
}

bool CSkinUIFactory::EndSkin()
{
    // The native branch pops one parent and one element state here; the light-root branch needs
    // one more of each.
    handler.PopParent();
    if (lightRoot)
    {
        handler.PopParent();
        handler.PopElementState();
    }
    handler.PopElementState();
    return handler.BuildWidgets();
}

}  // namespace SkinEngine
}  // namespace Quarn
