#pragma once

#include "Quarn/Containers/Count.h"

namespace Quarn {
namespace Containers {

// Items seen through their interface I; indices are not checked (0 to count - 1).
template <class I>
class IConstVector : public virtual IConstCount
{
public:
    virtual const I& Get(int index) const = 0;
};

template <class I>
class IVector : public virtual IConstVector<I>
{
public:
    using IConstVector<I>::Get;
    virtual I& Get(int index) = 0;
};

}  // namespace Containers
}  // namespace Quarn
