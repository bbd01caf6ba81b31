/*
 * Maps names to text values. The map's keys are heap copies of the names that the map itself owns
 * and frees in Remove, Clear and the destructor, and its values are CCharString objects. Copying,
 * assignment and CopyFrom all go through SetValue, which either replaces the value of an existing
 * name or files a new copied key. Static helpers read numbers, colours, text matches and paths
 * from any IConstNamedAttributes. SubstituteVariables and SubstituteVariablesIn replace delimited
 * variable names with the values found in another attribute set.
 */
#include "Quarn/Containers/NamedAttributes.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Quarn/Containers/StdConstValueIterator.h"
#include "Quarn/Core/FilePath.h"
#include "Quarn/CoreUtilities/StringUtilities.h"

namespace Quarn {
namespace Containers {


CNamedAttributes::CNamedAttributes() {}

// A copy that runs out of memory is never destroyed: it frees the names it had copied.
CNamedAttributes::CNamedAttributes(const CNamedAttributes& other) : IConstNamedAttributes(), INamedAttributes()
{
    try
    {
        for (const auto& entry : other.attributes)
            SetValue(entry.first, entry.second.GetCString());
    }
    catch (...)
    {
        Clear();
        throw;
    }
}

// A copy of any attribute set; a throw part way clears the names copied so far.
CNamedAttributes::CNamedAttributes(const IConstNamedAttributes& other) : IConstNamedAttributes(), INamedAttributes()
{
    try
    {
        CopyFrom(other);
    }
    catch (...)
    {
        Clear();
        throw;
    }
}

CNamedAttributes& CNamedAttributes::operator=(const CNamedAttributes& other)
{
    // Without this check, Clear would free the very keys the loop then reads.
    if (this != &other)
    {
        Clear();
        for (const auto& entry : other.attributes)
            SetValue(entry.first, entry.second.GetCString());
    }
    return *this;
}

CNamedAttributes::~CNamedAttributes()
{
    Clear();
}

const char* CNamedAttributes::GetValue(const char* name) const
{
    // A null name finds nothing, and neither does a name not in the map.
    if (name == nullptr)
        return nullptr;
    const auto found = attributes.find(name);
    return found != attributes.end() ? found->second.GetCString() : nullptr;
}

IConstValueIterator<const char*>* CNamedAttributes::NewNameIterator() const
{
    return new TStdConstValueIterator<const char*, Map, CFirstAdapt>(attributes);
}

IConstValueIterator<const char*>* CNamedAttributes::NewValueIterator() const
{
    return new TStdConstValueIterator<const char*, Map, CSecondAdapt>(attributes);
}

void CNamedAttributes::SetValue(const char* name, const char* value)
{
    if (name == nullptr)
        return;
    const auto found = attributes.find(name);
    if (found != attributes.end())
    {
        // An existing name keeps its key, and a null value is stored as empty text.
        found->second.Assign(value != nullptr ? value : "");
        return;
    }
    // The name is held until filed: a value or an entry that memory cannot give frees it.
    std::unique_ptr<char[]> key(CoreUtilities::CopyText(name));
    Core::CCharString text(value != nullptr ? value : "");
    // The map holds the raw key while the unique_ptr still owns it. Release comes only after
    // emplace succeeded, so a throw from it frees the copy.
    attributes.emplace(key.get(), text);
    key.release();
}

void CNamedAttributes::Remove(const char* name)
{
    if (name == nullptr)
        return;
    const auto found = attributes.find(name);
    if (found == attributes.end())
        return;
    // The key pointer is read before erase and freed after it, because the map's node refers to it
    // until then.
    const char* key = found->first;
    attributes.erase(found);
    delete[] key;
}

void CNamedAttributes::Clear()
{
    // Keys are freed before the map is cleared, while the entries still reach them.
    for (const auto& entry : attributes)
        delete[] entry.first;
    attributes.clear();
}

void CNamedAttributes::CopyFrom(const IConstNamedAttributes& other)
{
    if (&other == this)
        return;
    // Names and values are walked in step and the walk stops at the shorter run. Names already
    // present get new values; other entries stay.
    std::unique_ptr<IConstValueIterator<const char*>> names(other.NewNameIterator());
    std::unique_ptr<IConstValueIterator<const char*>> values(other.NewValueIterator());
    for (names->First(), values->First(); !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
        SetValue(names->GetValue(), values->GetValue());
}

int CNamedAttributes::GetInt(const IConstNamedAttributes& attributes, const char* name, int defaultValue)
{
    int value = 0;
    // A zero result from ParseInt means no number was read, so the default is returned. GetFloat
    // does the same.
    if (CoreUtilities::ParseInt(attributes.GetValue(name), value, 10) == 0)
        return defaultValue;
    return value;
}

float CNamedAttributes::GetFloat(const IConstNamedAttributes& attributes, const char* name, float defaultValue)
{
    double value = 0;
    if (CoreUtilities::ParseDouble(attributes.GetValue(name), value) == 0)
        return defaultValue;
    return float(value);
}

bool CNamedAttributes::GetColorValue(const IConstNamedAttributes& attributes, const char* name, unsigned int& rgb)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr || std::strchr(value, '#') == nullptr)
        return false;
    // The text after the value's first character, whatever that character is: colours are
    // written "#RRGGBB". strtoul saturates at ULONG_MAX, which is 64 bits wide here, so the
    // 32-bit saturation of the original platform is done by hand.
    const unsigned long parsed = std::strtoul(value + 1, nullptr, 16);
    const unsigned long number = parsed > 0xFFFFFFFFul ? 0xFFFFFFFFul : parsed;
    // Keeps the low 24 bits, for example "#FF8000" gives 0xFF8000. On false, rgb is left as it
    // was.
    rgb = (unsigned int)(number & 0xFFFFFFu);
    return true;
}

bool CNamedAttributes::HasValue(const IConstNamedAttributes& attributes, const char* name, const char* text)
{
    const char* value = attributes.GetValue(name);
    // Exact, case-sensitive match; a missing value or null text never matches.
    return value != nullptr && text != nullptr && std::strcmp(value, text) == 0;
}

// The caller owns the returned text. The value is appended to baseFolder and normalized, and the
// result is null when the name is missing.
char* CNamedAttributes::GetPath(const IConstNamedAttributes& attributes, const char* name, const char* baseFolder)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return nullptr;
    Core::CFilePath path(baseFolder);
    path.AppendComponent(value);
    path.Normalize();
    return path.Detach();
}

// With "%" as delimiter and x set to "1", "a%x%b" becomes "a1b". An unknown name stays as written,
// and its closing delimiter opens the next candidate. Returns false, with the text unchanged, when
// nothing is replaced or the budget refuses.
bool CNamedAttributes::SubstituteVariables(const IConstNamedAttributes& variables, Core::CCharString& text,
                                           char delimiter, Core::CBudget* budget)
{
    int open = text.Find(delimiter, 0);
    if (open < 0)
        return false;
    Core::CCharString output;
    Core::CCharString name;
    int copyPosition = 0;
    bool changed = false;
    for (int close = text.Find(delimiter, open + 1); close >= 0; close = text.Find(delimiter, open + 1))
    {
        name.Empty();
        if (close > open + 1)
            text.GetSubString(open + 1, close - 1, name);
        const char* value = variables.GetValue(name.GetCString());
        if (value != nullptr)
        {
            // The literal run since the last replacement is copied along with each value, so the
            // budget is charged for exactly what is appended.
            const int literal = open > copyPosition ? open - copyPosition : 0;
            const size_t valueLength = std::strlen(value);
            if (budget != nullptr && !budget->Take(size_t(literal) + valueLength))
                return false;
            output.Append(text.GetCString() + copyPosition, literal);
            output.Append(value, int(valueLength));
            copyPosition = close + 1;
            changed = true;
        }
        // A closing delimiter always opens the next candidate.
        open = close;
    }
    if (!changed)
        return false;
    const int rest = text.GetLength() - copyPosition;
    if (budget != nullptr && !budget->Take(size_t(rest)))
        return false;
    output.Append(text.GetCString() + copyPosition, rest);
    // The text is replaced only once the whole walk and the budget succeed, so a failure leaves it
    // intact.
    text = output;
    return true;
}

// Returns true when any value changed. The budget is shared across all values, and a value whose
// substitution fails keeps its text.
bool CNamedAttributes::SubstituteVariablesIn(const IConstNamedAttributes& variables, INamedAttributes& target,
                                             char delimiter, Core::CBudget* budget)
{
    // Changed values are stored after the walk: the iterators must not see the set change.
    std::vector<std::pair<Core::CCharString, Core::CCharString>> changes;
    {
        std::unique_ptr<IConstValueIterator<const char*>> names(target.NewNameIterator());
        std::unique_ptr<IConstValueIterator<const char*>> values(target.NewValueIterator());
        for (names->First(), values->First(); !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
        {
            Core::CCharString value(values->GetValue());
            if (SubstituteVariables(variables, value, delimiter, budget))
                changes.emplace_back(Core::CCharString(names->GetValue()), value);
        }
    }
    for (const auto& change : changes)
        target.SetValue(change.first.GetCString(), change.second.GetCString());
    return !changes.empty();
}

}  // namespace Containers
}  // namespace Quarn
