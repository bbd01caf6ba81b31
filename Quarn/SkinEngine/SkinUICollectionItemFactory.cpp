/*
 * Builds, keeps and tears down the items of a UI collection. Each item owns a skin data of its own
 * that the parent skin UI watches. CreateItem replays the recorded body into that skin data
 * through a parser and an elements handler, starting from the layout state where the previous item
 * ended. Grow and Shrink bracket a change of the count: Grow suspends the receiving cell's
 * automatic layout and makes room in handlerStates and items, CreateItem fills the slots, and
 * Shrink drops the surplus, lays the cell out once and shows the change's errors. Each built item
 * is charged to the load's account and counted in the parent's model, and both are given back when
 * the item is destroyed.
 */
#include "Quarn/SkinEngine/SkinUICollectionItemFactory.h"

#include <algorithm>
#include <string>

#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/SkinEngine/SkinParsingReport.h"
#include "Quarn/SkinEngine/TemplateParser.h"

namespace Quarn {
namespace SkinEngine {

// ---------------------------------------------------------------------------------------------
// Items

CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& parent, Core::CLoadAccountPtr account)
    : skinData(new CGUISkinData(parent.GetModel().GetTimerProvider(), parent.GetModel().GetThreadInvoker(), nullptr)),
      parent(parent),
      account(std::move(account))
{
    // From here on the parent's capture follows the item's, so an edit inside the item counts as
    // an edit of the whole skin until Disconnect stops the watch.
    parent.WatchCapture(skinData.get());
}

CSkinUICollectionItem::~CSkinUICollectionItem()
{
    // Disconnect runs first because it still needs skinData; the model's count is released only
    // once the item's objects and widgets are gone, and the account then gets back what SetCost
    // recorded.
    Disconnect();
    skinData.reset();
    // Matches the ReserveCollectionItem that CreateItem made before constructing the item, so each
    // item is counted once and released once.
    parent.GetModel().ReleaseCollectionItem();
    if (account != nullptr)
        account->Give(cost);
}

void CSkinUICollectionItem::Disconnect()
{
    // The watch set up in the constructor ends first, then the item's model objects leave the
    // parent's model, and only then does the item's own skin data let go of them.
    parent.UnwatchCapture(skinData.get());
    RemoveModelObjects(parent.GetModel(), skinData->GetModel());
    skinData->Disconnect();
}

// ---------------------------------------------------------------------------------------------
// Item factory

CSkinUICollectionItemFactory::CSkinUICollectionItemFactory(ISkinUI* parent, IParsedTemplate* body,
                                                           GUI::CResourcesManager* resourcesManager,
                                                           const CHandlerState& state, CSkinParser& parser)
    : parent(parent),
      body(body),
      resourcesManager(resourcesManager),
      account(parser.GetAccount()),
      savedAutoUpdate(false),
      openList(nullptr),
      loadLog(nullptr),
      smallestItemElements(0),
      refusalReported(false),
      building(false),
      handlerStates(1, state),
      itemsPerItem(CollectionItemsPerItem(body)),
      admitted(true)
{
    // The snapshot is restored into every parser that CreateItem makes, the shared one and the
    // ones made for nested items alike.
    parser.GetPublicState().Serialize(parserState);
}

CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory()
{
    // Newest first: a later item continues the layout of an earlier one. The layout waits for
    // the last (the collection normally empties itself through Grow and Shrink first).
    const bool autoUpdate = Suspend();
    while (!items.empty())
        items.pop_back();
    Resume(autoUpdate);
}

Layout::IGroupLayoutCell* CSkinUICollectionItemFactory::ReceivingCell() const
{
    // The first state is where the element itself stood, so its group cell is the one every item
    // is laid out in; it is null when there is no state or no group.
    return handlerStates.empty() ? nullptr : handlerStates.front().groupCell;
}

bool CSkinUICollectionItemFactory::Suspend()
{
    // Returns the previous setting, so nested Suspend and Resume pairs turn layout back on only at
    // the outermost Resume: an inner Suspend finds it already off and returns false.
    Layout::IGroupLayoutCell* cell = ReceivingCell();
    if (cell == nullptr)
        return false;
    const bool autoUpdate = cell->GetAutoUpdate();
    if (autoUpdate)
        cell->SetAutoUpdate(false);
    return autoUpdate;
}

void CSkinUICollectionItemFactory::Resume(bool autoUpdate)
{
    Layout::IGroupLayoutCell* cell = ReceivingCell();
    if (cell != nullptr && autoUpdate)
        cell->SetAutoUpdate(true);
}

void CSkinUICollectionItemFactory::Grow(int delta)
{
    // Example: with 2 items and 3 states, Grow(3) makes 6 states and 5 items, and the new slots
    // stay null until CreateItem fills them. Layout stays off until Shrink reads savedAutoUpdate.
    const bool autoUpdate = Suspend();
    // Each growth may report one refusal of its own.
    refusalReported = false;
    if (delta > 0)
    {
        // A growth that memory refuses changes nothing and leaves the layout as it was: a resize
        // that throws leaves its list as it was, and shrinking back allocates nothing.
        const size_t states = handlerStates.size();
        try
        {
            // Asked once for the whole growth. A refusal leaves every new slot empty, because
            // CreateItem checks admitted before anything else.
            admitted = parent == nullptr || parent->GetModel().AdmitsCollectionItems(delta, itemsPerItem);
            handlerStates.resize(states + size_t(delta));
            items.resize(items.size() + size_t(delta));
        }
        catch (...)
        {
            // items.resize either succeeded or left items as it was, and handlerStates is put
            // back, so the two lists stay one apart.
            handlerStates.resize(states);
            Resume(autoUpdate);
            throw;
        }
    }
    savedAutoUpdate = autoUpdate;
}

void CSkinUICollectionItemFactory::Shrink(int delta)
{
    // Example: 5 items and 6 states with Shrink(-2) leave 3 items and 4 states; each dropped
    // item's destructor returns its account share and model count.
    if (delta < 0)
    {
        const size_t drop = size_t(-delta);
        if (handlerStates.size() >= drop)
            handlerStates.resize(handlerStates.size() - drop);
        // Clamped, so a drop larger than the list empties it instead of wrapping the unsigned
        // subtraction.
        items.resize(items.size() >= drop ? items.size() - drop : 0);
    }
    // Lays the cell out once, now that every item is in place.
    Resume(savedAutoUpdate);
    // Reset, so a Shrink without a Grow before it does not turn layout on.
    savedAutoUpdate = false;
    // After the load, one report for the whole change.
    if (growthLog.GetEntriesCount() > 0)
    {
        // A change with warnings only is cleared without a report; only an error opens it.
        if (growthLog.GetMessagesCount(Core::IMessageLog::eError) > 0)
            ShowSkinParsingReport(growthLog, nullptr, true, true);
        growthLog.Clear();
    }
}

void CSkinUICollectionItemFactory::DisconnectItems(int first)
{
    // Suspended here too, so releasing several items lays the cell out once instead of after each
    // one.
    const bool autoUpdate = Suspend();
    ISkinCollectionItemFactory::DisconnectItems(first);
    Resume(autoUpdate);
}

bool CSkinUICollectionItemFactory::Affords(int index, Core::IMessageLog& log)
{
    // Example: if the smallest item so far took 40 elements and the account fits only 30 more, the
    // next item is refused before it starts. Before any item is built, 1 element is asked for: the
    // cost of the item itself.
    const size_t needed = std::max<size_t>(smallestItemElements, 1);
    if (account == nullptr || (!account->IsSpent() && account->Fits(Core::CLoadAccount::eElements, needed)))
        return true;
    if (!refusalReported)
    {
        refusalReported = true;
        // A spent account names the kind that ran out; otherwise elements are the reason given.
        const Core::CLoadAccount::EKind kind = account->IsSpent() ? account->GetSpentKind()
                                                                  : Core::CLoadAccount::eElements;
        const std::string message = "Collection item " + std::to_string(index) +
                                    " and those after it are not built: the skin makes more than " +
                                    std::to_string(account->GetLimit(kind)) + " " +
                                    Core::CLoadAccount::GetKindName(kind) + ".";
        log.AddMessage(Core::IMessageLog::eError, message.c_str(), 0);
    }
    return false;
}

void CSkinUICollectionItemFactory::CreateItem(int index, Containers::CNamedAttributes& variables)
{
    // An index must have both an item slot and a state to start from; anything else is ignored.
    if (parent == nullptr || index < 0 || index >= int(items.size()) || size_t(index) >= handlerStates.size())
        return;
    // During the load, problems go to the load's log; after it they collect in growthLog until
    // Shrink.
    Core::IMessageLog& report = loadLog != nullptr ? *loadLog : growthLog;
    // Past the bounds the slot stays empty: the collection still counts it.
    if (!admitted || !Affords(index, report))
        return;
    // The item itself counts as an element, so that items of empty bodies are bounded too.
    Core::CLoadAccount::CItemCost cost(account.get());
    // The one element the item itself costs could not be taken. Affords now finds the account
    // short and reports the refusal, once per growth.
    if (account != nullptr && !account->Take(Core::CLoadAccount::eElements, 1))
    {
        cost.End();
        Affords(index, report);
        return;
    }
    // The model's count of collection items is full: what the account gave for the item itself is
    // returned and the slot stays empty.
    if (!parent->GetModel().ReserveCollectionItem())
    {
        if (account != nullptr)
            account->Give(cost.End());
        return;
    }
    std::unique_ptr<CSkinUICollectionItem> item(new CSkinUICollectionItem(*parent, account));
    CoreUtilities::CMemMessageLog ownLog;
    // building is still set by an outer CreateItem only when this item is nested in it. Such an
    // item gets its own parser, handler and log, so the shared pair stays as the outer item left
    // it.
    CoreUtilities::CMemMessageLog& log = building ? ownLog : itemLog;
    if (building)
    {
        CSkinParser parser(&ownLog);
        parser.GetPublicState().DeSerialize(parserState);
        parser.UseAccount(account);
        CSkinUIElementsHandler handler(&ownLog, &parser, &item->GetSkinData(), resourcesManager, parent);
        Build(parser, handler, index, variables);
    }
    else
    {
        // Left by an exception, the shared pair is made anew for the next item.
        struct CBuilding
        {
            CSkinUICollectionItemFactory& factory;
            bool done = false;
            // Runs on normal exit and on an exception. building is cleared either way; the shared
            // parser and handler are dropped only when Build did not finish, since they may hold a
            // half-replayed item.
            ~CBuilding()
            {
                factory.building = false;
                if (done)
                    return;
                factory.itemHandler.reset();
                factory.itemParser.reset();
            }
        } guard{*this};
        building = true;
        itemLog.Clear();
        // The first item creates the pair. Later items reuse it, clearing the replay state and
        // pointing the handler at the new item's skin data.
        if (itemHandler == nullptr)
        {
            itemParser.reset(new CSkinParser(&itemLog));
            itemParser->GetPublicState().DeSerialize(parserState);
            itemParser->UseAccount(account);
            itemHandler.reset(
                new CSkinUIElementsHandler(&itemLog, itemParser.get(), &item->GetSkinData(), resourcesManager, parent));
        }
        else
        {
            itemParser->ClearReplayState();
            itemHandler->BeginItem(&item->GetSkinData());
        }
        Build(*itemParser, *itemHandler, index, variables);
        guard.done = true;
    }
    // cost.End closes the tally. The item keeps the amounts so its destructor can give them back.
    const Core::CLoadAccount::CAmounts amounts = cost.End();
    const size_t elements = amounts.amounts[Core::CLoadAccount::eElements];
    // This is the floor Affords uses for the next item: items of 40, 25 and 60 elements leave 25.
    if (smallestItemElements == 0 || elements < smallestItemElements)
        smallestItemElements = elements;
    item->SetCost(amounts);
    // The item's parser told why it stopped: the items after it need not say it again.
    if (account != nullptr && account->IsSpent())
        refusalReported = true;
    // Problems only: the stages each item goes through would bury them.
    for (int i = 0; i < log.GetEntriesCount(); ++i)
    {
        // Only the type and text of each message are copied into the report.
        if (log.GetMessageType(i) == Core::IMessageLog::eError || log.GetMessageType(i) == Core::IMessageLog::eWarning)
            report.AddMessage(log.GetMessageType(i), log.GetMessageText(i), 0);
    }
    // Only a fully built item enters its slot. If anything above throws, the unique_ptr destroys
    // the item and its destructor releases the model count.
    items[size_t(index)] = std::move(item);
}

void CSkinUICollectionItemFactory::Build(CSkinParser& parser, CSkinUIElementsHandler& handler, int index,
                                         const Containers::CNamedAttributes& variables)
{
    // Set on every item, because the shared handler is reused from one item to the next.
    handler.SetOpenWidgetList(openList);
    // Item index starts from the state the previous item's Build left, or from the element's own
    // state for item 0.
    handler.SetHandlerState(handlerStates[size_t(index)]);
    handler.SetAutoUpdateOnBuild(false);
    handler.BeginItemModel();
    if (body != nullptr)
        ReplayRecordedBody(parser, *body, variables);
    handler.BuildWidgets();
    // Example: with 3 items and 4 states, building item 1 writes state 2, where item 2 will start;
    // the last item writes the state that a later item would start from.
    if (size_t(index) + 1 < handlerStates.size())
        handlerStates[size_t(index) + 1] = handler.GetHandlerState();
}

void CSkinUICollectionItemFactory::DestroyItem(int index)
{
    // Empty slots, refused or never created, have nothing to remove.
    if (index < 0 || index >= int(items.size()) || items[size_t(index)] == nullptr)
        return;
    if (openList != nullptr)
    {
        // While the load still holds these widgets on its open list, their creation commands are
        // dropped unrun, so no command creates a widget of a destroyed item.
        for (GUI::ICreatableWidget* widget : items[size_t(index)]->GetSkinData().GetWidgets())
            openList->RemoveOpenWidget(widget);
    }
    items[size_t(index)].reset();
}

ISkinCollectionItem* CSkinUICollectionItemFactory::GetItem(int index)
{
    if (index < 0 || index >= int(items.size()))
        return nullptr;
    // Null both out of range and for a slot whose item was refused.
    return items[size_t(index)].get();
}

}  // namespace SkinEngine
}  // namespace Quarn
