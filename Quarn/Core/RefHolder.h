#pragma once

#include <utility>

namespace Quarn {
namespace Core {

// Owns one member built before the bases that follow it in a class's base list and destroyed
// after them: a native control takes its data-model object from here while it is constructed.
template <class T, int Index>
class TRefHolder
{
public:
    template <class... A>
    explicit TRefHolder(A&&... arguments) : held(std::forward<A>(arguments)...)
    {}
    virtual ~TRefHolder() {}

    TRefHolder(const TRefHolder&) = delete;
    TRefHolder& operator=(const TRefHolder&) = delete;

protected:
    T held;
};

}  // namespace Core
}  // namespace Quarn
