#pragma once

#include <cstring>

namespace Quarn {
namespace Math {

// A function object that can take over the value of another object of its own class and shape
// in place. Publishing a changing curve from the audio thread copies it this way into the copy
// made before, so that republishing at the output rate never allocates; a clone is still made
// when the class or the shape (the number of entries of a composite) changed.
template <class I>
class TIAssignable
{
public:
    // Copies source into this object and answers true when source is of this object's class
    // and shape. False leaves this object in an unspecified but valid state: the caller replaces it.
    virtual bool AssignFrom(const I& source) = 0;
    virtual ~TIAssignable() {}
};

// Copies source into target in place when target can take it; false when it cannot, and target
// must then be replaced by a clone of source.
template <class I>
bool AssignInPlace(I& target, const I& source)
{
    TIAssignable<I>* assignable = dynamic_cast<TIAssignable<I>*>(&target);
    return assignable != nullptr && assignable->AssignFrom(source);
}

// True when both objects persist under the same class identifier.
template <class I>
bool HaveSameTypeId(const I& first, const I& second)
{
    const char* firstId = first.GetTypeId();
    const char* secondId = second.GetTypeId();
    return firstId == secondId || (firstId != nullptr && secondId != nullptr && std::strcmp(firstId, secondId) == 0);
}

}  // namespace Math
}  // namespace Quarn
