#pragma once

#include "Quarn/Containers/ConstIterator.h"
#include "Quarn/Containers/Iterator.h"
#include "Quarn/Containers/ValueIterator.h"
#include "Quarn/Runtime/DynamicObject.h"

namespace Quarn {
namespace Runtime {

// Dynamic objects by identifier. The dictionary owns the objects it is told to own; ids are
// compared exactly, letter case included. Iterators are deleted by the caller, and the
// dictionary must not change while one lives.
class IDynamicObjectsDictionary
{
public:
    // Destroys every entry (deleting owned objects); announces nothing.
    virtual void Clear() = 0;
    // False for an id already in use: the object already there stays, the new one is deleted
    // when owned.
    virtual bool Add(const char* id, IDynamicObject* object, bool owned) = 0;
    // Forgets the entry without deleting its object, which the caller then owns when *owned is
    // 1. Null for a null or unknown id.
    virtual IDynamicObject* Detach(const char* id, int* owned) = 0;
    // Forgets the entry and deletes its object when owned.
    virtual void Delete(const char* id) = 0;
    virtual IDynamicObject* Find(const char* id) const = 0;
    virtual Containers::IIterator<IDynamicObject>* NewObjectIterator() = 0;
    virtual Containers::IConstIterator<IDynamicObject>* NewConstObjectIterator() const = 0;
    virtual Containers::IConstValueIterator<const char*>* NewIdIterator() const = 0;
    virtual ~IDynamicObjectsDictionary() {}
};

}  // namespace Runtime
}  // namespace Quarn
