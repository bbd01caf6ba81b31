#include "Quarn/SkinEngine/SkinCollection.h"

#include <algorithm>
#include <climits>
#include <cstring>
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
    ISkinDynamicObjectsDictionary& objects = source.GetObjects();
    ISkinDynamicObjectsDictionary& targetObjects = target.GetObjects();
    std::vector<std::string> ids;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.NewIdIterator());
    for (names->First(); !names->IsEnd(); names->Next())
        ids.emplace_back(names->GetValue());
    for (const std::string& id : ids)
    {
        // An id the target refused to take from the item is the target's own object.
        Runtime::IDynamicObject* object = objects.Find(id.c_str());
        if (object != nullptr && targetObjects.Find(id.c_str()) == object)
            target.RemoveObject(id.c_str());
    }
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
    countChanging.Notify(wanted);
    itemFactory->Grow(wanted - old);
    if (wanted > old)
    {
        for (int i = old; i < wanted; ++i)
        {
            CNamedAttributes variables;
            const std::string itemId = std::string(id.GetCString()) + "[" + std::to_string(i) + "]";
            variables.SetValue(itemName.GetCString(), itemId.c_str());
            AddItemVariables(variables, i);
            itemFactory->CreateItem(i, variables);
        }
    }
    else
    {
        for (int i = wanted; i < old; ++i)
        {
            if (ISkinCollectionItem* item = itemFactory->GetItem(i))
                item->Disconnect();
        }
        for (int i = wanted; i < old; ++i)
            itemFactory->DestroyItem(i);
    }
    itemFactory->Shrink(wanted - old);
    countChanged.Notify();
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
}

void CSkinModelCollectionItem::Disconnect()
{
    RemoveModelObjects(receivingModel, *model);
    model->DisconnectAll();
}

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(CSkinModel& receivingModel, IParsedTemplate* body,
                                                                 CSkinParser& parser)
    : receivingModel(receivingModel), body(body), itemsPerItem(CollectionItemsPerItem(body)), admitted(true)
{
    parser.GetPublicState().Serialize(parserState);
    account = parser.GetAccount();
}

CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory()
{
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
    if (delta < 0)
        items.resize(size_t(std::max(0, int(items.size()) + delta)));
}

void CSkinModelCollectionItemFactory::CreateItem(int index, CNamedAttributes& variables)
{
    if (index < 0 || index >= int(items.size()))
        return;
    // Past the bound the slot stays empty: the collection still counts it.
    if (!admitted || !receivingModel.ReserveCollectionItem())
        return;
    std::unique_ptr<CSkinModelCollectionItem> item(new CSkinModelCollectionItem(receivingModel));
    // Messages of model items are not reported: the log only lives for the build.
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    parser.GetPublicState().DeSerialize(parserState);
    parser.UseAccount(account);
    if (body != nullptr)
    {
        CSkinModelFactory factory(&log, &parser, &item->GetModel(), &receivingModel, nullptr);
        factory.BeginModel(CNamedAttributes());
        ReplayRecordedBody(parser, *body, variables);
        factory.EndModel();
    }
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
