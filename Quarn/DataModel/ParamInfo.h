#pragma once

#include <memory>

#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/DataModel/ObjectInfo.h"
#include "Quarn/DataModel/ParamValueToText.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Kinds of parameter (the type field of a description).
enum EParamType
{
    eParamTypeBoolean = 0,  // two states
    eParamTypeInteger = 1,  // integer or enumeration
    eParamTypeFloat = 2,    // continuous
    eParamTypeTrigger = 3   // momentary command
};

class IConstParamInfo : public virtual IConstObjectInfo
{
public:
    virtual int GetType() const = 0;
    // May be null; callers read null as "".
    virtual const char* GetUnit() const = 0;
    virtual const IParamValueToText& GetValueToText() const = 0;
    virtual float GetMin() const = 0;
    virtual float GetDefault() const = 0;
    virtual float GetMax() const = 0;
};

// SetName and SetComment come from IObjectInfo.
class IParamInfo : public virtual IConstParamInfo, public virtual IObjectInfo
{
public:
    virtual void SetType(int type) = 0;
    virtual void SetUnit(const char* unit) = 0;
    virtual void SetMin(float min) = 0;
    virtual void SetDefault(float value) = 0;
    virtual void SetMax(float max) = 0;
    // Deletes the previous conversion when it was owned. A null conversion is ignored: a
    // description always has one.
    virtual void SetValueToText(IParamValueToText* valueToText, bool owned) = 0;
    // Copies every field and a clone of the source's conversion; fires once.
    virtual void CopyFrom(const IConstParamInfo& source) = 0;
};

// The description of one parameter: kind, range, default, texts and value-to-text conversion.
// A plain value holder: no validation, no clamping, no current value.
class CParamInfo : public virtual IParamInfo
{
public:
    // Without a conversion the description makes its own: "%.0f" for booleans, integers and
    // triggers, "%.2f" otherwise, template "{value}". Null texts stay null.
    CParamInfo(int type = eParamTypeFloat, float min = 0.0f, float max = 0.0f, float defaultValue = 0.0f,
               const char* name = "", const char* unit = "", const char* comment = "",
               IParamValueToText* valueToText = nullptr, bool owned = true);
    // Same fields, an owned clone of the conversion, a new empty changed event.
    CParamInfo(const CParamInfo& other);
    CParamInfo(const IConstParamInfo& other);
    ~CParamInfo() override;

    // Both call CopyFrom.
    CParamInfo& operator=(const IConstParamInfo& other);
    CParamInfo& operator=(const CParamInfo& other);

    const char* GetName() const override;
    const char* GetComment() const override;
    Core::IEventProvider& GetChangedEvent() const override;

    int GetType() const override;
    const char* GetUnit() const override;
    const IParamValueToText& GetValueToText() const override;
    float GetMin() const override;
    float GetDefault() const override;
    float GetMax() const override;

    // Fires only when the kind changes; the conversion stays as it is.
    void SetType(int type) override;
    // Text setters always store a fresh copy and always fire.
    void SetName(const char* name) override;
    void SetUnit(const char* unit) override;
    void SetComment(const char* comment) override;
    // Store and fire only when the value is less or greater than the stored one, so a value that
    // is not a number never counts as a change.
    void SetMin(float min) override;
    void SetDefault(float value) override;
    void SetMax(float max) override;
    void SetValueToText(IParamValueToText* valueToText, bool owned) override;
    void CopyFrom(const IConstParamInfo& source) override;

private:
    int type;
    std::unique_ptr<char[]> name;
    std::unique_ptr<char[]> unit;
    std::unique_ptr<char[]> comment;
    float min;
    float max;
    float defaultValue;
    Core::TOwnership<IParamValueToText> valueToText;
    mutable Core::CEventProvider changed;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
