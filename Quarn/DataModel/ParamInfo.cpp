#include "Quarn/DataModel/ParamInfo.h"

#include <cmath>

#include "Quarn/DataModel/TextCopy.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

namespace {

IParamValueToText* NewDefaultValueToText(int type)
{
    const bool whole = type == eParamTypeBoolean || type == eParamTypeInteger || type == eParamTypeTrigger;
    return new CParamValueToText(whole ? "%.0f" : "%.2f", false, "{value}");
}

// The less-or-greater test of numeric setters: a value that is not a number is never a change.
// A stored value that is not a number is replaced by any number, or it could never be set again.
bool IsChange(float stored, float value)
{
    if (std::isnan(value))
        return false;
    return std::isnan(stored) || value < stored || value > stored;
}

void SetNumber(float& field, float value, Core::CEventProvider& changed)
{
    if (!IsChange(field, value))
        return;
    field = value;
    changed.Notify();
}

}  // namespace

CParamInfo::CParamInfo(int type, float min, float max, float defaultValue, const char* name, const char* unit,
                       const char* comment, IParamValueToText* conversion, bool owned)
try : type(type), name(CopyText(name)), unit(CopyText(unit)), comment(CopyText(comment)), min(min), max(max),
      defaultValue(defaultValue)
{
    if (conversion != nullptr)
        valueToText.Set(conversion, owned);
    else
        valueToText.Set(NewDefaultValueToText(type), true);
}
catch (...)
{
    // A conversion handed over is ours from the call: a description whose texts ran out of
    // memory does not leave it behind.
    if (owned)
        delete conversion;
}

CParamInfo::CParamInfo(const CParamInfo& other)
    : IConstObjectInfo(), type(other.type), name(CopyText(other.name.get())), unit(CopyText(other.unit.get())),
      comment(CopyText(other.comment.get())), min(other.min), max(other.max), defaultValue(other.defaultValue),
      valueToText(other.GetValueToText().Clone(), true)
{}

CParamInfo::CParamInfo(const IConstParamInfo& other)
    : type(eParamTypeFloat), min(0.0f), max(0.0f), defaultValue(0.0f), valueToText(other.GetValueToText().Clone(), true)
{
    type = other.GetType();
    min = other.GetMin();
    max = other.GetMax();
    defaultValue = other.GetDefault();
    name = CopyText(other.GetName());
    unit = CopyText(other.GetUnit());
    comment = CopyText(other.GetComment());
}

CParamInfo::~CParamInfo() {}

CParamInfo& CParamInfo::operator=(const IConstParamInfo& other)
{
    CopyFrom(other);
    return *this;
}

CParamInfo& CParamInfo::operator=(const CParamInfo& other)
{
    CopyFrom(other);
    return *this;
}

const char* CParamInfo::GetName() const
{
    return name.get();
}

const char* CParamInfo::GetComment() const
{
    return comment.get();
}

Core::IEventProvider& CParamInfo::GetChangedEvent() const
{
    return changed;
}

int CParamInfo::GetType() const
{
    return type;
}

const char* CParamInfo::GetUnit() const
{
    return unit.get();
}

const IParamValueToText& CParamInfo::GetValueToText() const
{
    return *valueToText.Get();
}

float CParamInfo::GetMin() const
{
    return min;
}

float CParamInfo::GetDefault() const
{
    return defaultValue;
}

float CParamInfo::GetMax() const
{
    return max;
}

void CParamInfo::SetType(int newType)
{
    if (type == newType)
        return;
    type = newType;
    changed.Notify();
}

void CParamInfo::SetName(const char* text)
{
    name = CopyText(text);
    changed.Notify();
}

void CParamInfo::SetUnit(const char* text)
{
    unit = CopyText(text);
    changed.Notify();
}

void CParamInfo::SetComment(const char* text)
{
    comment = CopyText(text);
    changed.Notify();
}

void CParamInfo::SetMin(float value)
{
    SetNumber(min, value, changed);
}

void CParamInfo::SetDefault(float value)
{
    SetNumber(defaultValue, value, changed);
}

void CParamInfo::SetMax(float value)
{
    SetNumber(max, value, changed);
}

void CParamInfo::SetValueToText(IParamValueToText* conversion, bool owned)
{
    // A description always has a conversion.
    if (conversion == nullptr)
        return;
    // The same object again only changes who owns it.
    valueToText.Set(conversion, owned);
    changed.Notify();
}

void CParamInfo::CopyFrom(const IConstParamInfo& source)
{
    if (&source != static_cast<const IConstParamInfo*>(this))
    {
        // Texts are copied before the old ones go: the source may hand out texts it shares.
        std::unique_ptr<char[]> newComment = CopyText(source.GetComment());
        std::unique_ptr<char[]> newName = CopyText(source.GetName());
        std::unique_ptr<char[]> newUnit = CopyText(source.GetUnit());
        IParamValueToText* conversion = source.GetValueToText().Clone();
        comment = std::move(newComment);
        defaultValue = source.GetDefault();
        max = source.GetMax();
        min = source.GetMin();
        name = std::move(newName);
        type = source.GetType();
        unit = std::move(newUnit);
        valueToText.Set(conversion, true);
    }
    changed.Notify();
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
