#pragma once

namespace Quarn {
namespace System {

// Told when its owner's thread has nothing else to do.
class IIdleListener
{
public:
    virtual void OnIdle() = 0;
    virtual ~IIdleListener() {}
};

}  // namespace System
}  // namespace Quarn
