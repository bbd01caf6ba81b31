#pragma once

#include <unordered_map>

#include "Quarn/Containers/ValueIterator.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Budget.h"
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
    virtual void Remove(const char* name) = 0;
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
    explicit CNamedAttributes(const IConstNamedAttributes& other);
    CNamedAttributes& operator=(const CNamedAttributes& other);
    ~CNamedAttributes() override;

    const char* GetValue(const char* name) const override;
    IConstValueIterator<const char*>* NewNameIterator() const override;
    IConstValueIterator<const char*>* NewValueIterator() const override;
    int GetCount() const override { return int(attributes.size()); }

    // A null name is ignored.
    void SetValue(const char* name, const char* value) override;
    void Remove(const char* name) override;
    void Clear() override;
    // Sets every attribute of other here; names other lacks are kept.
    void CopyFrom(const IConstNamedAttributes& other);

    // Typed readers of one attribute of any set.

    // The decimal number at the start of the value ("12px" is 12); the default when the attribute
    // is absent or starts with no number.
    static int GetInt(const IConstNamedAttributes& attributes, const char* name, int defaultValue);
    // The number at the start of the value, read in the classic locale ('.' always separates the
    // decimals); the default when absent or unreadable.
    static float GetFloat(const IConstNamedAttributes& attributes, const char* name, float defaultValue);
    // The hexadecimal number after the first character of a value holding a '#', as 0xRRGGBB
    // (higher bits dropped); the default when the value has no '#'.
    static bool GetColorValue(const IConstNamedAttributes& attributes, const char* name, unsigned int& rgb);
    template <class TColor>
    static TColor GetColor(const IConstNamedAttributes& attributes, const char* name, const TColor& defaultValue)
    {
        unsigned int rgb = 0;
        if (!GetColorValue(attributes, name, rgb))
            return defaultValue;
        return TColor((unsigned char)((rgb >> 16) & 0xFF), (unsigned char)((rgb >> 8) & 0xFF),
                      (unsigned char)(rgb & 0xFF));
    }
    // The attribute is present and equal to text, case included.
    static bool HasValue(const IConstNamedAttributes& attributes, const char* name, const char* text);
    // The value appended to baseFolder as one component and normalised, as a new[] text the caller
    // frees; null when the attribute is absent. Nothing is resolved or checked here: callers that
    // open the file confine it first.
    static char* GetPath(const IConstNamedAttributes& attributes, const char* name, const char* baseFolder);

    // Replaces every name written between two delimiters in text by its value in variables;
    // unknown names stay as written, and a closing delimiter opens the next candidate. Inserted
    // values are not scanned again. True when text changed. With a budget, the new text is taken
    // from it as it is built; when it does not fit, text is left as it was and false returned.
    static bool SubstituteVariables(const IConstNamedAttributes& variables, Core::CCharString& text, char delimiter,
                                    Core::CBudget* budget = nullptr);
    // The same on every value of target; names are never substituted. True when a value changed.
    static bool SubstituteVariablesIn(const IConstNamedAttributes& variables, INamedAttributes& target,
                                      char delimiter, Core::CBudget* budget = nullptr);

private:
    // Keys are new[] copies of the names, owned by the set.
    Map attributes;
};

}  // namespace Containers
}  // namespace Quarn
