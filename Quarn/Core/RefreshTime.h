#pragma once

namespace Quarn {
namespace Core {

// The refresh period, in milliseconds, of a timer-driven object.
class IRefreshTime
{
public:
    virtual void SetRefreshTime(int ms) = 0;
    virtual int GetRefreshTime() const = 0;
    virtual ~IRefreshTime() {}
};

}  // namespace Core
}  // namespace Quarn
