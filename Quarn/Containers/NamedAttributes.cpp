#include "Quarn/Containers/NamedAttributes.h"

#include <cstring>

#include "Quarn/Containers/StdConstValueIterator.h"

namespace Quarn {
namespace Containers {

namespace {
char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}
}  // namespace

CNamedAttributes::CNamedAttributes() {}

CNamedAttributes::CNamedAttributes(const CNamedAttributes& other) : IConstNamedAttributes(), INamedAttributes()
{
    for (const auto& entry : other.attributes)
        SetValue(entry.first, entry.second.GetCString());
}

CNamedAttributes& CNamedAttributes::operator=(const CNamedAttributes& other)
{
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
        name = "";
    const auto found = attributes.find(name);
    if (found != attributes.end())
    {
        found->second.Assign(value != nullptr ? value : "");
        return;
    }
    attributes.emplace(CopyText(name), Core::CCharString(value != nullptr ? value : ""));
}

void CNamedAttributes::RemoveValue(const char* name)
{
    if (name == nullptr)
        return;
    const auto found = attributes.find(name);
    if (found == attributes.end())
        return;
    const char* key = found->first;
    attributes.erase(found);
    delete[] key;
}

void CNamedAttributes::Clear()
{
    for (const auto& entry : attributes)
        delete[] entry.first;
    attributes.clear();
}

}  // namespace Containers
}  // namespace Quarn
