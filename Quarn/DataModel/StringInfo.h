#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/DataModel/ObjectInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

class IConstStringInfo : public virtual IConstObjectInfo
{
public:
    // The string's default text, never null.
    virtual const char* GetDefault() const = 0;
};

// The description of a string value: name, comment and default text (null reads as "").
class CStringInfo : public CObjectInfo, public virtual IConstStringInfo
{
public:
    CStringInfo(const char* name = "", const char* comment = "", const char* defaultText = "");
    CStringInfo(const CStringInfo& other);
    CStringInfo(const IConstStringInfo& other);
    ~CStringInfo() override;

    // Copy name, comment and default text, then fire once.
    CStringInfo& operator=(const IConstStringInfo& other);
    CStringInfo& operator=(const CStringInfo& other);
    // Name and comment only (as CopyFrom).
    CStringInfo& operator=(const IConstObjectInfo& other);

    const char* GetDefault() const override;
    // Replaces the default text and fires, always.
    void SetText(const char* text);

private:
    void AssignString(const IConstStringInfo& other);

    Core::CCharString defaultText;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
