#pragma once

#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace DataModel {

// A mapping that can run from maximum to minimum (links, viewer configurations).
class IReverse
{
public:
    virtual void SetReverse(bool reverse) = 0;
    virtual bool IsReverse() const = 0;
    virtual Core::IEventProvider& GetReverseChangedEvent() const = 0;
    virtual ~IReverse() {}
};

}  // namespace DataModel
}  // namespace Quarn
