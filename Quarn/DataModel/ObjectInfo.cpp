/*
 * Keeps a name and a comment and fires one changed event per edit. Both assignment operators go
 * through the virtual CopyFrom, so a derived description's copy runs and its listeners are kept.
 * AssignTexts copies without firing, so a derived copy can fire once at its end.
 */
#include "Quarn/DataModel/ObjectInfo.h"

namespace Quarn {
namespace DataModel {

CObjectInfo::CObjectInfo(const char* name, const char* comment) : name(name), comment(comment) {}

// The new object starts with its own event and no listeners.
CObjectInfo::CObjectInfo(const CObjectInfo& other) : name(other.name), comment(other.comment) {}

CObjectInfo::~CObjectInfo() {}

CObjectInfo& CObjectInfo::operator=(const IConstObjectInfo& other)
{
    // Assignment fires the changed event even when the texts stay the same.
    CopyFrom(other);
    return *this;
}

CObjectInfo& CObjectInfo::operator=(const CObjectInfo& other)
{
    CopyFrom(other);
    return *this;
}

const char* CObjectInfo::GetName() const
{
    return name.GetCString();
}

const char* CObjectInfo::GetComment() const
{
    return comment.GetCString();
}

Core::IEventProvider& CObjectInfo::GetChangedEvent() const
{
    return changed;
}

void CObjectInfo::SetName(const char* text)
{
    name = text;
    NotifyChanged();
}

void CObjectInfo::SetComment(const char* text)
{
    comment = text;
    NotifyChanged();
}

void CObjectInfo::CopyFrom(const IConstObjectInfo& source)
{
    AssignTexts(source);
    NotifyChanged();
}

void CObjectInfo::AssignTexts(const IConstObjectInfo& source)
{
    // Copying from itself changes nothing, yet CopyFrom still fires once.
    if (&source == static_cast<const IConstObjectInfo*>(this))
        return;
    name = source.GetName();
    comment = source.GetComment();
}

void CObjectInfo::NotifyChanged()
{
    changed.Notify();
}

}  // namespace DataModel
}  // namespace Quarn
