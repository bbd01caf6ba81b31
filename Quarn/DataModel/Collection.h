#pragma once

#include "Quarn/Containers/Count.h"
#include "Quarn/Core/Disconnect.h"
#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace DataModel {

// A run-time collection of items (a skin's COLLECTION or FOREACH). Observers learn of a new
// count twice: with the new count before items are added or removed (so that nothing keeps
// reading an item about to go), and after the items changed.
class IConstCollection : public virtual Containers::IConstCount, public virtual Core::IDisconnect
{
public:
    virtual Core::TIArgEventProvider<int>& GetCountChangingEvent() const = 0;
    virtual Core::IEventProvider& GetCountChangedEvent() const = 0;
};

class ICollection : public virtual IConstCollection, public virtual Containers::ICount
{};

}  // namespace DataModel
}  // namespace Quarn
