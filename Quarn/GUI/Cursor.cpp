/*
 * Implements a cursor handle whose clones share one heap record holding the native cursor, a
 * reference count and a changed event. Clone increments the count. GiveUp decrements it and, when
 * the count reaches zero, releases the native cursor through objc_release and deletes the record.
 */
#include "Quarn/GUI/Cursor.h"

#include "Platform/ObjC/Object.h"

namespace Quarn {
namespace GUI {

CCursor::CCursor(void* nativeCursor) : shared(new CShared{{}, nativeCursor, 1}) {}

CCursor::CCursor(CShared* shared) : shared(shared) {}

CCursor::~CCursor()
{
    GiveUp();
}

void CCursor::GiveUp()
{
    CShared* record = shared;
    // Detached first, so the handle never points at a record it has given up.
    shared = nullptr;
    if (record == nullptr)
        return;
    --record->references;
    // Fires on each change of the count, before any delete.
    record->changed.Notify();
    if (record->references > 0)
        return;
    if (record->nativeCursor != nullptr)
        objc_release(static_cast<id>(record->nativeCursor));
    delete record;
}

void* CCursor::GetNativeCursor() const
{
    return shared != nullptr ? shared->nativeCursor : nullptr;
}

void* CCursor::GetNativeCursor()
{
    return shared != nullptr ? shared->nativeCursor : nullptr;
}

ICursor* CCursor::Clone() const
{
    // A handle with no record clones into a fresh handle with a null native cursor.
    if (shared == nullptr)
        return new CCursor(static_cast<void*>(nullptr));
    ++shared->references;
    shared->changed.Notify();
    return new CCursor(shared);
}

ICursor* CCursor::Clone()
{
    return static_cast<const CCursor*>(this)->Clone();
}

void CCursor::SetNativeCursor(void* nativeCursor)
{
    GiveUp();
    shared = new CShared{{}, nativeCursor, 1};
}

}  // namespace GUI
}  // namespace Quarn
