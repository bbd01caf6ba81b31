#pragma once

#include <memory>
#include <vector>

#include "Quarn/GUI/ResourcesManager.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/SkinEngine/GUISkinData.h"
#include "Quarn/SkinEngine/SkinCollection.h"
#include "Quarn/SkinEngine/SkinUIElementsHandler.h"

namespace Quarn {
namespace SkinEngine {

class IParsedTemplate;

// An item of a UI collection: the widgets of one repetition of the body, with a skin data of
// their own whose model objects also join the skin around it while the item exists. Counted in
// the parent's model before it was built, it is released from the count when it goes.
class CSkinUICollectionItem : public virtual ISkinCollectionItem
{
public:
    // The item's skin data runs on the timers of the parent's model; the parent watches its
    // edits from now on.
    explicit CSkinUICollectionItem(ISkinUI& parent);
    ~CSkinUICollectionItem() override;

    CSkinUICollectionItem(const CSkinUICollectionItem&) = delete;
    CSkinUICollectionItem& operator=(const CSkinUICollectionItem&) = delete;

    // The parent stops watching, the item's objects leave the parent's model, and the item's
    // widgets let go of the model.
    void Disconnect() override;
    CGUISkinData& GetSkinData() { return *skinData; }

private:
    std::unique_ptr<CGUISkinData> skinData;
    ISkinUI& parent;
};

// Builds the items of a COLLECTION or FOREACH of a skin's UI: each item replays the recorded
// body through a UI elements handler of its own, which continues the layout where the element
// stood (or where the previous item ended).
class CSkinUICollectionItemFactory : public virtual ISkinCollectionItemFactory
{
public:
    typedef CSkinUIElementsHandler::CHandlerState CHandlerState;

    // Takes the body over; the parser's state (root folder and current file) is copied now so
    // that includes in the body resolve as in the file that held the element. state is where
    // the element stood.
    CSkinUICollectionItemFactory(ISkinUI* parent, IParsedTemplate* body, GUI::CResourcesManager* resourcesManager,
                                 const CHandlerState& state, CSkinParser& parser);
    ~CSkinUICollectionItemFactory() override;

    CSkinUICollectionItemFactory(const CSkinUICollectionItemFactory&) = delete;
    CSkinUICollectionItemFactory& operator=(const CSkinUICollectionItemFactory&) = delete;

    int GetCount() const override { return int(items.size()); }
    // Layout waits from Grow to Shrink, which UpdateItems calls first and last.
    void Grow(int delta) override;
    void CreateItem(int index, Containers::CNamedAttributes& variables) override;
    void DestroyItem(int index) override;
    ISkinCollectionItem* GetItem(int index) override;
    void Shrink(int delta) override;

    // While the skin loads, items queue their native widgets on the skin's open list, so that
    // the skin opens them with its own; null (after the load) lets each item open its own.
    void SetElementsHandler(ISkinWidgetOpenList* list) { openList = list; }

private:
    Layout::IGroupLayoutCell* ReceivingCell() const;

    ISkinUI* parent;
    std::unique_ptr<IParsedTemplate> body;
    GUI::CResourcesManager* resourcesManager;
    Serialization::CMemDataObject parserState;
    // The account of the load that made the collection: items made later take from it too.
    Core::CLoadAccountPtr account;
    bool savedAutoUpdate;
    ISkinWidgetOpenList* openList;
    // One more than the items: state i is where item i begins, the last where the next would.
    std::vector<CHandlerState> handlerStates;
    std::vector<std::unique_ptr<CSkinUICollectionItem>> items;
    long long itemsPerItem;
    // False while the slots of a growth the model refused are left empty.
    bool admitted;
};

}  // namespace SkinEngine
}  // namespace Quarn
