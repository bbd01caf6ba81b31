#pragma once

namespace Quarn {
namespace Core {

// Detaches an object from every object it follows; the object itself stays valid.
class IDisconnect
{
public:
    virtual void Disconnect() = 0;
    virtual ~IDisconnect() {}
};

}  // namespace Core
}  // namespace Quarn
