#pragma once

#include <memory>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/ObjectInfo.h"
#include "Quarn/DataModel/ParamInfo.h"

namespace Quarn {
namespace Math {
class IFunction;
}

namespace DataModel {
namespace Objects {

class IConstCurveInfo : public virtual IConstObjectInfo
{
public:
    // The x axis (the variable) and the y axis (the function value).
    virtual const IConstParamInfo& GetXInfo() const = 0;
    virtual const IConstParamInfo& GetYInfo() const = 0;
    // The curve a value holder starts with.
    virtual const Math::IFunction& GetDefaultFunction() const = 0;
};

// The description of a curve, a function of one variable.
class CCurveInfo : public virtual IConstCurveInfo
{
public:
    // Axes copied from the given descriptions; the default function is cloned when given.
    CCurveInfo(const char* name, const char* comment, const IConstParamInfo& xInfo, const IConstParamInfo& yInfo,
               const Math::IFunction* defaultFunction = nullptr);
    // Two empty float axes and no default function. Null texts stay null.
    CCurveInfo(const char* name = "", const char* comment = "");
    // A source without an explicit default gives a copy that owns a constant of its y default.
    CCurveInfo(const IConstCurveInfo& other);
    // Axes, texts and a clone of the source's own default function when it has one.
    CCurveInfo(const CCurveInfo& other);
    ~CCurveInfo() override;

    CCurveInfo& operator=(const IConstCurveInfo& other);
    CCurveInfo& operator=(const CCurveInfo& other);

    const char* GetName() const override;
    const char* GetComment() const override;
    Core::IEventProvider& GetChangedEvent() const override;

    const IConstParamInfo& GetXInfo() const override;
    const IConstParamInfo& GetYInfo() const override;
    // The default function, else a constant of the y axis default, made on the first request and
    // kept until an axis changes.
    const Math::IFunction& GetDefaultFunction() const override;

    // Always fire.
    void SetName(const char* name);
    void SetComment(const char* comment);
    // Copy into the axis; the axis change fires the curve's changed event.
    void SetXInfo(const IConstParamInfo& info);
    void SetYInfo(const IConstParamInfo& info);

    // Axes, texts and the source's default function; fires once.
    void CopyFrom(const IConstCurveInfo& source);

private:
    void OnAxisChanged();
    void JoinAxes();
    void LeaveAxes();

    CParamInfo xInfo;
    CParamInfo yInfo;
    std::unique_ptr<char[]> name;
    std::unique_ptr<char[]> comment;
    mutable Core::CEventProvider changed;
    Core::TCommand<CCurveInfo> axisListener;
    std::unique_ptr<Math::IFunction> defaultFunction;
    mutable std::unique_ptr<Math::IFunction> constantDefault;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
