#pragma once

namespace Quarn {
namespace Containers {

// Walks the values of a container; created at its end, moved to the start with First.
// GetValue is defined only when not at the end.
template <class T>
class IConstValueIterator
{
public:
    virtual bool IsEnd() = 0;
    virtual void GoToEnd() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual T GetValue() = 0;
    virtual ~IConstValueIterator() {}
};

}  // namespace Containers
}  // namespace Quarn
