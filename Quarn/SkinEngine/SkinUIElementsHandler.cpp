/*
 * Turns a skin's UI elements into widgets, layout cells and model exposures by registering begin
 * and end commands with the parser, and in a pre-pass registers commands that only report the ids
 * each element names to the model factory. Begin handlers push onto nesting stacks (layout cells,
 * tables, parent pairs, 3D parents, fonts, text colours), and end handlers pop them, falling back
 * to the handler state when a stack is empty. A widget is first adopted by its owner, then placed,
 * and its opening is queued; BuildWidgets ends the model and then runs the queued open commands in
 * order. A COLLECTION or FOREACH body is recorded and handed to an item factory together with a
 * captured handler state, and BeginItem rebuilds the model side for each item.
 */
#include "Quarn/SkinEngine/SkinUIElementsHandler.h"

#include <cstring>
#include <map>
#include <string>

#include "Quarn/GUI/LightWidgetAdapter.h"
#include "Quarn/SkinEngine/SkinUICollectionItemFactory.h"

namespace Quarn {
namespace SkinEngine {

const char* const kEngineLanguageVersion = "1.8";

namespace {

typedef CSkinUIElementsHandler Handler;
// A begin handler takes the element's attributes and returns whether the element was built.
typedef bool (Handler::*BeginMember)(const Containers::IConstNamedAttributes&);
typedef bool (Handler::*EndMember)();

// The UI vocabulary in registration order: the begin handler built here (null: plugged in by
// the widget family's library) and the end handler.
struct CElementEntry
{
    const char* name;
    // Null here makes RegisterElementHandlers skip the whole entry, end included, unless a builder
    // has been plugged in under the name.
    BeginMember begin;
    EndMember end;
};

// RegisterElementBuilder accepts only names in this table with a null begin. LOAD_FONT has no end,
// so nothing runs when it closes.
const CElementEntry kElements[] = {
    {"LOAD_FONT", &Handler::LoadFont, nullptr},
    {"COLUMN", &Handler::BuildColumn, &Handler::EndGroup},
    {"ROW", &Handler::BuildRow, &Handler::EndGroup},
    {"CELL", &Handler::BuildCell, &Handler::EndGroup},
    {"LAYER_STACK", &Handler::BuildLayerStack, &Handler::EndGroup},
    {"TABLE", &Handler::BuildTable, &Handler::EndTable},
    {"TABLE_ROW", &Handler::BuildTableRow, &Handler::EndTableRow},
    {"IMAGE_GROUP_BOX", nullptr, &Handler::EndWidget},
    {"TEXT", nullptr, &Handler::EndWidget},
    {"TEXT_FIELD", nullptr, &Handler::EndWidget},
    {"TEXT_EDIT_BOX", nullptr, &Handler::EndWidget},
    {"IMAGE", &Handler::BuildImage, &Handler::EndWidget},
    {"IMAGE_PARAM_BUTTON", nullptr, &Handler::EndWidget},
    {"IMAGE_PARAM_TOGGLE_SWITCH", nullptr, &Handler::EndWidget},
    {"INVISIBLE_PARAM_TOGGLE_SWITCH", nullptr, &Handler::EndWidget},
    {"IMAGE_PARAM_SLIDER", nullptr, &Handler::EndWidget},
    {"IMAGE_PARAM_METER", nullptr, &Handler::EndWidget},
    {"IMAGE_PARAM_LINEAR_METER", nullptr, &Handler::EndWidget},
    {"IMAGE_PARAM_KNOB", nullptr, &Handler::EndWidget},
    {"IMAGE_PARAM_MENU_BUTTON", nullptr, &Handler::EndWidget},
    {"INVISIBLE_PARAM_MENU_BUTTON", nullptr, &Handler::EndWidget},
    {"XYZ_PARAM_SCRATCH_PAD", nullptr, &Handler::EndWidget},
    {"XYZ_IMAGE_PARAM_JOYSTICK", nullptr, &Handler::EndWidget},
    {"XY_PARAM_PAD", nullptr, &Handler::EndWidget},
    {"XY_ZOOM_SELECT_PAD", nullptr, &Handler::EndWidget},
    {"PARAM_TEXT", nullptr, &Handler::EndWidget},
    {"PARAM_TEXT_EDIT_BOX", nullptr, &Handler::EndWidget},
    {"INVISIBLE_PARAM_BUTTON", nullptr, &Handler::EndWidget},
    {"PARAM_TEXT_CONTROL", nullptr, &Handler::EndWidget},
    {"PARAM_TOOLTIP", nullptr, &Handler::EndTooltip},
    {"TOOLTIP", nullptr, &Handler::EndTooltip},
    {"RULER", nullptr, &Handler::EndWidget},
    {"COLOR_SCALE", nullptr, &Handler::EndWidget},
    {"GRID", nullptr, &Handler::EndWidget},
    {"CURVE_GRAPH", nullptr, &Handler::EndWidget},
    {"XY_CURVES_GRAPH", nullptr, &Handler::EndWidget},
    {"CURVE_GRID", nullptr, &Handler::EndWidget},
    {"CURVE_XSCALE", nullptr, &Handler::EndWidget},
    {"CURVE_YSCALE", nullptr, &Handler::EndWidget},
    {"SURFACE_COLORMAP_2DPLOT", nullptr, &Handler::EndWidget},
    {"IMAGE_ACTION_BUTTON", nullptr, &Handler::EndWidget},
    {"INVISIBLE_ACTION_BUTTON", nullptr, &Handler::EndWidget},
    {"VIEW_3D", nullptr, &Handler::EndView3D},
    {"XY_CURVES_3D", nullptr, &Handler::End3DObject},
    {"COLOR_SURFACE_3D", nullptr, &Handler::End3DObject},
    {"GRID_3D", nullptr, &Handler::End3DObject},
    {"COLLECTION", &Handler::BeginCollection, &Handler::EndCollection},
    {"FOREACH", &Handler::BeginForEach, &Handler::EndForEach},
};

// A function-local static is built on its first call, so a registration made by another library's
// static initialiser finds it constructed. It is shared by every handler, and a handler sees only
// the builders present when its RegisterElementHandlers runs.
std::map<std::string, Handler::ElementBuilder>& PluggedBuilders()
{
    static std::map<std::string, Handler::ElementBuilder> builders;
    return builders;
}

// The ids each element names, reported by the pre-pass so that the main pass publishes what is
// looked for. Attribute names may carry the axis prefixes.
struct CPrePassEntry
{
    const char* elements;  // ";"-terminated names
    const char* attributes;  // ";"-terminated attribute names
};

const CPrePassEntry kPrePass[] = {
    {"TEXT;TEXT_FIELD;TEXT_EDIT_BOX;TOOLTIP;", "string_id;"},
    {"IMAGE_PARAM_BUTTON;IMAGE_PARAM_TOGGLE_SWITCH;INVISIBLE_PARAM_TOGGLE_SWITCH;IMAGE_PARAM_SLIDER;"
     "IMAGE_PARAM_METER;IMAGE_PARAM_LINEAR_METER;IMAGE_PARAM_KNOB;IMAGE_PARAM_MENU_BUTTON;"
     "INVISIBLE_PARAM_MENU_BUTTON;PARAM_TEXT;PARAM_TEXT_EDIT_BOX;INVISIBLE_PARAM_BUTTON;PARAM_TEXT_CONTROL;"
     "PARAM_TOOLTIP;",
     "param_id;"},
    {"XYZ_PARAM_SCRATCH_PAD;XYZ_IMAGE_PARAM_JOYSTICK;XY_PARAM_PAD;", "x_param_id;y_param_id;z_param_id;"},
    {"XY_ZOOM_SELECT_PAD;",
     "x_param_id;y_param_id;x_zoom_param_id;y_zoom_param_id;x_offset_param_id;y_offset_param_id;"},
    {"COLOR_SCALE;RULER;", "param_info_id;"},
    {"GRID;GRID_3D;", "x_param_info_id;y_param_info_id;z_param_info_id;"},
    {"CURVE_GRAPH;CURVE_GRID;CURVE_XSCALE;CURVE_YSCALE;", "curve_id;"},
    {"SURFACE_COLORMAP_2DPLOT;COLOR_SURFACE_3D;", "surface_id;"},
    {"IMAGE_ACTION_BUTTON;INVISIBLE_ACTION_BUTTON;", "action_id;action;"},
    // The XY elements plot one curve against another and have no plain "curve_id".
    {"XY_CURVES_GRAPH;XY_CURVES_3D;", "x_curve_id;y_curve_id;"},
};

// Splits a ";"-terminated list, e.g. "x_param_id;y_param_id;" gives {"x_param_id", "y_param_id"}.
// Text after the last ';' is dropped, so every list needs the trailing ';', and ";;" yields an
// empty item.
std::vector<std::string> SplitList(const char* list)
{
    std::vector<std::string> items;
    std::string item;
    for (const char* p = list; *p != 0; ++p)
    {
        if (*p == ';')
        {
            items.push_back(item);
            item.clear();
        }
        else
        {
            item += *p;
        }
    }
    return items;
}

// The pre-pass handler of one element: reports the ids its attributes name.
class CReportIdsCommand : public Core::TIArgReturnCommand<bool, const Containers::IConstNamedAttributes&>
{
public:
    // The model factory is held by reference and must outlive the command.
    CReportIdsCommand(CSkinModelFactory& model, std::vector<std::string> names)
        : model(model), names(std::move(names))
    {}

    // Each listed attribute is handed to ReportReferencedId with the element's attributes, which
    // does the reading.
    bool Execute(const Containers::IConstNamedAttributes& attributes) override
    {
        for (const std::string& name : names)
            model.ReportReferencedId(attributes, name.c_str());
        // The pre-pass never fails an element, whatever its attributes hold.
        return true;
    }

private:
    CSkinModelFactory& model;
    std::vector<std::string> names;
};

// VIEW_3D with a persistent viewpoint refers to the six values of its transform.
class CReportViewpointCommand : public Core::TIArgReturnCommand<bool, const Containers::IConstNamedAttributes&>
{
public:
    explicit CReportViewpointCommand(CSkinModelFactory& model) : model(model) {}

    // With id "view" and persistent_viewpoint="true", this registers "view.transform.tx" through
    // "view.transform.rz" (six references). Any other value of the flag, or no id, reports
    // nothing.
    bool Execute(const Containers::IConstNamedAttributes& attributes) override
    {
        const std::string id = Handler::Text(attributes, "id");
        if (id.empty() || !Handler::Is(attributes, "persistent_viewpoint", "true"))
            return true;
        for (const char* part : {".transform.tx", ".transform.ty", ".transform.tz", ".transform.rx", ".transform.ry",
                                 ".transform.rz"})
            model.GetReferenceRegistry()->AddReference((id + part).c_str());
        return true;
    }

private:
    CSkinModelFactory& model;
};

}  // namespace

// Runs the builder plugged in under the element's name.
class CSkinUIElementsHandler::CPluggedBeginCommand
    : public Core::TIArgReturnCommand<bool, const Containers::IConstNamedAttributes&>
{
public:
    CPluggedBeginCommand(CSkinUIElementsHandler& handler, ElementBuilder builder)
        : handler(handler), builder(std::move(builder))
    {}

    bool Execute(const Containers::IConstNamedAttributes& attributes) override
    {
        // A widget adopted by an element whose build was cut short is its owner's, not this one's.
        handler.adopted = CAdopted();
        // The builder's result is the element's begin result, passed back to the parser.
        return builder(handler, attributes);
    }

private:
    CSkinUIElementsHandler& handler;
    ElementBuilder builder;
};

// The member pointer is bound to this handler in a command, so the handler must outlive the
// parser's use of it.
bool AddBeginHandler(CSkinParser* parser, const char* name, CSkinUIElementsHandler* handler,
                     bool (CSkinUIElementsHandler::*member)(const Containers::IConstNamedAttributes&))
{
    return parser->AddBeginElementHandler(
        name,
        new Core::TArgReturnCommand<CSkinUIElementsHandler, bool, const Containers::IConstNamedAttributes&>(handler,
                                                                                                             member));
}

bool AddEndHandler(CSkinParser* parser, const char* name, CSkinUIElementsHandler* handler,
                   bool (CSkinUIElementsHandler::*member)())
{
    return parser->AddEndElementHandler(name, new Core::TReturnCommand<CSkinUIElementsHandler, bool>(handler, member));
}

// Nothing is set here: no parent, cell or row. The colour is 0 in the red | green << 8 | blue <<
// 16 layout, and light mode is on, so light widgets go under a light parent when one exists.
CSkinUIElementsHandler::CHandlerState::CHandlerState()
    : groupCell(nullptr),
      groupInsertionPoint(nullptr),
      tableCell(nullptr),
      tableRow(nullptr),
      nativeParent(nullptr),
      lightParent(nullptr),
      lastNativeWidget(nullptr),
      lastLightWidget(nullptr),
      parent3D(nullptr),
      textColor(0),
      lightMode(true)
{}

// The model factory is made before the body runs, because Clear calls its Clean. The open list
// starts as the handler itself.
CSkinUIElementsHandler::CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skinUI,
                                               GUI::CResourcesManager* resourcesManager, ISkinUI* parentSkinUI)
    : parser(parser),
      lastClosed(nullptr, nullptr),
      log(log),
      resourcesManager(resourcesManager),
      modelFactory(new CSkinModelFactory(log, parser, &skinUI->GetModel(), nullptr, nullptr)),
      skinUI(skinUI),
      parentSkinUI(parentSkinUI),
      openList(this),
      autoUpdateOnBuild(true)
{
    // Inside a collection item, model objects are looked for in the surrounding skin's model.
    if (parentSkinUI != nullptr)
        modelFactory->SetTargetModel(&parentSkinUI->GetModel());
    Clear();
    RegisterElementHandlers();
}

CSkinUIElementsHandler::~CSkinUIElementsHandler()
{
    Clear();
}

// Returns false for a null name, for a name missing from kElements, or for one with a built-in
// begin (e.g. "IMAGE", which has BuildImage). Otherwise it returns true, even when an empty
// builder erases nothing.
bool CSkinUIElementsHandler::RegisterElementBuilder(const char* name, ElementBuilder builder)
{
    if (name == nullptr)
        return false;
    for (const CElementEntry& entry : kElements)
    {
        // Converting to std::string compares the texts rather than the pointers.
        if (std::string(entry.name) != name || entry.begin != nullptr)
            continue;
        if (builder)
            PluggedBuilders()[name] = std::move(builder);
        else
            PluggedBuilders().erase(name);
        return true;
    }
    return false;
}

// The model factory's handlers are registered first, then the UI vocabulary in table order.
void CSkinUIElementsHandler::RegisterElementHandlers()
{
    modelFactory->RegisterHandlers();
    for (const CElementEntry& entry : kElements)
    {
        if (entry.begin != nullptr)
        {
            AddBeginHandler(parser, entry.name, this, entry.begin);
        }
        else
        {
            auto plugged = PluggedBuilders().find(entry.name);
            // Without its builder the element is an unknown tag, and so is its end.
            if (plugged == PluggedBuilders().end())
                continue;
            // The command holds a copy of the builder, so later changes to the registry do not
            // reach this handler.
            parser->AddBeginElementHandler(entry.name, new CPluggedBeginCommand(*this, plugged->second));
        }
        // Reached only when a begin was registered, so an element never gets an end without its
        // begin.
        if (entry.end != nullptr)
            AddEndHandler(parser, entry.name, this, entry.end);
    }
}

// Called after BeginItem makes the fresh model factory, so these are the last commands registered
// for COLLECTION and FOREACH.
void CSkinUIElementsHandler::RegisterCollectionHandlers()
{
    AddBeginHandler(parser, "COLLECTION", this, &Handler::BeginCollection);
    AddEndHandler(parser, "COLLECTION", this, &Handler::EndCollection);
    AddBeginHandler(parser, "FOREACH", this, &Handler::BeginForEach);
    AddEndHandler(parser, "FOREACH", this, &Handler::EndForEach);
}

void CSkinUIElementsHandler::BeginItem(ISkinUI* itemUI)
{
    // Clear runs while the old factory is still in place, since it calls that factory's Clean.
    Clear();
    skinUI = itemUI;
    // The new factory's handlers replace the old one's before the old one goes.
    std::unique_ptr<CSkinModelFactory> fresh(new CSkinModelFactory(
        log, parser, &itemUI->GetModel(), parentSkinUI != nullptr ? &parentSkinUI->GetModel() : nullptr, nullptr));
    // After the swap, fresh holds the old factory, which is destroyed when the function returns,
    // after the new one has registered.
    modelFactory.swap(fresh);
    RegisterCollectionHandlers();
}

// One CReportIdsCommand is made for every element name, each with its own copy of the attribute
// list; e.g. GRID and GRID_3D both report x, y and z param info ids.
void CSkinUIElementsHandler::RegisterPrePassHandlers()
{
    modelFactory->RegisterPrePassHandlers();
    for (const CPrePassEntry& entry : kPrePass)
        for (const std::string& element : SplitList(entry.elements))
            parser->AddBeginElementHandler(element.c_str(),
                                           new CReportIdsCommand(*modelFactory, SplitList(entry.attributes)));
    // VIEW_3D reports derived names rather than attributes, so it has a command of its own.
    parser->AddBeginElementHandler("VIEW_3D", new CReportViewpointCommand(*modelFactory));
}

// The list takes ownership of the command. Entries run in insertion order in BuildWidgets.
void CSkinUIElementsHandler::AddOpenWidget(GUI::IChildCreate* widget, Core::ICommand* command)
{
    openWidgets.push_back(COpenEntry{widget, std::unique_ptr<Core::ICommand>(command)});
}

// Removes only the first entry for the widget. Its command is destroyed without running, and an
// unknown widget changes nothing.
void CSkinUIElementsHandler::RemoveOpenWidget(GUI::IChildCreate* widget)
{
    for (auto i = openWidgets.begin(); i != openWidgets.end(); ++i)
    {
        if (i->widget == widget)
        {
            openWidgets.erase(i);
            return;
        }
    }
}

// Flattens the top of every stack into a copy of the state, so that a collection item starts where
// the collection's end left the builder. Empty stacks keep the state's own values.
CSkinUIElementsHandler::CHandlerState CSkinUIElementsHandler::CaptureHandlerState()
{
    CHandlerState captured = state;
    if (!layouts.empty())
        captured.groupCell = dynamic_cast<Layout::IGroupLayoutCell*>(layouts.back());
    if (!tables.empty())
        captured.tableCell = tables.back();
    if (!parents.empty())
    {
        captured.nativeParent = parents.back().first;
        captured.lightParent = parents.back().second;
    }
    if (!parents3D.empty())
        captured.parent3D = parents3D.back();
    if (!fonts.empty())
        captured.font = std::make_shared<Graphics::CSharedFont>(*fonts.back());
    if (!textColors.empty())
        captured.textColor = textColors.back();
    captured.lastNativeWidget = lastClosed.first;
    captured.lastLightWidget = lastClosed.second;
    // Insertion points are read now, so that each item is inserted after what the cell holds at
    // this moment, not at its end.
    if (captured.groupCell != nullptr)
        captured.groupInsertionPoint = captured.groupCell->GetInsertAfter();
    if (captured.tableCell != nullptr)
        captured.tableRow = captured.tableCell->GetRowInsertAfter();
    return captured;
}

// Unlike CaptureHandlerState, this ignores the stacks and reads only the state, the last closed
// pair and the current insertion points.
CSkinUIElementsHandler::CHandlerState CSkinUIElementsHandler::GetHandlerState()
{
    CHandlerState current = state;
    current.lastNativeWidget = lastClosed.first;
    current.lastLightWidget = lastClosed.second;
    if (current.groupCell != nullptr)
        current.groupInsertionPoint = current.groupCell->GetInsertAfter();
    if (current.tableCell != nullptr)
        current.tableRow = current.tableCell->GetRowInsertAfter();
    return current;
}

// Putting the insertion points back on the cells makes the next insertion land where the state was
// taken. The stacks are left as they are.
void CSkinUIElementsHandler::SetHandlerState(const CHandlerState& value)
{
    state = value;
    if (state.groupCell != nullptr)
        state.groupCell->SetInsertAfter(state.groupInsertionPoint);
    if (state.tableCell != nullptr)
        state.tableCell->SetRowInsertAfter(state.tableRow);
    lastClosed = std::make_pair(state.lastNativeWidget, state.lastLightWidget);
}

// Unrun open commands are destroyed with the queue. The handler state and lastClosed are kept.
void CSkinUIElementsHandler::Clear()
{
    openWidgets.clear();
    layouts.clear();
    tables.clear();
    parents.clear();
    textColors.clear();
    fonts.clear();
    parents3D.clear();
    adopted = CAdopted();
    DetachItemFactories();
    modelFactory->Clean();
}

void CSkinUIElementsHandler::DetachItemFactories()
{
    // Factories are not deleted here; they only stop sending their items' widgets to this
    // handler's open list.
    for (CSkinUICollectionItemFactory* factory : itemFactories)
        factory->SetElementsHandler(nullptr, nullptr);
    itemFactories.clear();
}

bool CSkinUIElementsHandler::BeginItemModel()
{
    // An item's body has no MODEL attributes of its own, so the model begins with an empty set.
    const bool ok = modelFactory->BeginModel(Containers::CNamedAttributes());
    if (parentSkinUI != nullptr)
        skinUI->SetTimerMode(parentSkinUI->GetTimerMode());
    return ok;
}

bool CSkinUIElementsHandler::BuildWidgets()
{
    // The model ends first, because widget bindings are connected when it does.
    const bool ok = modelFactory->EndModel();
    // An item leaves the cell it continues to its collection, which lays it out once after the
    // last item: switching it here would walk all its children for every item.
    if (state.groupCell != nullptr && autoUpdateOnBuild)
        state.groupCell->SetAutoUpdate(true);
    Report(Core::IMessageLog::eInformation, "Building widgets...");
    // A command may open widgets that queue more; each entry runs once, in order.
    while (!openWidgets.empty())
    {
        // The command is moved out before the entry is popped, so that running it can append
        // entries or erase others without touching this one. Entries appended while running run in
        // the same loop, after the earlier ones.
        std::unique_ptr<Core::ICommand> command = std::move(openWidgets.front().command);
        openWidgets.pop_front();
        // An entry added with a null command is dropped without effect.
        if (command)
            command->Execute();
    }
    // Items built from here on open their own widgets.
    DetachItemFactories();
    return ok;
}

// Each pop happens only when its stack is non-empty, so an empty stack stays empty instead of
// failing.
void CSkinUIElementsHandler::PopElementState()
{
    if (!fonts.empty())
        fonts.pop_back();
    if (!textColors.empty())
        textColors.pop_back();
    if (!layouts.empty())
        layouts.pop_back();
}

// The pair being closed becomes lastClosed, whose native half QueueOpenWidget passes to the open
// commands. With no parent pushed, the state's last widgets are used.
void CSkinUIElementsHandler::PopParent()
{
    if (parents.empty())
    {
        lastClosed = std::make_pair(state.lastNativeWidget, state.lastLightWidget);
        return;
    }
    lastClosed = parents.back();
    parents.pop_back();
}

bool CSkinUIElementsHandler::EndWidget()
{
    PopParent();
    PopElementState();
    return true;
}

// A group pops no parent pair, only the font, colour and layout cell.
bool CSkinUIElementsHandler::EndGroup()
{
    PopElementState();
    return true;
}

bool CSkinUIElementsHandler::EndTable()
{
    if (!tables.empty())
        tables.pop_back();
    PopElementState();
    return true;
}

// A table row pops its text style but leaves the layout and table stacks alone.
bool CSkinUIElementsHandler::EndTableRow()
{
    if (!fonts.empty())
        fonts.pop_back();
    if (!textColors.empty())
        textColors.pop_back();
    return true;
}

// The 3D parent goes first, then the view's parent pair and its style.
bool CSkinUIElementsHandler::EndView3D()
{
    if (!parents3D.empty())
        parents3D.pop_back();
    PopParent();
    PopElementState();
    return true;
}

// A 3D object pops only its 3D parent; it pushes no parent pair or style.
bool CSkinUIElementsHandler::End3DObject()
{
    if (!parents3D.empty())
        parents3D.pop_back();
    return true;
}

bool CSkinUIElementsHandler::BeginCollection(const Attributes& attributes)
{
    return modelFactory->BeginCollection(attributes);
}

bool CSkinUIElementsHandler::BeginForEach(const Attributes& attributes)
{
    return modelFactory->BeginForEach(attributes);
}

CSkinUICollectionItemFactory* CSkinUIElementsHandler::EndUICollectionElement(bool pending)
{
    // The body is owned here and freed on return unless a factory takes it.
    std::unique_ptr<IParsedTemplate> body(parser->StopRecording(nullptr));
    // A collection that failed to begin has no one to hand the items to.
    if (body == nullptr || !pending)
        return nullptr;
    // Items of nested collections belong to the skin around them all.
    ISkinUI* itemsUI = parentSkinUI != nullptr ? parentSkinUI : skinUI;
    auto* factory =
        new CSkinUICollectionItemFactory(itemsUI, body.release(), resourcesManager, CaptureHandlerState(), *parser);
    // Items queue their widgets on the same list, so they open in order with the rest of the skin.
    factory->SetElementsHandler(openList, log);
    itemFactories.push_back(factory);
    return factory;
}

bool CSkinUIElementsHandler::EndCollection()
{
    CSkinUICollectionItemFactory* factory = EndUICollectionElement(modelFactory->HasPendingCollection());
    // With no factory made, the element still succeeds; otherwise the model factory's result
    // decides.
    return factory == nullptr || modelFactory->EndUICollection(factory);
}

bool CSkinUIElementsHandler::EndForEach()
{
    CSkinUICollectionItemFactory* factory = EndUICollectionElement(modelFactory->HasPendingForEach());
    return factory == nullptr || modelFactory->EndUIForEach(factory);
}

void CSkinUIElementsHandler::PushTextStyle(const Attributes& attributes)
{
    // The new font starts from the inherited one, so unset attributes keep the enclosing values.
    std::unique_ptr<Graphics::CSharedFont> font(new Graphics::CSharedFont(CurrentFont()));
    ApplyFontAttributes(*font, attributes);
    fonts.push_back(std::move(font));
    // The inherited colour is pushed when text_color is absent, so every push has a matching pop.
    const unsigned int inherited = textColors.empty() ? state.textColor : textColors.back();
    unsigned int rgb = 0;
    unsigned int color = inherited;
    if (Containers::CNamedAttributes::GetColorValue(attributes, "text_color", rgb))
        color = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    textColors.push_back(color);
}

Graphics::CSharedFont& CSkinUIElementsHandler::CurrentFont()
{
    if (!fonts.empty())
        return *fonts.back();
    // Made once and kept in the state, so later calls and captured states share it.
    if (state.font == nullptr)
    {
        Graphics::CFontDescription description(*Graphics::CFont::GetDefaultFontDescription());
        description.SetWeight(400);
        description.SetUnderline(false);
        state.font = std::make_shared<Graphics::CSharedFont>(Graphics::CFontManager::Instance(), description);
    }
    return *state.font;
}

Graphics::CColor CSkinUIElementsHandler::CurrentTextColor()
{
    // Unpacks the red-low layout: 0x332211 gives red 0x11, green 0x22 and blue 0x33.
    const unsigned int c = textColors.empty() ? state.textColor : textColors.back();
    return Graphics::CColor((unsigned char)(c & 0xFF), (unsigned char)((c >> 8) & 0xFF),
                            (unsigned char)((c >> 16) & 0xFF));
}

GUI::IWidget* CSkinUIElementsHandler::CurrentNativeParent()
{
    return parents.empty() ? state.nativeParent : parents.back().first;
}

GUI::ILightWidget* CSkinUIElementsHandler::CurrentLightParent()
{
    return parents.empty() ? state.lightParent : parents.back().second;
}

Layout::IGroupLayoutCell* CSkinUIElementsHandler::CurrentGroup()
{
    if (layouts.empty())
        return state.groupCell;
    // Returns null when the top cell is not a group cell. It does not fall back to the state.
    return dynamic_cast<Layout::IGroupLayoutCell*>(layouts.back());
}

void CSkinUIElementsHandler::Adopt(GUI::ILightWidget* widget, const Attributes& attributes)
{
    // The widget is ours from the call until an owner has it.
    std::unique_ptr<GUI::ILightWidget> held(widget);
    // Any record of an earlier element is dropped, so only this widget counts as adopted.
    adopted = CAdopted();
    // Its bitmap, made when it is drawn cached or translucent, is paid from the load's account.
    if (parser != nullptr)
        widget->SetBitmapAccount(parser->GetAccount());
    GUI::ILightWidget* lightParent = CurrentLightParent();
    // A native adapter hosts the widget when there is no light parent, when light mode is off, or
    // when system_widget is exactly "true".
    if (lightParent == nullptr || !state.lightMode || Is(attributes, "system_widget", "true"))
    {
        // Allocated before the widget is let go (C++17), which the adapter owns from its call.
        std::unique_ptr<GUI::CLightWidgetAdapter> made(new GUI::CLightWidgetAdapter(held.release(), true));
        // If AddWidget throws, made still owns the adapter, which owns the widget, so both are
        // freed.
        skinUI->AddWidget(made.get());
        adopted.adapter = made.release();
    }
    else
    {
        lightParent->AddChild(widget, true);
        // The light parent took the widget in AddChild, so the guard must let it go.
        held.release();
        skinUI->AddLightWidget(widget);
    }
    adopted.widget = widget;
}

void CSkinUIElementsHandler::Adopt(GUI::CWidget* widget)
{
    std::unique_ptr<GUI::CWidget> held(widget);
    adopted = CAdopted();
    // The guard frees the widget if AddWidget throws; once it returns, the skin holds it.
    skinUI->AddWidget(widget);
    held.release();
    adopted.native = widget;
}

bool CSkinUIElementsHandler::AddLightWidget(GUI::ILightWidget* widget, const Attributes& attributes,
                                            bool mouseSensitiveDefault, const Core::C2DSize& size, bool autoWidth,
                                            bool autoHeight, bool applyFixedSize)
{
    // Its owner has it before anything exposes it or lays it out.
    if (adopted.widget != widget)
        Adopt(widget, attributes);
    // The adoption record is read and reset before placement, so the next element starts with
    // none.
    GUI::CLightWidgetAdapter* adapter = adopted.adapter;
    adopted = CAdopted();
    bool ok = false;
    if (adapter != nullptr)
    {
        // Both steps run before being combined, so a failed attribute does not stop placement.
        const bool applied = ApplyNativeWidgetAttributes(adapter, attributes);
        const bool placed = AddWidgetAdapter(adapter, attributes, size, autoWidth, autoHeight, applyFixedSize);
        ok = applied && placed;
    }
    else
    {
        const bool applied = ApplyLightWidgetAttributes(widget, attributes);
        GUI::CLightWidgetLayoutCell* cell =
            CreateWidgetLayoutCell(widget, attributes, size, autoWidth, autoHeight, applyFixedSize);
        // The widget becomes the light parent for the elements nested in it, until EndWidget pops
        // it.
        PushParent(nullptr, widget);
        ok = cell != nullptr && applied;
    }
    // With a true default, only "false" turns sensitivity off; with a false default, only "true"
    // turns it on.
    if (mouseSensitiveDefault)
        widget->SetMouseSensitive(!Is(attributes, "mouse_sensitive", "false"));
    else
        widget->SetMouseSensitive(Is(attributes, "mouse_sensitive", "true"));
    return ok;
}

void CSkinUIElementsHandler::QueueOpenWidget(GUI::ICreatableWidget* widget)
{
    Core::ICommand* command = nullptr;
    // A light parent takes precedence over a native one. With neither parent, no command is
    // queued.
    if (GUI::ILightWidget* lightParent = CurrentLightParent())
        command = new TOpenWidgetCommand<GUI::ILightWidget>(widget, lightParent, lastClosed.first);
    else if (GUI::IWidget* nativeParent = CurrentNativeParent())
        command = new TOpenWidgetCommand<GUI::IWidget>(widget, nativeParent, lastClosed.first);
    if (command != nullptr)
        openList->AddOpenWidget(widget, command);
}

void CSkinUIElementsHandler::QueueOpenWindow(GUI::IChildCreate* window)
{
    Core::ICommand* command = nullptr;
    if (GUI::ILightWidget* lightParent = CurrentLightParent())
        command = new TOpenWindowCommand<GUI::ILightWidget>(window, lightParent);
    else if (GUI::IWidget* nativeParent = CurrentNativeParent())
        command = new TOpenWindowCommand<GUI::IWidget>(window, nativeParent);
    if (command != nullptr)
        openList->AddOpenWidget(window, command);
}

void CSkinUIElementsHandler::Report(int type, const std::string& text)
{
    // Without a log, messages are dropped.
    if (log != nullptr)
        log->AddMessage(type, text.c_str(), 0);
}

bool CSkinUIElementsHandler::Is(const Attributes& attributes, const char* name, const char* text)
{
    const char* value = attributes.GetValue(name);
    // A missing attribute is false; otherwise the match is exact and case-sensitive.
    return value != nullptr && std::strcmp(value, text) == 0;
}

bool CSkinUIElementsHandler::Has(const Attributes& attributes, const char* name)
{
    return attributes.GetValue(name) != nullptr;
}

std::string CSkinUIElementsHandler::Text(const Attributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    // A missing attribute reads as an empty string.
    return value != nullptr ? value : "";
}

float CSkinUIElementsHandler::ReadOpacity(const char* text)
{
    Containers::CNamedAttributes one;
    // The text is wrapped in a one-attribute set so that GetFloat's parsing can be reused.
    one.SetValue("v", text);
    float value = 1.0f;
    if (std::strchr(text, '%') != nullptr)
        value = Containers::CNamedAttributes::GetFloat(one, "v", 100.0f) * 0.01f;
    else
        value = Containers::CNamedAttributes::GetFloat(one, "v", 1.0f);
    // Written as !(value >= 0) so that NaN is also taken to 0, along with negatives; e.g. 1.5 is
    // held at 1 below.
    if (!(value >= 0.0f))
        value = 0.0f;
    if (value > 1.0f)
        value = 1.0f;
    return value;
}

}  // namespace SkinEngine
}  // namespace Quarn
