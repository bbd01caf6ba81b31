/*
 * Describes a curve with two parameter descriptions, two owned texts and an optional default
 * function. Every constructor joins axisListener to both axes, so an axis change clears the cached
 * constant default and fires changed. CopyFrom leaves the axes while it copies into them and then
 * joins them again, so it fires only one changed event. The destructor leaves the axes.
 */
#include "Quarn/DataModel/CurveInfo.h"

#include "Quarn/DataModel/TextCopy.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CCurveInfo::CCurveInfo(const char* name, const char* comment, const IConstParamInfo& x, const IConstParamInfo& y,
                       const Math::IFunction* function)
    : xInfo(x), yInfo(y), name(CopyText(name)), comment(CopyText(comment)),
      axisListener(this, &CCurveInfo::OnAxisChanged), defaultFunction(function != nullptr ? function->Clone() : nullptr)
{
    // Without joining, axis changes would neither fire changed nor clear the cached constant.
    JoinAxes();
}

CCurveInfo::CCurveInfo(const char* name, const char* comment)
    : name(CopyText(name)), comment(CopyText(comment)), axisListener(this, &CCurveInfo::OnAxisChanged)
{
    JoinAxes();
}

// The clone becomes this copy's explicit default, so later changes to this copy's y axis do not
// alter it.
CCurveInfo::CCurveInfo(const IConstCurveInfo& other)
    : xInfo(other.GetXInfo()), yInfo(other.GetYInfo()), name(CopyText(other.GetName())),
      comment(CopyText(other.GetComment())), axisListener(this, &CCurveInfo::OnAxisChanged),
      defaultFunction(other.GetDefaultFunction().Clone())
{
    JoinAxes();
}

// Only the source's own default function is cloned; a cached constant is not copied and is rebuilt
// from this copy's y axis when first requested.
CCurveInfo::CCurveInfo(const CCurveInfo& other)
    : IConstObjectInfo(), xInfo(other.xInfo), yInfo(other.yInfo), name(CopyText(other.name.get())),
      comment(CopyText(other.comment.get())), axisListener(this, &CCurveInfo::OnAxisChanged),
      defaultFunction(other.defaultFunction ? other.defaultFunction->Clone() : nullptr)
{
    JoinAxes();
}

CCurveInfo::~CCurveInfo()
{
    // The listener is declared after the axes, so it is destroyed before them; leaving first keeps
    // the axes from holding a dangling listener.
    LeaveAxes();
}

CCurveInfo& CCurveInfo::operator=(const IConstCurveInfo& other)
{
    CopyFrom(other);
    return *this;
}

CCurveInfo& CCurveInfo::operator=(const CCurveInfo& other)
{
    CopyFrom(other);
    return *this;
}

const char* CCurveInfo::GetName() const
{
    return name.get();
}

const char* CCurveInfo::GetComment() const
{
    return comment.get();
}

Core::IEventProvider& CCurveInfo::GetChangedEvent() const
{
    return changed;
}

const IConstParamInfo& CCurveInfo::GetXInfo() const
{
    return xInfo;
}

const IConstParamInfo& CCurveInfo::GetYInfo() const
{
    return yInfo;
}

// The explicit function wins. Otherwise the mutable cache is built on demand, so a y default of
// 0.5 yields a constant 0.5 function, reused until an axis fires.
const Math::IFunction& CCurveInfo::GetDefaultFunction() const
{
    if (defaultFunction)
        return *defaultFunction;
    if (!constantDefault)
        constantDefault.reset(new Math::CConstantFunction(yInfo.GetDefault()));
    return *constantDefault;
}

void CCurveInfo::SetName(const char* text)
{
    name = CopyText(text);
    changed.Notify();
}

void CCurveInfo::SetComment(const char* text)
{
    comment = CopyText(text);
    changed.Notify();
}

void CCurveInfo::SetXInfo(const IConstParamInfo& info)
{
    xInfo.CopyFrom(info);
}

void CCurveInfo::SetYInfo(const IConstParamInfo& info)
{
    yInfo.CopyFrom(info);
}

void CCurveInfo::CopyFrom(const IConstCurveInfo& source)
{
    // Copying from itself changes nothing but still fires changed below.
    if (&source != static_cast<const IConstCurveInfo*>(this))
    {
        // Leaving the axes keeps the two axis copies below from reaching OnAxisChanged, so the
        // method fires exactly once at its end.
        LeaveAxes();
        xInfo.CopyFrom(source.GetXInfo());
        yInfo.CopyFrom(source.GetYInfo());
        std::unique_ptr<char[]> newComment = CopyText(source.GetComment());
        std::unique_ptr<char[]> newName = CopyText(source.GetName());
        comment = std::move(newComment);
        name = std::move(newName);
        // Cloned before the old functions go: the source may be a curve that shares them.
        std::unique_ptr<Math::IFunction> function(source.GetDefaultFunction().Clone());
        // Since the source always yields a function, defaultFunction is never null after this, and
        // the cache goes unused.
        constantDefault.reset();
        defaultFunction = std::move(function);
        JoinAxes();
    }
    changed.Notify();
}

void CCurveInfo::OnAxisChanged()
{
    // Rebuilt from the new y default on the next request.
    constantDefault.reset();
    // This fires once for each axis change, separately from any curve-level notify.
    changed.Notify();
}

void CCurveInfo::JoinAxes()
{
    // The same command object listens to both axes, so either axis triggers OnAxisChanged.
    xInfo.GetChangedEvent().AddListener(&axisListener);
    yInfo.GetChangedEvent().AddListener(&axisListener);
}

void CCurveInfo::LeaveAxes()
{
    xInfo.GetChangedEvent().RemoveListener(&axisListener);
    yInfo.GetChangedEvent().RemoveListener(&axisListener);
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
