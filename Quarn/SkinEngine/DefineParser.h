#pragma once

#include <unordered_map>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Core/MessageLog.h"
#include "Quarn/Core/Budget.h"
#include "Quarn/CoreUtilities/CharEquals.h"
#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace SkinEngine {

// The table behind DEFINE and UNDEFINE: new element names standing for a base element with
// default attributes. A base type may itself be a defined name.
class CDefineParser : public virtual Serialization::ISerializable
{
public:
    explicit CDefineParser(Core::IMessageLog* log);
    ~CDefineParser() override;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Defines name, replacing an earlier definition with a warning.
    virtual void Record(const char* name, const Containers::IConstNamedAttributes& attributes);
    // Reads definitions into the table (without the checks of Define); the table is not emptied.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    // Checks and stores one definition of a name not defined yet.
    virtual void Define(const char* name, const Containers::IConstNamedAttributes& attributes);

    // Adds the definition's attributes that the element does not set itself and returns the base
    // type; null, with the attributes untouched, when name is not defined. The result points into
    // the table and lives until the definition is removed. The attributes added are taken from
    // the budget, when there is one; those past it are not added.
    const char* Expand(const char* name, Containers::INamedAttributes& attributes,
                       Core::CBudget* budget = nullptr) const;
    const char* GetBaseType(const char* name) const;
    void Undefine(const char* name);
    void Clear();
    int GetCount() const { return int(definitions.size()); }

private:
    Core::IMessageLog* log;
    // Keys are new[] copies of the names; the sets are owned.
    std::unordered_map<const char*, Containers::CNamedAttributes*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
        definitions;
};

}  // namespace SkinEngine
}  // namespace Quarn
