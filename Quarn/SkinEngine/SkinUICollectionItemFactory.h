#pragma once

#include <memory>
#include <vector>

#include "Quarn/Core/LoadAccount.h"
#include "Quarn/CoreUtilities/MemMessageLog.h"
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
// the parent's model before it was built, it is released from the count when it goes, and what
// it took from the load's account is given back.
class CSkinUICollectionItem : public virtual ISkinCollectionItem
{
public:
    // The item's skin data runs on the timers of the parent's model; the parent watches its
    // edits from now on.
    CSkinUICollectionItem(ISkinUI& parent, Core::CLoadAccountPtr account);
    ~CSkinUICollectionItem() override;

    CSkinUICollectionItem(const CSkinUICollectionItem&) = delete;
    CSkinUICollectionItem& operator=(const CSkinUICollectionItem&) = delete;

    // The parent stops watching, the item's objects leave the parent's model, and the item's
    // widgets let go of the model.
    void Disconnect() override;
    CGUISkinData& GetSkinData() { return *skinData; }
    // What building the item took from the account, its nested items' own costs excluded.
    void SetCost(const Core::CLoadAccount::CAmounts& amounts) { cost = amounts; }

private:
    std::unique_ptr<CGUISkinData> skinData;
    ISkinUI& parent;
    Core::CLoadAccountPtr account;
    Core::CLoadAccount::CAmounts cost;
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
    // The receiving cell is laid out once, after the last item let go.
    void DisconnectItems(int first) override;

    // While the skin loads, items queue their native widgets on the skin's open list, so that
    // the skin opens them with its own, and report their problems to the load's log, which the
    // load shows once; null (after the load) lets each item open its own widgets, and the
    // problems of one change of the count are shown together when it ends.
    void SetElementsHandler(ISkinWidgetOpenList* list, Core::IMessageLog* log)
    {
        openList = list;
        loadLog = list != nullptr ? log : nullptr;
    }

private:
    Layout::IGroupLayoutCell* ReceivingCell() const;
    // Stops the receiving cell's automatic layout; what Resume is to restore.
    bool Suspend();
    // Lays the cell out once, when it laid itself out before Suspend.
    void Resume(bool autoUpdate);
    // Whether the account may pay for one more item; when not, the refusal is reported once.
    bool Affords(int index, Core::IMessageLog& log);
    // Replays the body into the item through the handler, from where item index begins.
    void Build(CSkinParser& parser, CSkinUIElementsHandler& handler, int index,
               const Containers::CNamedAttributes& variables);

    ISkinUI* parent;
    std::unique_ptr<IParsedTemplate> body;
    GUI::CResourcesManager* resourcesManager;
    Serialization::CMemDataObject parserState;
    // The account of the load that made the collection: items made later take from it too.
    Core::CLoadAccountPtr account;
    bool savedAutoUpdate;
    ISkinWidgetOpenList* openList;
    Core::IMessageLog* loadLog;
    // The problems of the items built since the last Grow, after the load.
    CoreUtilities::CMemMessageLog growthLog;
    // The fewest elements an item took (0 before any): the next one is refused before it starts
    // when the account has less left, rather than half built and the account spent.
    size_t smallestItemElements;
    bool refusalReported;
    // One parser and one handler, their handlers registered once, build every item; an item
    // built while another is (a change of the count from inside an item) gets its own.
    CoreUtilities::CMemMessageLog itemLog;
    std::unique_ptr<CSkinParser> itemParser;
    std::unique_ptr<CSkinUIElementsHandler> itemHandler;
    bool building;
    // One more than the items: state i is where item i begins, the last where the next would.
    std::vector<CHandlerState> handlerStates;
    std::vector<std::unique_ptr<CSkinUICollectionItem>> items;
    long long itemsPerItem;
    // False while the slots of a growth the model refused are left empty.
    bool admitted;
};

}  // namespace SkinEngine
}  // namespace Quarn
