#pragma once

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Controls/PushableWidgetState.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/Connect.h"
#include "Quarn/Core/MessageLog.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/DataModel/ParamViewer.h"
#include "Quarn/DataModel/ParamViewerConfig.h"
#include "Quarn/Graphics/Font.h"
#include "Quarn/Graphics/FontManager.h"
#include "Quarn/Graphics/Image.h"
#include "Quarn/Graphics/TextDrawer.h"
#include "Quarn/GUI/Cursor.h"
#include "Quarn/GUI/LightWidgetAdapter.h"
#include "Quarn/GUI/LightWidgetLayoutCell.h"
#include "Quarn/GUI/ResourcesManager.h"
#include "Quarn/GUI/WidgetLayoutCell.h"
#include "Quarn/Layout/GroupLayoutCell.h"
#include "Quarn/Layout/TableLayoutCell.h"
#include "Quarn/SkinEngine/SkinModelFactory.h"
#include "Quarn/SkinEngine/SkinObjects.h"
#include "Quarn/SkinEngine/SkinParser.h"
#include "Quarn/SkinEngine/SkinUI.h"
#include "Quarn/SkinEngine/SkinUIExposure.h"

namespace Quarn {
namespace GUI {
namespace Widgets {
class CTextEditBoxBase;
class CTooltipBase;
}  // namespace Widgets
}  // namespace GUI

namespace SkinEngine {

class CSkinUIElementsHandler;
class CSkinUICollectionItemFactory;

// The skin language's version that this engine reads.
extern const char* const kEngineLanguageVersion;

// The largest width and height of a skin's window: a host places the editor in a rectangle of
// 16-bit coordinates, and a larger window could not be shown whole anywhere.
const int kMaxSkinWindowExtent = 32767;
// The most pixels a skin's window may have (4096 x 2048, or any shape of that area: a 4K display
// whole). The editor keeps about 8 bytes for every pixel of its window, the window's drawing
// cached off screen and its backing store, first touched when it opens, so the area, not the
// sides alone, bounds what a skin can make it hold: a window at the bound opens in about half a
// second and 65 MB.
const long long kMaxSkinWindowArea = 8388608;
// The report's error for a window of that size when it has more pixels than kMaxSkinWindowArea,
// else an empty text.
std::string SkinWindowAreaError(int width, int height);

// Registers a begin (end) handler of the UI elements with the parser; the parser owns the
// command whatever the result.
bool AddBeginHandler(CSkinParser* parser, const char* name, CSkinUIElementsHandler* handler,
                     bool (CSkinUIElementsHandler::*member)(const Containers::IConstNamedAttributes&));
bool AddEndHandler(CSkinParser* parser, const char* name, CSkinUIElementsHandler* handler,
                   bool (CSkinUIElementsHandler::*member)());

// Turns the UI elements of a skin into widgets, layout cells and model exposures. It keeps the
// nesting of the open elements in stacks (layout cells, tables, parents, 3D parents, fonts, text
// colours), places every widget under its parent, and keeps the native widgets unopened until
// the skin is complete, when they are created in document order.
//
// It embeds the skin model factory, so that the MODEL part of the skin and the model objects
// that widgets name by id are built in the same two passes; widget bindings are connected when
// the model ends.
//
// The builders of the widget families live with the widgets and plug in by element name
// (RegisterElementBuilder); an element whose builder is not plugged in is skipped by the
// parser as an unknown tag.
class CSkinUIElementsHandler : public ISkinWidgetOpenList
{
public:
    typedef Containers::IConstNamedAttributes Attributes;
    typedef std::function<bool(CSkinUIElementsHandler&, const Attributes&)> ElementBuilder;

    // Where the next element is built: the default of every stack when the stack is empty, and
    // what a collection item continues from.
    class CHandlerState
    {
    public:
        CHandlerState();

        Layout::IGroupLayoutCell* groupCell;
        Layout::ILayoutCell* groupInsertionPoint;
        Layout::CTableLayoutCell* tableCell;
        Layout::ITableLayoutRow* tableRow;
        GUI::IWidget* nativeParent;
        GUI::ILightWidget* lightParent;
        GUI::IWidget* lastNativeWidget;
        GUI::ILightWidget* lastLightWidget;
        void* parent3D;
        // Null for the default font, made when first asked for: every item slot of a collection
        // holds a state, and most never ask.
        std::shared_ptr<Graphics::CSharedFont> font;
        unsigned int textColor;  // red | green << 8 | blue << 16
        bool lightMode;
    };

    // The image of an image attribute, its hit-test mask and whether it has alpha; both
    // references are owned.
    struct CImageResult
    {
        std::unique_ptr<Graphics::ISharedImage> image;
        std::unique_ptr<Graphics::ISharedBitmap> mouseMask;
        bool hasAlpha = false;
    };

    CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skinUI,
                           GUI::CResourcesManager* resourcesManager, ISkinUI* parentSkinUI);
    ~CSkinUIElementsHandler() override;

    CSkinUIElementsHandler(const CSkinUIElementsHandler&) = delete;
    CSkinUIElementsHandler& operator=(const CSkinUIElementsHandler&) = delete;

    // The builder of a widget element, for every handler made afterwards; an empty builder
    // removes it. Only the elements of the UI vocabulary can be plugged in.
    static bool RegisterElementBuilder(const char* name, ElementBuilder builder);

    void RegisterElementHandlers();
    void RegisterPrePassHandlers();

    // ISkinWidgetOpenList
    void AddOpenWidget(GUI::IChildCreate* widget, Core::ICommand* command) override;
    void RemoveOpenWidget(GUI::IChildCreate* widget) override;
    // Null: the handler itself.
    void SetOpenWidgetList(ISkinWidgetOpenList* list) { openList = list != nullptr ? list : this; }
    void SetAutoUpdateOnBuild(bool value) { autoUpdateOnBuild = value; }

    CHandlerState CaptureHandlerState();
    CHandlerState GetHandlerState();
    void SetHandlerState(const CHandlerState& state);
    void Clear();
    bool BuildWidgets();

    CSkinModelFactory& GetModelFactory() { return *modelFactory; }
    // Builds into the next collection item's skin UI from now on. The handlers stay registered
    // with the parser, so that one handler serves every item of a collection; the model part
    // starts afresh on the item's own model, and the stacks are empty.
    void BeginItem(ISkinUI* itemUI);
    // The model begin of a collection item's body: the item's skin UI also takes the timer mode
    // of the skin around it.
    bool BeginItemModel();
    ISkinUI* GetSkinUI() { return skinUI; }
    CSkinParser* GetParser() { return parser; }
    Core::IMessageLog* GetLog() { return log; }

    // Element handlers of this builder.
    bool BuildGroup(const Attributes& attributes, int layoutType);
    bool BuildColumn(const Attributes& attributes) { return BuildGroup(attributes, Layout::eLayoutColumn); }
    bool BuildRow(const Attributes& attributes) { return BuildGroup(attributes, Layout::eLayoutRow); }
    bool BuildLayerStack(const Attributes& attributes) { return BuildGroup(attributes, Layout::eLayoutStack); }
    bool BuildCell(const Attributes& attributes);
    bool BuildTable(const Attributes& attributes);
    bool BuildTableRow(const Attributes& attributes);
    bool BuildImage(const Attributes& attributes);
    bool LoadFont(const Attributes& attributes);
    bool BeginCollection(const Attributes& attributes);
    bool BeginForEach(const Attributes& attributes);

    bool EndWidget();
    bool EndGroup();
    bool EndTable();
    bool EndTableRow();
    bool EndView3D();
    bool End3DObject();
    bool EndTooltip() { return true; }
    bool EndCollection();
    bool EndForEach();

    // Shared steps of the end handlers.
    void PopElementState();
    void PopParent();

    // Text style, placement and layout.
    void PushTextStyle(const Attributes& attributes);
    // Hands a widget just made for the element being built to its owner (a light one to its light
    // parent, or to a native adapter made for it; a native one to the skin) before it is bound,
    // exposed or given images: memory running out while it is built then leaves nothing behind.
    // AddLightWidget or AddNativeWidget then places it; a widget not adopted first is adopted
    // there.
    template <class Widget>
    Widget* AdoptLightWidget(Widget* widget, const Attributes& attributes)
    {
        Adopt(widget, attributes);
        return widget;
    }
    template <class Widget>
    Widget* AdoptNativeWidget(Widget* widget)
    {
        Adopt(static_cast<GUI::CWidget*>(widget));
        return widget;
    }
    bool AddLightWidget(GUI::ILightWidget* widget, const Attributes& attributes, bool mouseSensitiveDefault,
                        const Core::C2DSize& size, bool autoWidth, bool autoHeight, bool applyFixedSize);
    void QueueOpenWidget(GUI::ICreatableWidget* widget);
    void QueueOpenWindow(GUI::IChildCreate* window);
    bool AddLayoutCell(Layout::ILayoutCell* cell, const Attributes& attributes);
    bool ApplyLayoutOptions(Layout::ILayoutOptions* options, const Attributes& attributes);
    bool ApplyCellAttributes(Layout::IGroupLayoutCell* cell, const Attributes& attributes);
    bool ExposeGroupProperties(Layout::CGroupLayoutCell* cell, const Attributes& attributes);
    // The adapter hosts light widgets; the handler's parent pair becomes (adapter, its root).
    bool AddWidgetAdapter(GUI::CLightWidgetAdapter* adapter, const Attributes& attributes, const Core::C2DSize& size,
                          bool autoWidth, bool autoHeight, bool applyFixedSize);
    bool AddNativeWidget(GUI::CWidget* widget, const Attributes& attributes, const Core::C2DSize& size,
                         bool autoWidth, bool autoHeight, bool applyFixedSize);
    GUI::CLightWidgetLayoutCell* CreateWidgetLayoutCell(GUI::ILightWidget* widget, const Attributes& attributes,
                                                        const Core::C2DSize& size, bool autoWidth, bool autoHeight,
                                                        bool applyFixedSize);
    GUI::CWidgetLayoutCell* CreateWidgetLayoutCell(GUI::IWidget* widget, const Attributes& attributes,
                                                   const Core::C2DSize& size, bool autoWidth, bool autoHeight,
                                                   bool applyFixedSize);

    // Common attributes.
    bool ApplyLightWidgetAttributes(GUI::ILightWidget* widget, const Attributes& attributes);
    bool ApplyNativeWidgetAttributes(GUI::IWidget* widget, const Attributes& attributes);
    bool SetUpParamControl(DataModel::Controls::CParamControl& control, const Attributes& attributes,
                           const char* prefix);
    bool ExposeControlValue(DataModel::Controls::CParamControl& control, const Attributes& attributes,
                            const char* prefix);
    bool ExposeViewerValue(DataModel::Controls::CParamViewer& viewer, const Attributes& attributes);
    // The pushed flag of a pushable widget's state, published read-only: its getter and the
    // event its setter fires on a change.
    template <class State>
    bool ExposePushedState(State& state, bool (State::*getter)() const, Core::IEventProvider& changed,
                           const Attributes& attributes);
    bool ReadViewerConfigAttributes(DataModel::Controls::CParamViewerConfig& config, const Attributes& attributes,
                                    const char* prefix);

    // Bindings by id, made when the model ends; at teardown the target goes back to the
    // model's placeholder of its kind.
    bool BindParam(Core::TIConnect<ISkinParam>& target, const Attributes& attributes, const char* prefix);
    bool BindConstParam(Core::TIConnect<IConstSkinParam>& target, const Attributes& attributes);
    bool BindParamInfo(DataModel::Controls::CParamViewerConfig& target, const Attributes& attributes,
                       const char* prefix);
    bool BindCurve(Core::TIConnect<IConstSkinCurve>& target, const Attributes& attributes, const char* prefix);
    bool BindSurface(Core::TIConnect<IConstSkinSurface>& target, const Attributes& attributes);
    bool BindString(Core::TIConnect<ISkinString>& target, const Attributes& attributes);
    bool BindConstString(Core::TIConnect<IConstSkinString>& target, const Attributes& attributes);
    bool BindAction(Core::TIConnect<DataModel::Objects::IConstAction>& target, const Attributes& attributes);

    // Resources.
    typedef CSkinParser::CNameParts CNameParts;
    CImageResult LoadImage(const Attributes& attributes, const CNameParts& parts);
    CImageResult LoadImage(const Attributes& attributes, const char* name);
    // Stores the image in the drawer at the index (SetImage / SetAlphaImage of the drawer).
    template <class Drawer>
    bool LoadStateImage(Drawer& drawer, const Attributes& attributes, const CNameParts& parts, int index);
    // The five looks of a pushable drawer ("image" and its state suffixes), then its size.
    bool LoadPushableImages(DataModel::GUIWidgets::CPushableImageWidgetGraphics& drawer, const Attributes& attributes);
    GUI::ICursor* ReadCursor(const Attributes& attributes);
    // The tallest text a skin may ask for, in pixels: past any editor's use. A glyph is drawn,
    // and kept by the font's cache, whole at its font's height however little of it its widget
    // shows, so the cost of a text grows with the square of its height: the elements a skin may
    // have, each at this height in a size and letter of its own, take about 0.3 s and 30 MB (at
    // 1024 pixels they took 3 s and 390 MB).
    static constexpr int kMaxFontHeight = 256;
    // A height past kMaxFontHeight fails the skin with an error and is held at that bound.
    void ApplyFontAttributes(Graphics::IFontDescription& font, const Attributes& attributes);
    bool ApplyTextStyle(Graphics::CTextDrawer& drawer, const Attributes& attributes);
    static int ReadPenStyle(const Attributes& attributes, const char* name);
    // The inherited font and text colour.
    Graphics::CSharedFont& CurrentFont();
    Graphics::CColor CurrentTextColor();

    // Attribute helpers.
    static bool Is(const Attributes& attributes, const char* name, const char* text);
    static bool Has(const Attributes& attributes, const char* name);
    static std::string Text(const Attributes& attributes, const char* name);
    // A float written as a fraction or in percent ("50%"), clamped to [0, 1].
    static float ReadOpacity(const char* text);

    // The current parent pair's halves (the state's when the parent stack is empty).
    GUI::IWidget* CurrentNativeParent();
    GUI::ILightWidget* CurrentLightParent();
    void PushParent(GUI::IWidget* native, GUI::ILightWidget* light) { parents.emplace_back(native, light); }
    Layout::IGroupLayoutCell* CurrentGroup();
    // The 3D parent stack of VIEW_3D and its objects (GUI::OpenGL::I3DObject pointers).
    void Push3DParent(void* object) { parents3D.push_back(object); }
    void* Current3DParent() { return parents3D.empty() ? state.parent3D : parents3D.back(); }

private:
    struct COpenEntry
    {
        GUI::IChildCreate* widget;
        std::unique_ptr<Core::ICommand> command;
    };

    class CPluggedBeginCommand;

    // The widget adopted for the element being built: a light one and the adapter made to hold it
    // (null when a light parent holds it), or a native one.
    struct CAdopted
    {
        GUI::ILightWidget* widget = nullptr;
        GUI::CLightWidgetAdapter* adapter = nullptr;
        GUI::CWidget* native = nullptr;
    };
    void Adopt(GUI::ILightWidget* widget, const Attributes& attributes);
    void Adopt(GUI::CWidget* widget);

    // Hands the recorded body of a COLLECTION or FOREACH to an item factory of the UI side.
    CSkinUICollectionItemFactory* EndUICollectionElement(bool pending);
    // The UI's own COLLECTION and FOREACH handlers, over the model factory's.
    void RegisterCollectionHandlers();
    void DetachItemFactories();

    void Report(int type, const std::string& text);
    int ReferenceFlags(const std::string& name);
    // id + "." + suffix, or "" when the element has no id.
    static std::string ExposedName(const Attributes& attributes, const std::string& suffix);
    // Publishes id + "." + suffix where referenced, its description named after the published
    // name.
    template <class MakeWrapper>
    bool Expose(const Attributes& attributes, const std::string& suffix, int type, float min, float max,
                float defaultValue, const char* texts, MakeWrapper make, const char* format = "%.0f");
    // The same, with a description name of its own: what a skin text shows as "{name}".
    template <class MakeWrapper>
    bool ExposeNamed(const Attributes& attributes, const std::string& suffix, const char* label, int type,
                     float min, float max, float defaultValue, const char* texts, MakeWrapper make,
                     const char* format = "%.0f");

    CSkinParser* parser;
    std::deque<Layout::ILayoutCell*> layouts;
    std::deque<Layout::CTableLayoutCell*> tables;
    std::deque<void*> parents3D;
    std::deque<std::pair<GUI::IWidget*, GUI::ILightWidget*>> parents;
    std::deque<std::unique_ptr<Graphics::CSharedFont>> fonts;
    std::deque<unsigned int> textColors;
    std::pair<GUI::IWidget*, GUI::ILightWidget*> lastClosed;
    std::list<COpenEntry> openWidgets;
    Core::IMessageLog* log;
    // Images a reader stopped part-way, said once each.
    std::unordered_set<std::string> stoppedImages;
    std::unique_ptr<Graphics::CFont> tooltipBaseFont;
    GUI::CResourcesManager* resourcesManager;
    // The item factories of the collections ended in this pass; they open their items' widgets
    // through this handler's open list until the widgets are built.
    std::vector<CSkinUICollectionItemFactory*> itemFactories;
    std::unique_ptr<CSkinModelFactory> modelFactory;
    ISkinUI* skinUI;
    ISkinUI* parentSkinUI;
    ISkinWidgetOpenList* openList;
    bool autoUpdateOnBuild;
    CAdopted adopted;
    CHandlerState state;
};

template <class State>
bool CSkinUIElementsHandler::ExposePushedState(State& pushable, bool (State::*getter)() const,
                                               Core::IEventProvider& changed, const Attributes& attributes)
{
    typedef DataModel::TConstCaptureValueWrapper<State, DataModel::Objects::IConstParamInfo,
                                                 DataModel::Objects::CParamInfo, bool, Core::IEventProvider>
        Wrapper;
    const std::string name = ExposedName(attributes, "pushed");
    if (name.empty())
        return true;
    // Up or down: the range ends at 1, where the two texts end.
    return ExposeWhereReferenced(
        *modelFactory->GetModel(), *modelFactory->GetReferenceRegistry(), name,
        MakeExposedInfo(DataModel::Objects::eParamTypeBoolean, "Pushed", 0, 1, (pushable.*getter)() ? 1.0f : 0.0f,
                        "up;down"),
        [&] { return new Wrapper(&pushable, getter, &changed); });
}

template <class Drawer>
bool CSkinUIElementsHandler::LoadStateImage(Drawer& drawer, const Attributes& attributes, const CNameParts& parts,
                                            int index)
{
    CImageResult result = LoadImage(attributes, parts);
    if (!result.image)
        return false;
    if (result.hasAlpha)
        drawer.SetAlphaImage(index, *result.image, result.mouseMask.get(), 255);
    else
        drawer.SetImage(index, *result.image, result.mouseMask.get());
    return true;
}

}  // namespace SkinEngine
}  // namespace Quarn
