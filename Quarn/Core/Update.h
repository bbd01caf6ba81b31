#pragma once

namespace Quarn {
namespace Core {

// Something that can refresh itself from what it follows; listeners bind to it with
// TCommand<IUpdate>.
class IUpdate
{
public:
    virtual void Update() = 0;
    virtual ~IUpdate() {}
};

}  // namespace Core
}  // namespace Quarn
