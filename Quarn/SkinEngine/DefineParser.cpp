/*
 * Keeps the DEFINE table: each defined element name maps to an owned copy of its default
 * attributes, base_type among them. Define adds a new name after checks, Record replaces an
 * existing one with a warning, and Expand fills an element's missing attributes from the table.
 * Serialize writes itemsCount and then each definition as item0, item1 and so on, in map order.
 * DeSerialize reads back the same keys.
 */
#include "Quarn/SkinEngine/DefineParser.h"

#include <cstring>
#include <memory>

#include "Quarn/CoreUtilities/StringUtilities.h"
#include "Quarn/Serialization/DataStream.h"
#include "Quarn/Serialization/NamedAttributesSerializer.h"
#include "Quarn/Serialization/SerializableNamedPointer.h"

namespace Quarn {
namespace SkinEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;

namespace {

const char* const kBaseType = "base_type";

// Stream key of the definition at index: item followed by the index text, numbered from 0 both
// when writing and when reading.
Core::CCharString ItemKey(int index)
{
    Core::CCharString key("item");
    Core::CCharString number;
    Core::ValueToString(index, number);
    key.Append(number);
    return key;
}

}  // namespace

CDefineParser::CDefineParser(Core::IMessageLog* log) : log(log) {}

CDefineParser::~CDefineParser()
{
    Clear();
}

// The map holds raw pointers, so each set and each new[] key copy is deleted before the map is
// emptied.
void CDefineParser::Clear()
{
    for (auto& entry : definitions)
    {
        delete entry.second;
        delete[] entry.first;
    }
    definitions.clear();
}

void CDefineParser::Define(const char* name, const IConstNamedAttributes& attributes)
{
    if (name == nullptr)
        return;
    const char* baseType = attributes.GetValue(kBaseType);
    // A definition without base_type, or one that names itself as its base type, is logged as an
    // error and not stored.
    if (baseType == nullptr || std::strcmp(baseType, name) == 0)
    {
        if (log != nullptr)
        {
            Core::CCharString message(name);
            message.Append(baseType == nullptr
                               ? ": invalid definition, the mandatory 'base_type' attribute is not defined"
                               : ": base_type cannot be the same as the defined element name.");
            log->AddMessage(Core::IMessageLog::eError, message.GetCString(), 0);
        }
        return;
    }
    // An existing name is kept and nothing is logged; only Record replaces it.
    if (definitions.find(name) != definitions.end())
        return;
    definitions.emplace(CoreUtilities::CopyText(name), new CNamedAttributes(attributes));
}

void CDefineParser::Record(const char* name, const IConstNamedAttributes& attributes)
{
    if (name == nullptr || definitions.find(name) == definitions.end())
    {
        Define(name, attributes);
        return;
    }
    // The old definition is removed before the new one is checked, so a set that Define rejects
    // leaves the name undefined, and the warning is logged either way.
    Undefine(name);
    Define(name, attributes);
    if (log != nullptr)
    {
        Core::CCharString message(name);
        message.Append(": this element has already been defined. The new definition overrides the previous one.");
        log->AddMessage(Core::IMessageLog::eWarning, message.GetCString(), 0);
    }
}

const char* CDefineParser::Expand(const char* name, Containers::INamedAttributes& attributes,
                                  Core::CBudget* budget) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = definitions.find(name);
    if (found == definitions.end())
        return nullptr;
    // The defaults include base_type, so an element that lacks it receives it like any other
    // default.
    const CNamedAttributes& defaults = *found->second;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(defaults.NewNameIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(defaults.NewValueIterator());
    for (names->First(), values->First(); !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
    {
        if (attributes.GetValue(names->GetValue()) != nullptr)
            continue;
        // Once the budget refuses a value the loop ends, so every later default is skipped.
        if (budget != nullptr && !budget->Take(std::strlen(values->GetValue())))
            break;
        attributes.SetValue(names->GetValue(), values->GetValue());
    }
    return defaults.GetValue(kBaseType);
}

const char* CDefineParser::GetBaseType(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = definitions.find(name);
    return found != definitions.end() ? found->second->GetValue(kBaseType) : nullptr;
}

void CDefineParser::Undefine(const char* name)
{
    if (name == nullptr)
        return;
    const auto found = definitions.find(name);
    if (found == definitions.end())
        return;
    // The key outlives erase, which invalidates the iterator, and is freed only once the map no
    // longer hashes or compares it.
    const char* key = found->first;
    delete found->second;
    definitions.erase(found);
    delete[] key;
}

bool CDefineParser::Serialize(Serialization::IWriteDataStream& stream) const
{
    // A failed count write is reported only after all items have been tried; a failed item returns
    // at once.
    const bool countOk = stream.WriteInt("itemsCount", int(definitions.size()));
    int index = 0;
    for (const auto& entry : definitions)
    {
        Serialization::CSerializableNamedAttributes value(entry.second);
        const Serialization::TSerializableNamedPointer<Serialization::CSerializableNamedAttributes> item(entry.first,
                                                                                                      &value);
        if (!stream.WriteObject(ItemKey(index++).GetCString(), item))
            return false;
    }
    return countOk;
}

bool CDefineParser::DeSerialize(const Serialization::IReadDataStream& stream)
{
    int count = 0;
    // A missing count fails with the table unchanged; a negative count reads nothing and succeeds.
    if (!stream.ReadInt("itemsCount", count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        // Owned here so that a failed read or a skipped repeated name frees the set; definitions
        // read before a failure stay in the table.
        std::unique_ptr<CNamedAttributes> attributes(new CNamedAttributes());
        Serialization::CSerializableNamedAttributes value(attributes.get());
        Serialization::TSerializableNamedPointer<Serialization::CSerializableNamedAttributes> item(nullptr, &value);
        if (!stream.ReadObject(ItemKey(i).GetCString(), item))
            return false;
        // A repeated name keeps the first definition.
        if (definitions.find(item.GetName()) != definitions.end())
            continue;
        definitions.emplace(CoreUtilities::CopyText(item.GetName()), attributes.release());
    }
    return true;
}

}  // namespace SkinEngine
}  // namespace Quarn
