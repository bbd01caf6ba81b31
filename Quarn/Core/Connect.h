#pragma once

namespace Quarn {
namespace Core {

// Binds the implementer to another object of type T (a viewer to the value it shows).
template <class T>
class TIConnect
{
public:
    virtual void Connect(T& object) = 0;
    virtual ~TIConnect() {}
};

}  // namespace Core
}  // namespace Quarn
