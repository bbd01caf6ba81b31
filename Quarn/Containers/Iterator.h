#pragma once

namespace Quarn {
namespace Containers {

// A two-way iterator that hands out the element at each step; null past either end.
template <class T>
class IIterator
{
public:
    virtual bool IsEnd() = 0;
    virtual void SetToEnd() = 0;
    virtual T* First() = 0;
    virtual T* Next() = 0;
    virtual T* GetCurrent() const = 0;
    virtual ~IIterator() {}
    virtual T* GetCurrent() = 0;
    virtual T* Last() = 0;
    virtual T* Previous() = 0;
};

}  // namespace Containers
}  // namespace Quarn
