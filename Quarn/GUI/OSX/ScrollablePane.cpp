/*
 * Wraps an NSScrollView whose clip view is replaced by a flipped subclass, and passes content and
 * scrolling settings through to it. The line-scroll amounts are kept in fields, which
 * CreateNativeView applies to the new view. Each setter reaches the native view through
 * ScrollView, which gives null when there is no native view or it is not a scroll view. content
 * records the document widget together with its owned flag.
 */
#include "Quarn/GUI/OSX/ScrollablePane.h"

#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"

namespace Quarn {
namespace GUI {
namespace Widgets {

CScrollablePane::CScrollablePane()
    : CMouseTarget(CWidget::GetMouseTarget()), CKeyboardTarget(CWidget::GetKeyboardTarget()),
      horizontalLineScroll(1), verticalLineScroll(1)
{}

CScrollablePane::~CScrollablePane()
{
    // Runs in the destructor body, so the content is released before the base destructors run.
    content.Release();
}

id CScrollablePane::ScrollView()
{
    return OSXNative::IsKindOfClass(static_cast<id>(nativeView), NSScrollViewClass());
}

bool CScrollablePane::CreateNativeView(IWidget* parent)
{
    const bool created =
        CreateView(parent != nullptr ? parent->GetNativeHandle() : nullptr, NSScrollViewClass(), "CScrollablePane");
    id scrollView = ScrollView();
    // When no scroll view was made, CreateView's result is returned with none of the setup below.
    if (scrollView == nullptr)
        return created;
    // Retained across the clip-view swap, since replacing the content view may drop the old clip
    // and the document inside it. It is set back on the new clip afterwards.
    id document = objc_retain(ObjCSend<id>(scrollView, "documentView"));
    // A flipped clip view shows the document from its top-left corner, as the framework counts.
    id oldClip = ObjCSend<id>(scrollView, "contentView");
    Class flipped = OSXGUIUtils::GetFlippedClass(object_getClass(oldClip));
    id clip = class_createInstance(flipped, 0);
    // The new clip takes the old clip's frame.
    clip = ObjCSend<id>(clip, "initWithFrame:", ObjCSend<NSRect>(oldClip, "frame"));
    ObjCSend(scrollView, "setContentView:", clip);
    // The scroll view holds the clip after setContentView:, so the reference from creation is
    // given up.
    objc_release(clip);
    ObjCSend(scrollView, "setDocumentView:", document);
    objc_release(document);
    ObjCSend(scrollView, "setAutohidesScrollers:", YES);
    // Cocoa takes line scroll as a float. The stored pixel counts, 1 by default, apply here.
    ObjCSend(scrollView, "setVerticalLineScroll:", static_cast<float>(verticalLineScroll));
    ObjCSend(scrollView, "setHorizontalLineScroll:", static_cast<float>(horizontalLineScroll));
    return created;
}

void CScrollablePane::SetContent(IWidget* newContent, bool owned)
{
    content.Set(newContent, owned);
    // With no scroll view only the content record changes. A null widget clears the document view.
    if (id scrollView = ScrollView())
        ObjCSend(scrollView, "setDocumentView:",
                 newContent != nullptr ? static_cast<id>(newContent->GetNativeHandle()) : static_cast<id>(nullptr));
}

void CScrollablePane::SetHorizontalLineScroll(int pixels)
{
    horizontalLineScroll = pixels;
    ObjCSend(ScrollView(), "setHorizontalLineScroll:", static_cast<float>(pixels));
}

void CScrollablePane::SetVerticalLineScroll(int pixels)
{
    verticalLineScroll = pixels;
    ObjCSend(ScrollView(), "setVerticalLineScroll:", static_cast<float>(pixels));
}

void CScrollablePane::SetHasHorizontalScroller(bool value)
{
    ObjCSend(ScrollView(), "setHasHorizontalScroller:", value ? YES : NO);
}

void CScrollablePane::SetHasVerticalScroller(bool value)
{
    ObjCSend(ScrollView(), "setHasVerticalScroller:", value ? YES : NO);
}

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
