#pragma once

// The state behind views, windows and tracking areas, shared by the files that implement them.

#include <vector>

#include "Platform/AppKit/Builtin.h"
#include "Platform/CoreGraphics/CoreGraphics.h"

class CViewState : public CObjCState
{
public:
    NSRect frame = {{0, 0}, {0, 0}};
    bool hidden = false;
    id superview = nullptr;     // not retained: the superview retains this view
    std::vector<id> subviews;   // retained, back to front
    id window = nullptr;        // not retained
    bool needsDisplay = false;
    NSRect dirty = {{0, 0}, {0, 0}};
    bool postsFrameChanged = true;
    std::vector<id> trackingAreas;  // retained
    float alpha = 1;
    struct CToolTip
    {
        NSInteger tag;
        NSRect rect;
        id owner;  // not retained
        void* userData;
    };
    std::vector<CToolTip> toolTips;
    NSRect beingDrawn = {{0, 0}, {0, 0}};  // the rectangle of the drawRect: under way

    ~CViewState() override;
};

class CControlState : public CViewState
{
public:
    bool enabled = true;
    id target = nullptr;  // not retained
    SEL action = nullptr;
};

class CTrackingAreaState : public CObjCState
{
public:
    NSRect rect = {{0, 0}, {0, 0}};
    NSUInteger options = 0;
    id owner = nullptr;  // not retained
    bool inside = false;
};

// The context views draw into while a window displays (null outside a display).
CGContextRef CurrentDrawingContext();
void SetCurrentDrawingContext(CGContextRef context);

// The pixels the window keeps between displays, when a driver asked it to keep them
// (AppKitDriver::KeepBackingStore); null otherwise.
CGContextRef WindowBackingStore(id window);

// Converts a point in the view's coordinates into its window's base coordinates and back.
NSPoint ViewToBase(id view, NSPoint point);
NSPoint ViewFromBase(id view, NSPoint point);
// Every view of the tree, depth first, parents before children.
void CollectViews(id view, std::vector<id>& views);
// A view leaves its window: the window forgets it as its first responder.
void WindowForgetView(id window, id view);
// Gives the tree below view (view included) its new window.
void SetViewWindow(id view, id window);
// The window is going away: its views must not point at it any more.
void DetachViewsFromWindow(id contentView);
