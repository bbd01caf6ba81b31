#pragma once

#include <unordered_map>

#include "Quarn/Containers/ValueIterator.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/CoreUtilities/CharEquals.h"

namespace Quarn {
namespace Containers {

// A set of attributes, each a name text with a value text, read-only view.
class IConstNamedAttributes
{
public:
    // The value of the name, or null when there is no such attribute.
    virtual const char* GetValue(const char* name) const = 0;
    // New iterators over the names and over the values; both run in the same order. The caller
    // deletes them; they must not outlive a change of the set.
    virtual IConstValueIterator<const char*>* NewNameIterator() const = 0;
    virtual IConstValueIterator<const char*>* NewValueIterator() const = 0;
    virtual int GetCount() const = 0;
    virtual ~IConstNamedAttributes() {}
};

class INamedAttributes : public virtual IConstNamedAttributes
{
public:
    // Inserts the name or overwrites its value; both texts are copied (a null value reads "").
    virtual void SetValue(const char* name, const char* value) = 0;
    virtual void RemoveValue(const char* name) = 0;
    virtual void Clear() = 0;
    ~INamedAttributes() override {}
};

// Attributes kept in a hash map from a copied name text to the value string.
class CNamedAttributes : public virtual INamedAttributes
{
public:
    typedef std::unordered_map<const char*, Core::CCharString, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
        Map;

    CNamedAttributes();
    CNamedAttributes(const CNamedAttributes& other);
    CNamedAttributes& operator=(const CNamedAttributes& other);
    ~CNamedAttributes() override;

    const char* GetValue(const char* name) const override;
    IConstValueIterator<const char*>* NewNameIterator() const override;
    IConstValueIterator<const char*>* NewValueIterator() const override;
    int GetCount() const override { return int(attributes.size()); }

    void SetValue(const char* name, const char* value) override;
    void RemoveValue(const char* name) override;
    void Clear() override;

private:
    // Keys are new[] copies of the names, owned by the set.
    Map attributes;
};

}  // namespace Containers
}  // namespace Quarn
