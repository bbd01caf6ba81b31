#pragma once

namespace Quarn {
namespace Core {

class ILock
{
public:
    virtual int Lock() = 0;
    virtual int Unlock() = 0;
    virtual ~ILock() {}
};

}  // namespace Core
}  // namespace Quarn
