#include "Quarn/SkinEngine/SkinCollection.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinModelFactory.h"
#include "Quarn/SkinEngine/SkinParser.h"
#include "Quarn/SkinEngine/TemplateParser.h"

namespace Quarn {
namespace SkinEngine {

using Containers::CNamedAttributes;

// ---------------------------------------------------------------------------------------------
// Helpers

void ReplayRecordedBody(CSkinParser& parser, IParsedTemplate& body, const Containers::IConstNamedAttributes& variables)
{
    // A recorded body has no inner-content placeholder, so the replay completes at once.
    std::unique_ptr<IParsedTemplateInstance> instance(body.Instantiate(variables, &parser));
}

void RemoveModelObjects(CSkinModel& target, CSkinModel& source)
{
    // Walked in place, with no list of ids made first: an item also goes when its build ran out
    // of memory. Taking ids out of the target changes nothing of the source's.
    ISkinDynamicObjectsDictionary& targetObjects = target.GetObjects();
    source.ForEachObject([&target, &targetObjects](const char* id, Runtime::IDynamicObject* object) {
        // An id the target refused to take from the item is the target's own object.
        if (object != nullptr && targetObjects.Find(id) == object)
            target.RemoveObject(id);
    });
}

namespace {

// Items beyond any bound a model has, held there so that products of nested counts stay in range.
const long long kItemsBeyondAnyBound = 1LL << 40;

// The collection items one replay of node's children makes.
long long NestedItems(const CTemplateNode& node)
{
    long long items = 0;
    for (int i = 0; i < node.GetChildrenCount() && items < kItemsBeyondAnyBound; ++i)
    {
        const CTemplateNode& child = *node.GetChild(i);
        if (std::strcmp(child.GetName(), "COLLECTION") == 0)
        {
            const int count = std::min(std::max(CSkinCollection::AskedCount(child.GetAttributes()), 0),
                                       int(CSkinCollection::kMaxCount));
            items += count * (1 + NestedItems(child));
        }
        else if (std::strcmp(child.GetName(), "FOREACH") != 0)
        {
            items += NestedItems(child);
        }
        items = std::min(items, kItemsBeyondAnyBound);
    }
    return items;
}

}  // namespace

long long CollectionItemsPerItem(const IParsedTemplate* body)
{
    const auto* root = dynamic_cast<const CTemplateNode*>(body);
    return 1 + (root != nullptr ? NestedItems(*root) : 0);
}

// ---------------------------------------------------------------------------------------------
// Collections

CSkinCollectionBase::CSkinCollectionBase(const char* id) : count(0), id(id != nullptr ? id : ""), itemName("item_id")
{}

CSkinCollectionBase::~CSkinCollectionBase()
{
    DestroyItems();
}

void CSkinCollectionBase::DestroyItems()
{
    if (count != 0)
    {
        count = 0;
        UpdateItems();
    }
    itemFactory.reset();
}

void CSkinCollectionBase::Disconnect()
{
    if (itemFactory != nullptr)
        itemFactory->DisconnectItems(0);
}

void CSkinCollectionBase::AddItemVariables(CNamedAttributes&, int) {}

void CSkinCollectionBase::SetItemFactory(ISkinCollectionItemFactory* factory)
{
    itemFactory.reset(factory);
    UpdateItems();
}

void CSkinCollectionBase::SetItemName(const char* name)
{
    itemName = name != nullptr ? name : "";
}

void CSkinCollectionBase::UpdateItems()
{
    if (itemFactory == nullptr)
        return;
    const int old = itemFactory->GetCount();
    const int wanted = count;
    if (old == wanted)
        return;
    try
    {
        countChanging.Notify(wanted);
        itemFactory->Grow(wanted - old);
    }
    catch (...)
    {
        // Nothing grew: the count stays what the items are, so that asking the same count
        // again, once memory is back, makes them.
        count = old;
        throw;
    }
    if (wanted > old)
    {
        int made = old;
        try
        {
            for (; made < wanted; ++made)
            {
                CNamedAttributes variables;
                const std::string itemId = std::string(id.GetCString()) + "[" + std::to_string(made) + "]";
                variables.SetValue(itemName.GetCString(), itemId.c_str());
                AddItemVariables(variables, made);
                itemFactory->CreateItem(made, variables);
            }
        }
        catch (...)
        {
            // A growth that memory cut short is undone whole, newest first: what follows the
            // count never hears of items that are not there, and the same count asked again
            // makes them all.
            DropItems(old, made);
            itemFactory->Shrink(old - wanted);
            count = old;
            throw;
        }
    }
    else
    {
        DropItems(wanted, old);
    }
    itemFactory->Shrink(wanted - old);
    try
    {
        countChanged.Notify();
    }
    catch (...)
    {
        if (wanted <= old)
            throw;
        // What follows the count (a FOREACH) could not grow with it: this growth goes too, so
        // that they agree again. The shrink allocates next to nothing; if even it fails, the
        // first failure is the one told.
        count = old;
        try
        {
            UpdateItems();
        }
        catch (...)
        {
        }
        throw;
    }
}

void CSkinCollectionBase::DropItems(int first, int end)
{
    for (int i = first; i < end; ++i)
    {
        if (ISkinCollectionItem* item = itemFactory->GetItem(i))
            item->Disconnect();
    }
    for (int i = first; i < end; ++i)
        itemFactory->DestroyItem(i);
}

CSkinCollection::CSkinCollection(const char* id) : CSkinCollectionBase(id), log(nullptr) {}

int CSkinCollection::AskedCount(const Containers::IConstNamedAttributes& attributes)
{
    const int minCount = CNamedAttributes::GetInt(attributes, "min_count", 0);
    const int maxCount = CNamedAttributes::GetInt(attributes, "max_count", INT_MAX);
    return std::min(std::max(CNamedAttributes::GetInt(attributes, "count", 0), minCount), maxCount);
}

CSkinCollection::~CSkinCollection()
{
    DestroyItems();
}

void CSkinCollection::SetCount(int newCount)
{
    if (newCount < 0)
        newCount = 0;
    if (newCount > kMaxCount)
    {
        if (log != nullptr)
        {
            const std::string message = std::string(id.GetCString()) + ": collection count " +
                                        std::to_string(newCount) + " is more than the " + std::to_string(kMaxCount) +
                                        " items a collection can make; limited to " + std::to_string(kMaxCount) + ".";
            log->AddMessage(Core::IMessageLog::eError, message.c_str(), 0);
        }
        newCount = kMaxCount;
    }
    if (newCount == count)
        return;
    count = newCount;
    UpdateItems();
}

CForEachSkinCollection::CForEachSkinCollection(const char* id)
    : CSkinCollectionBase(id), countChangingListener(this, &CForEachSkinCollection::DisconnectItemsFrom),
      countChangedListener(this, &CForEachSkinCollection::RecomputeCount)
{}

CForEachSkinCollection::~CForEachSkinCollection()
{
    Disconnect();
    DestroyItems();
}

void CForEachSkinCollection::AddSource(const char* sourceId, DataModel::IConstCollection& collection)
{
    sources.push_back(CSource{sourceId != nullptr ? sourceId : "", &collection});
    collection.GetCountChangedEvent().AddListener(&countChangedListener);
    collection.GetCountChangingEvent().AddListener(&countChangingListener);
    RecomputeCount();
}

void CForEachSkinCollection::RecomputeCount()
{
    int smallest = 0;
    bool any = false;
    for (const CSource& source : sources)
    {
        if (source.collection == nullptr)
            continue;
        const int sourceCount = source.collection->GetCount();
        smallest = any ? std::min(smallest, sourceCount) : sourceCount;
        any = true;
    }
    if (smallest < 0)
        smallest = 0;
    if (smallest == count)
        return;
    count = smallest;
    UpdateItems();
}

void CForEachSkinCollection::DisconnectItemsFrom(int first)
{
    if (itemFactory != nullptr && first < count)
        itemFactory->DisconnectItems(first);
}

void CForEachSkinCollection::Disconnect()
{
    CSkinCollectionBase::Disconnect();
    for (const CSource& source : sources)
    {
        if (source.collection == nullptr)
            continue;
        source.collection->GetCountChangedEvent().RemoveListener(&countChangedListener);
        source.collection->GetCountChangingEvent().RemoveListener(&countChangingListener);
    }
    sources.clear();
}

void CForEachSkinCollection::AddItemVariables(CNamedAttributes& variables, int index)
{
    for (const CSource& source : sources)
    {
        const std::string name = source.id + "_" + itemName.GetCString();
        const std::string value = source.id + "[" + std::to_string(index) + "]";
        variables.SetValue(name.c_str(), value.c_str());
    }
}

// ---------------------------------------------------------------------------------------------
// Model items

CSkinModelCollectionItem::CSkinModelCollectionItem(CSkinModel& receivingModel)
    : receivingModel(receivingModel),
      model(new CSkinModel(receivingModel.GetTimerProvider(), receivingModel.GetThreadInvoker(), nullptr))
{}

CSkinModelCollectionItem::~CSkinModelCollectionItem()
{
    Disconnect();
    model.reset();
    receivingModel.ReleaseCollectionItem();
    if (account != nullptr)
        account->Give(cost);
}

void CSkinModelCollectionItem::Disconnect()
{
    RemoveModelObjects(receivingModel, *model);
    model->DisconnectAll();
}

void CSkinModelCollectionItem::SetCost(const Core::CLoadAccountPtr& itemAccount,
                                       const Core::CLoadAccount::CAmounts& itemCost)
{
    account = itemAccount;
    cost = itemCost;
}

class CSkinModelCollectionItemFactory::CBuilder
{
public:
    CBuilder(CSkinModel& receivingModel, const Core::CLoadAccountPtr& account)
        : receivingModel(receivingModel), parser(&log), factory(&log, &parser, nullptr, &receivingModel, nullptr)
    {
        parser.UseAccount(account);
    }

    // Replays body into model as a fresh parser and factory would. Throws std::bad_alloc when
    // the replay ran out of memory, also where the parser caught it (an included file).
    void Replay(CSkinModel& model, IParsedTemplate& body, const Serialization::CMemDataObject& parserState,
                const Containers::IConstNamedAttributes& variables)
    {
        // The item's model end refuses the item when items of its own ran out of memory. An
        // earlier item's shortage is for the load going on (if any) to hear of: kept aside
        // meanwhile, or every item after it would be refused for it, memory back or not.
        struct CEarlierShortage
        {
            CSkinModel& model;
            const bool noted = model.TakeCollectionItemOutOfMemory();
            ~CEarlierShortage()
            {
                if (noted)
                    model.NoteCollectionItemOutOfMemory();
            }
        } earlier{receivingModel};
        // Messages of model items are not reported: the load hears of a spent account or of
        // memory running out through its own checks.
        log.Clear();
        parser.ClearReplayState();
        parser.GetPublicState().DeSerialize(parserState);
        factory.Clean();
        factory.SetModel(&model);
        factory.BeginModel(CNamedAttributes());
        ReplayRecordedBody(parser, body, variables);
        factory.EndModel();
        factory.SetModel(nullptr);
        for (int i = 0; i < log.GetEntriesCount(); ++i)
        {
            if (log.GetMessageType(i) == Core::IMessageLog::eError &&
                std::strcmp(log.GetMessageText(i), "Out of memory") == 0)
                throw std::bad_alloc();
        }
    }

private:
    CSkinModel& receivingModel;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser;
    CSkinModelFactory factory;
};

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(CSkinModel& receivingModel, IParsedTemplate* body,
                                                                 CSkinParser& parser)
    : receivingModel(receivingModel), body(body), account(parser.GetAccount()),
      itemsPerItem(CollectionItemsPerItem(body)), admitted(true)
{
    parser.GetPublicState().Serialize(parserState);
    if (account == nullptr)
    {
        // An account of the collection's own, for growths after any load: no load's time runs.
        account = std::make_shared<Core::CLoadAccount>();
        account->StopClock();
    }
}

CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory()
{
    builder.reset();
    // Newest first, as the items were built on one another's objects.
    while (!items.empty())
        items.pop_back();
}

void CSkinModelCollectionItemFactory::Grow(int delta)
{
    if (delta <= 0)
        return;
    admitted = receivingModel.AdmitsCollectionItems(delta, itemsPerItem);
    items.resize(items.size() + size_t(delta));
}

void CSkinModelCollectionItemFactory::Shrink(int delta)
{
    builder.reset();
    if (delta < 0)
        items.resize(size_t(std::max(0, int(items.size()) + delta)));
}

void CSkinModelCollectionItemFactory::BuildItem(CBuilder& itemBuilder, std::unique_ptr<CSkinModelCollectionItem>& item,
                                                CNamedAttributes& variables)
{
    Core::CLoadAccount::CItemCost measure(account.get());
    // The item itself takes an element: an empty body still makes a model.
    if (!account->Take(Core::CLoadAccount::eElements, 1))
    {
        receivingModel.ReleaseCollectionItem();
        return;
    }
    try
    {
        item.reset(new CSkinModelCollectionItem(receivingModel));
        if (body != nullptr)
            itemBuilder.Replay(item->GetModel(), *body, parserState, variables);
    }
    catch (...)
    {
        // What the build took goes back with it, or every shortage would shrink the account
        // for good and, after enough of them, refuse every later growth.
        account->Give(measure.End());
        throw;
    }
    // An item cut short by the account is not kept: the slot stays empty, as past the item bound.
    if (account->IsSpent())
        item.reset();
    else
        item->SetCost(account, measure.End());
}

void CSkinModelCollectionItemFactory::CreateItem(int index, CNamedAttributes& variables)
{
    if (index < 0 || index >= int(items.size()))
        return;
    // Past the bound the slot stays empty: the collection still counts it.
    // Past the account too; the load that spent it is refused at its model's end (a growth after
    // the load was refused for good: the account stays spent).
    if (!admitted || account->IsSpent() || !receivingModel.ReserveCollectionItem())
        return;
    // Taken out while it builds: the links of an item may grow this very collection again.
    std::unique_ptr<CBuilder> itemBuilder = std::move(builder);
    std::unique_ptr<CSkinModelCollectionItem> item;
    try
    {
        if (itemBuilder == nullptr)
            itemBuilder.reset(new CBuilder(receivingModel, account));
        BuildItem(*itemBuilder, item, variables);
    }
    catch (const std::bad_alloc&)
    {
        // The half-built item goes (allocating nothing) and the slot stays empty; the load going
        // on, if any, is refused at its model's end. An item not made yet was still reserved.
        itemBuilder.reset();
        if (item != nullptr)
            item.reset();
        else
            receivingModel.ReleaseCollectionItem();
        receivingModel.NoteCollectionItemOutOfMemory();
        return;
    }
    if (builder == nullptr)
        builder = std::move(itemBuilder);
    items[size_t(index)] = std::move(item);
}

void CSkinModelCollectionItemFactory::DestroyItem(int index)
{
    if (index >= 0 && index < int(items.size()))
        items[size_t(index)].reset();
}

ISkinCollectionItem* CSkinModelCollectionItemFactory::GetItem(int index)
{
    if (index < 0 || index >= int(items.size()))
        return nullptr;
    return items[size_t(index)].get();
}

}  // namespace SkinEngine
}  // namespace Quarn
