/*
 * Implements a surface description that owns three axis descriptions by value and private copies
 * of its name and comment. One listener command is subscribed to the changed events of all three
 * axes, so any axis change is re-fired as the surface's own changed event. Every constructor
 * subscribes at its end through JoinAxes, and the destructor unsubscribes through LeaveAxes. Text
 * setters fire directly, while axis setters rely on that relay. CopyFrom unsubscribes while it
 * copies, so the whole copy fires once.
 */
#include "Quarn/DataModel/SurfaceInfo.h"

#include "Quarn/DataModel/TextCopy.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CSurfaceInfo::CSurfaceInfo(const char* name, const char* comment)
    : name(CopyText(name)), comment(CopyText(comment)), axisListener(this, &CSurfaceInfo::OnAxisChanged)
{
    JoinAxes();
}

CSurfaceInfo::CSurfaceInfo(const char* name, const char* comment, const IConstParamInfo& x, const IConstParamInfo& y,
                           const IConstParamInfo& z)
    : xInfo(x), yInfo(y), zInfo(z), name(CopyText(name)), comment(CopyText(comment)),
      axisListener(this, &CSurfaceInfo::OnAxisChanged)
{
    JoinAxes();
}

CSurfaceInfo::CSurfaceInfo(const IConstSurfaceInfo& other)
    : xInfo(other.GetXInfo()), yInfo(other.GetYInfo()), zInfo(other.GetZInfo()), name(CopyText(other.GetName())),
      comment(CopyText(other.GetComment())), axisListener(this, &CSurfaceInfo::OnAxisChanged)
{
    JoinAxes();
}

CSurfaceInfo::CSurfaceInfo(const CSurfaceInfo& other)
    : IConstObjectInfo(), xInfo(other.xInfo), yInfo(other.yInfo), zInfo(other.zInfo), name(CopyText(other.name.get())),
      comment(CopyText(other.comment.get())), axisListener(this, &CSurfaceInfo::OnAxisChanged)
{
    // The axes are copied by value, and this object subscribes its own listener to its own copies.
    // The other object's subscriptions are not shared.
    JoinAxes();
}

CSurfaceInfo::~CSurfaceInfo()
{
    LeaveAxes();
}

CSurfaceInfo& CSurfaceInfo::operator=(const IConstSurfaceInfo& other)
{
    CopyFrom(other);
    return *this;
}

CSurfaceInfo& CSurfaceInfo::operator=(const CSurfaceInfo& other)
{
    CopyFrom(other);
    return *this;
}

const char* CSurfaceInfo::GetName() const
{
    return name.get();
}

const char* CSurfaceInfo::GetComment() const
{
    return comment.get();
}

Core::IEventProvider& CSurfaceInfo::GetChangedEvent() const
{
    return changed;
}

const IConstParamInfo& CSurfaceInfo::GetXInfo() const
{
    return xInfo;
}

const IConstParamInfo& CSurfaceInfo::GetYInfo() const
{
    return yInfo;
}

const IConstParamInfo& CSurfaceInfo::GetZInfo() const
{
    return zInfo;
}

void CSurfaceInfo::SetName(const char* text)
{
    name = CopyText(text);
    changed.Notify();
}

void CSurfaceInfo::SetComment(const char* text)
{
    comment = CopyText(text);
    changed.Notify();
}

void CSurfaceInfo::SetXInfo(const IConstParamInfo& info)
{
    // No notification is made here. A listener hears of the change only if the axis's CopyFrom
    // fires its changed event, which OnAxisChanged then relays.
    xInfo.CopyFrom(info);
}

void CSurfaceInfo::SetYInfo(const IConstParamInfo& info)
{
    yInfo.CopyFrom(info);
}

void CSurfaceInfo::SetZInfo(const IConstParamInfo& info)
{
    zInfo.CopyFrom(info);
}

void CSurfaceInfo::CopyFrom(const IConstSurfaceInfo& source)
{
    // Copying from itself skips the work but still fires changed.
    if (&source != static_cast<const IConstSurfaceInfo*>(this))
    {
        // Unsubscribes first, so the changes fired by the three axis copies are not relayed one by
        // one.
        LeaveAxes();
        xInfo.CopyFrom(source.GetXInfo());
        yInfo.CopyFrom(source.GetYInfo());
        zInfo.CopyFrom(source.GetZInfo());
        // Both copies are made before either field is replaced, so a failed allocation leaves the
        // old name and comment in place.
        std::unique_ptr<char[]> newComment = CopyText(source.GetComment());
        std::unique_ptr<char[]> newName = CopyText(source.GetName());
        comment = std::move(newComment);
        name = std::move(newName);
        JoinAxes();
    }
    changed.Notify();
}

void CSurfaceInfo::OnAxisChanged()
{
    changed.Notify();
}

void CSurfaceInfo::JoinAxes()
{
    xInfo.GetChangedEvent().AddListener(&axisListener);
    yInfo.GetChangedEvent().AddListener(&axisListener);
    zInfo.GetChangedEvent().AddListener(&axisListener);
}

void CSurfaceInfo::LeaveAxes()
{
    xInfo.GetChangedEvent().RemoveListener(&axisListener);
    yInfo.GetChangedEvent().RemoveListener(&axisListener);
    zInfo.GetChangedEvent().RemoveListener(&axisListener);
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
