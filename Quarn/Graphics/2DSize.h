#pragma once

#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace Graphics {

// A size that can be read and observed: drawers, widgets and layout cells.
class IConst2DSize
{
public:
    virtual Core::C2DSize GetSize() const = 0;
    virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
    virtual ~IConst2DSize() {}
};

class I2DSize : public virtual IConst2DSize
{
public:
    virtual void SetSize(const Core::C2DSize& size) = 0;
};

}  // namespace Graphics
}  // namespace Quarn
