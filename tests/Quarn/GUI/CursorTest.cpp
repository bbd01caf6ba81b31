/*
 * Checks the cursor side of the resources manager and the cursor that wraps a native platform
 * cursor. Numeric identifiers map to system cursors, every identifier not mapped falls back to the
 * arrow, and a name gives no cursor. Clones of a cursor share one native object, which is released
 * only when the last clone is deleted.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Platform/AppKit/AppKit.h"
#include "Quarn/GUI/ResourcesManager.h"

namespace {

using namespace Quarn::GUI;

TEST(Cursor, IdentifiersGiveTheirSystemCursors)
{
    struct CCase
    {
        int identifier;
        id expected;
    };
    // 5 and 6 both give the left-right cursor, while 0, 3, 8, 99 and -1 have no mapping and give
    // the arrow.
    const CCase cases[] = {
        {1, NSCursor_pointingHandCursor()},    {2, NSCursor_crosshairCursor()},
        {4, NSCursor_resizeUpCursor()},        {5, NSCursor_resizeLeftRightCursor()},
        {6, NSCursor_resizeLeftRightCursor()}, {7, NSCursor_resizeUpDownCursor()},
        {10, NSCursor_operationNotAllowedCursor()}, {12, NSCursor_IBeamCursor()},
        {13, NSCursor_openHandCursor()},       {0, NSCursor_arrowCursor()},
        {3, NSCursor_arrowCursor()},           {8, NSCursor_arrowCursor()},
        {99, NSCursor_arrowCursor()},          {-1, NSCursor_arrowCursor()},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        std::unique_ptr<ICursor> cursor(CResourcesManager::Instance().CreateCursor(c.identifier));
        ASSERT_NE(nullptr, cursor);
        EXPECT_EQ(c.expected, cursor->GetNativeCursor());
    }
    // Asking for a cursor by name returns null.
    EXPECT_EQ(nullptr, CResourcesManager::Instance().CreateCursor("anything"));
    EXPECT_EQ(&Quarn::Graphics::CFontManager::Instance(), &CResourcesManager::Instance().GetFontManager());
    CResourcesManager::Instance().ClearCaches(false);
}

TEST(Cursor, ClonesShareTheNativeCursorUntilTheLastGoes)
{
    // An object of its own stands for the native cursor, so that its life is visible.
    id native = objc_alloc_init(NSObjectClass());
    // Counted after the native object exists, so its release shows as live - 1.
    const long live = objc_liveInstanceCount();
    auto* first = new CCursor(native);
    ICursor* second = first->Clone();
    ICursor* third = static_cast<const ICursor*>(second)->Clone();
    EXPECT_EQ(static_cast<void*>(native), third->GetNativeCursor());
    delete first;
    delete second;
    // Deleting two of the three holders releases nothing; only deleting third drops the count.
    EXPECT_EQ(live, objc_liveInstanceCount());
    EXPECT_EQ(static_cast<void*>(native), third->GetNativeCursor());
    delete third;
    EXPECT_EQ(live - 1, objc_liveInstanceCount());

    // A cursor over nothing clones to another empty one; a new native cursor starts afresh.
    CCursor empty(static_cast<void*>(nullptr));
    std::unique_ptr<ICursor> emptyClone(empty.Clone());
    EXPECT_EQ(nullptr, emptyClone->GetNativeCursor());
    // The cursor is retained before being set on empty. emptyClone was cloned earlier and stays
    // null.
    empty.SetNativeCursor(objc_retain(NSCursor_IBeamCursor()));
    EXPECT_EQ(NSCursor_IBeamCursor(), empty.GetNativeCursor());
    EXPECT_EQ(nullptr, emptyClone->GetNativeCursor());
}

}  // namespace
