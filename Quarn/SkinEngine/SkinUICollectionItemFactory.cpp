#include "Quarn/SkinEngine/SkinUICollectionItemFactory.h"

#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/SkinEngine/SkinParsingReport.h"
#include "Quarn/SkinEngine/TemplateParser.h"

namespace Quarn {
namespace SkinEngine {

// ---------------------------------------------------------------------------------------------
// Items

CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& parent)
    : skinData(new CGUISkinData(parent.GetModel().GetTimerProvider(), parent.GetModel().GetThreadInvoker(), nullptr)),
      parent(parent)
{
    parent.WatchCapture(skinData.get());
}

CSkinUICollectionItem::~CSkinUICollectionItem()
{
    Disconnect();
    skinData.reset();
    parent.GetModel().ReleaseCollectionItem();
}

void CSkinUICollectionItem::Disconnect()
{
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
      savedAutoUpdate(false),
      openList(nullptr),
      handlerStates(1, state),
      itemsPerItem(CollectionItemsPerItem(body)),
      admitted(true)
{
    parser.GetPublicState().Serialize(parserState);
    account = parser.GetAccount();
}

CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory()
{
    // Newest first: a later item continues the layout of an earlier one.
    while (!items.empty())
        items.pop_back();
}

Layout::IGroupLayoutCell* CSkinUICollectionItemFactory::ReceivingCell() const
{
    return handlerStates.empty() ? nullptr : handlerStates.front().groupCell;
}

void CSkinUICollectionItemFactory::Grow(int delta)
{
    if (Layout::IGroupLayoutCell* cell = ReceivingCell())
    {
        savedAutoUpdate = cell->GetAutoUpdate();
        cell->SetAutoUpdate(false);
    }
    if (delta > 0)
    {
        admitted = parent == nullptr || parent->GetModel().AdmitsCollectionItems(delta, itemsPerItem);
        handlerStates.resize(handlerStates.size() + size_t(delta));
        items.resize(items.size() + size_t(delta));
    }
}

void CSkinUICollectionItemFactory::Shrink(int delta)
{
    // Lays the cell out once, now that every item is in place.
    if (Layout::IGroupLayoutCell* cell = ReceivingCell())
        cell->SetAutoUpdate(savedAutoUpdate);
    if (delta < 0)
    {
        const size_t drop = size_t(-delta);
        if (handlerStates.size() >= drop)
            handlerStates.resize(handlerStates.size() - drop);
        items.resize(items.size() >= drop ? items.size() - drop : 0);
    }
}

void CSkinUICollectionItemFactory::CreateItem(int index, Containers::CNamedAttributes& variables)
{
    if (parent == nullptr || index < 0 || index >= int(items.size()) || size_t(index) >= handlerStates.size())
        return;
    CSkinModel& parentModel = parent->GetModel();
    // Past the bound the slot stays empty: the collection still counts it.
    if (!admitted || !parentModel.ReserveCollectionItem())
        return;
    std::unique_ptr<CSkinUICollectionItem> item(new CSkinUICollectionItem(*parent));
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    parser.GetPublicState().DeSerialize(parserState);
    parser.UseAccount(account);
    {
        CSkinUIElementsHandler handler(&log, &parser, &item->GetSkinData(), resourcesManager, parent);
        handler.SetOpenWidgetList(openList);
        handler.SetHandlerState(handlerStates[size_t(index)]);
        handler.SetAutoUpdateOnBuild(false);
        handler.BeginItemModel();
        if (body != nullptr)
            ReplayRecordedBody(parser, *body, variables);
        handler.BuildWidgets();
        if (size_t(index) + 1 < handlerStates.size())
            handlerStates[size_t(index) + 1] = handler.GetHandlerState();
    }
    if (log.GetMessagesCount(Core::IMessageLog::eError) > 0)
        ShowSkinParsingReport(log, nullptr, true, true);
    items[size_t(index)] = std::move(item);
}

void CSkinUICollectionItemFactory::DestroyItem(int index)
{
    if (index < 0 || index >= int(items.size()) || items[size_t(index)] == nullptr)
        return;
    if (openList != nullptr)
    {
        for (GUI::ICreatableWidget* widget : items[size_t(index)]->GetSkinData().GetWidgets())
            openList->RemoveOpenWidget(widget);
    }
    items[size_t(index)].reset();
}

ISkinCollectionItem* CSkinUICollectionItemFactory::GetItem(int index)
{
    if (index < 0 || index >= int(items.size()))
        return nullptr;
    return items[size_t(index)].get();
}

}  // namespace SkinEngine
}  // namespace Quarn
