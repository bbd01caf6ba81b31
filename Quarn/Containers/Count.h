#pragma once

namespace Quarn {
namespace Containers {

// Number of items of a container; the virtual base of every container interface.
class IConstCount
{
public:
    virtual int GetCount() const = 0;
    virtual ~IConstCount() {}
};

class ICount : public virtual IConstCount
{
public:
    virtual void SetCount(int count) = 0;
};

}  // namespace Containers
}  // namespace Quarn
