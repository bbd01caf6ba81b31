#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/LoadAccount.h"
#include "Quarn/Core/MessageLog.h"
#include "Quarn/DataModel/Collection.h"
#include "Quarn/Serialization/MemDataObject.h"

namespace Quarn {
namespace SkinEngine {

class CSkinModel;
class CSkinParser;
class IParsedTemplate;

// One repetition of a collection's recorded body.
class ISkinCollectionItem : public virtual Core::IDisconnect
{};

// Builds and keeps the items of one collection; its count is the number of item slots.
class ISkinCollectionItemFactory : public virtual Containers::IConstCount
{
public:
    virtual void Grow(int delta) = 0;
    virtual void CreateItem(int index, Containers::CNamedAttributes& variables) = 0;
    virtual void DestroyItem(int index) = 0;
    virtual ISkinCollectionItem* GetItem(int index) = 0;
    virtual void Shrink(int delta) = 0;
    // Disconnects the items from first on; they stay until the count drops. A factory that
    // would redo work after each item (a layout) does it once.
    virtual void DisconnectItems(int first)
    {
        for (int i = first < 0 ? 0 : first; i < GetCount(); ++i)
        {
            if (ISkinCollectionItem* item = GetItem(i))
                item->Disconnect();
        }
    }
};

// What COLLECTION and FOREACH share: a count, the items that follow it (built by an item
// factory), and the two events around every change of the count.
class CSkinCollectionBase : public virtual DataModel::IConstCollection
{
public:
    explicit CSkinCollectionBase(const char* id);
    ~CSkinCollectionBase() override;

    CSkinCollectionBase(const CSkinCollectionBase&) = delete;
    CSkinCollectionBase& operator=(const CSkinCollectionBase&) = delete;

    int GetCount() const override { return count; }
    Core::TIArgEventProvider<int>& GetCountChangingEvent() const override { return countChanging; }
    Core::IEventProvider& GetCountChangedEvent() const override { return countChanged; }
    // Disconnects every item; the items and the count stay.
    void Disconnect() override;
    // The variables an item's body sees besides its own id.
    virtual void AddItemVariables(Containers::CNamedAttributes& variables, int index);

    // Takes the factory over and builds the items of the current count.
    void SetItemFactory(ISkinCollectionItemFactory* factory);
    void SetItemName(const char* name);
    const char* GetItemName() const { return itemName.GetCString(); }
    const char* GetId() const { return id.GetCString(); }
    ISkinCollectionItemFactory* GetItemFactory() const { return itemFactory.get(); }
    // Brings the items in line with the count. A growth that memory refuses, in its items or in
    // what follows the count, is undone whole (the count goes back) before the failure goes on.
    void UpdateItems();

protected:
    // Empties the collection before the derived part goes.
    void DestroyItems();
    // Disconnects, then destroys, the items from first up to end.
    void DropItems(int first, int end);

    int count;
    Core::CCharString id;
    Core::CCharString itemName;
    std::unique_ptr<ISkinCollectionItemFactory> itemFactory;
    mutable Core::TArgEventProvider<int> countChanging;
    mutable Core::CEventProvider countChanged;
};

// COLLECTION: a count of its own, set by the model at its end and by whoever edits it later.
class CSkinCollection : public CSkinCollectionBase, public virtual DataModel::ICollection
{
public:
    // No collection makes more items than this: a skin (or a parameter linked to a count) asking
    // for more gets this many, and the log hears of it.
    static constexpr int kMaxCount = 4096;

    explicit CSkinCollection(const char* id);
    ~CSkinCollection() override;

    // The count a COLLECTION element asks for: "count" held to ["min_count", "max_count"],
    // not yet to [0, kMaxCount].
    static int AskedCount(const Containers::IConstNamedAttributes& attributes);

    // Negative counts count as 0; counts above kMaxCount are reported and capped.
    void SetCount(int count) override;
    // Receives the report of a capped count; may be null.
    void SetLog(Core::IMessageLog* log) { this->log = log; }

private:
    Core::IMessageLog* log;
};

// FOREACH: as many items as the smallest of its sources has, following their changes.
class CForEachSkinCollection : public CSkinCollectionBase
{
public:
    explicit CForEachSkinCollection(const char* id);
    ~CForEachSkinCollection() override;

    // Follows one more source, named id (the name its items' variables use).
    void AddSource(const char* id, DataModel::IConstCollection& collection);
    void RecomputeCount();
    // Disconnects the items from first on, before a source removes the items they read.
    void DisconnectItemsFrom(int first);

    void Disconnect() override;
    void AddItemVariables(Containers::CNamedAttributes& variables, int index) override;

private:
    struct CSource
    {
        std::string id;
        DataModel::IConstCollection* collection;
    };

    std::vector<CSource> sources;
    Core::TArgCommand<CForEachSkinCollection, int> countChangingListener;
    Core::TCommand<CForEachSkinCollection> countChangedListener;
};

// An item of a model collection: a model of its own whose objects also join the collection's
// model while the item exists.
// It was counted in the receiving model (ReserveCollectionItem) before it was built, and is
// released from the count when it goes, as what it took from its load's account is given back.
// Going allocates nothing: an item is also destroyed when its build ran out of memory.
class CSkinModelCollectionItem : public virtual ISkinCollectionItem
{
public:
    explicit CSkinModelCollectionItem(CSkinModel& receivingModel);
    ~CSkinModelCollectionItem() override;

    CSkinModelCollectionItem(const CSkinModelCollectionItem&) = delete;
    CSkinModelCollectionItem& operator=(const CSkinModelCollectionItem&) = delete;

    // Takes the item's objects out of the receiving model and disconnects its own.
    void Disconnect() override;
    CSkinModel& GetModel() { return *model; }
    // What building the item took from account, given back when the item goes.
    void SetCost(const Core::CLoadAccountPtr& account, const Core::CLoadAccount::CAmounts& cost);

private:
    CSkinModel& receivingModel;
    std::unique_ptr<CSkinModel> model;
    Core::CLoadAccountPtr account;
    Core::CLoadAccount::CAmounts cost;
};

// Builds model items by replaying the recorded body through a factory of their own.
//
// Every item takes from the account of the load that made the collection, items made later
// included: one element for the item itself (an empty item still costs a model), then what its
// body makes. Past the account, or when memory runs out while an item is built, the slot is left
// empty and the receiving model's log hears of it once; a load that is still going is refused.
class CSkinModelCollectionItemFactory : public virtual ISkinCollectionItemFactory
{
public:
    // Takes the body over; the parser's state (root folder and current file) is copied now so
    // that includes in the body resolve as in the file that held the element.
    CSkinModelCollectionItemFactory(CSkinModel& receivingModel, IParsedTemplate* body, CSkinParser& parser);
    ~CSkinModelCollectionItemFactory() override;

    CSkinModelCollectionItemFactory(const CSkinModelCollectionItemFactory&) = delete;
    CSkinModelCollectionItemFactory& operator=(const CSkinModelCollectionItemFactory&) = delete;

    int GetCount() const override { return int(items.size()); }
    void Grow(int delta) override;
    void CreateItem(int index, Containers::CNamedAttributes& variables) override;
    void DestroyItem(int index) override;
    ISkinCollectionItem* GetItem(int index) override;
    // Also lets go of the growth's builder.
    void Shrink(int delta) override;

private:
    class CBuilder;
    // Builds the item or leaves it null; may throw std::bad_alloc.
    void BuildItem(CBuilder& builder, std::unique_ptr<CSkinModelCollectionItem>& item,
                   Containers::CNamedAttributes& variables);

    std::vector<std::unique_ptr<ISkinCollectionItem>> items;
    CSkinModel& receivingModel;
    std::unique_ptr<IParsedTemplate> body;
    Serialization::CMemDataObject parserState;
    // The account of the load that made the collection: items made later take from it too.
    Core::CLoadAccountPtr account;
    // The parser and model factory that replay the body, made once per growth rather than once
    // per item: registering every handler cost more than a small item's objects.
    std::unique_ptr<CBuilder> builder;
    long long itemsPerItem;
    // False while the slots of a growth the model refused are left empty.
    bool admitted;
};

// The collection items that one item built from the recorded body makes: itself and the items
// of the COLLECTIONs its body holds, however nested, at the counts their elements ask for (a
// FOREACH follows counts known only when it is built: its items are weighed when it grows). An
// item factory weighs each growth with it before building any item, so that nested counts that
// multiply past the model's bound build nothing.
long long CollectionItemsPerItem(const IParsedTemplate* body);

// Replays a recorded body through the parser with the given variables ($name$ in the body).
void ReplayRecordedBody(CSkinParser& parser, IParsedTemplate& body, const Containers::IConstNamedAttributes& variables);

// Takes every id of source out of target, where target holds the very object source published
// under it (an id the target had of its own stays).
void RemoveModelObjects(CSkinModel& target, CSkinModel& source);

}  // namespace SkinEngine
}  // namespace Quarn
