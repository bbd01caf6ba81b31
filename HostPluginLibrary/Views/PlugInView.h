#pragma once

#include <cstdint>

#include "Platform/Host/HostABI.h"
#include "Platform/QuickDraw/QuickDraw.h"

class CProcess;
struct SDialogItem;

// Gives the host time inside a press-and-hold loop: the bundle's process group yields its host
// lock and lets the system handle events (without a group only the events are looked at).
void YieldToHost();

// The root class of the library's retained views: a tree of rectangles painted with QuickDraw
// into the graphics port the host hands to a process. Every drawing operation runs inside a
// focus (BeginFocus/EndFocus) that makes the view's port current, clips to the view's visible
// rectangle and keeps out of the rectangle an open pop-up menu covers.
class CPlugInView
{
public:
    CPlugInView();
    CPlugInView(const CPlugInView&) = delete;
    CPlugInView& operator=(const CPlugInView&) = delete;
    // Deletes every subview.
    virtual ~CPlugInView();

    virtual void Open();
    virtual void SetDialogItem(const SDialogItem* /*item*/) {}
    virtual void AddSubview(CPlugInView* view, bool nest);
    virtual void AddSibling(CPlugInView* view);
    virtual void SetParent(CPlugInView* newParent) { parent = newParent; }
    // The deepest view under the point; null when the point lies outside this view.
    virtual CPlugInView* FindSubviewAt(Point where);
    virtual void SubviewDragged(CPlugInView* /*subview*/) {}
    virtual void Deactivate();
    virtual void Activate();
    virtual void SetPort(GrafPtr newPort);
    virtual Rect GetRect() const { return bounds; }
    virtual void Show();
    virtual void Hide();
    virtual void HandleKey(int16_t charCode, bool* handled);
    virtual void EndEdit(bool /*accept*/) {}
    virtual void BeginEdit() {}
    virtual bool WantsFocus() const { return false; }
    virtual void DoKeyDown(const EventRecord* event, bool* handled);
    virtual void DoMouseDown(const EventRecord* event);
    // Press-and-hold with the pressed look while the mouse is over the view.
    virtual void TrackClick(const EventRecord* event, bool marked);
    virtual void DragSubview(const EventRecord* event, CPlugInView* subview);
    virtual void Draw(const Rect* area);
    // Draws now (null: the whole view).
    virtual void Update(const Rect* area);
    virtual void Idle(int32_t value);
    virtual void SetHighlight(bool on);
    virtual void SetEnabled(bool on) { enabled = on; }
    virtual bool IsEnabled() const { return enabled; }
    virtual void Offset(int16_t dh, int16_t dv);
    virtual void GetForeColor(RGBColor* out) const;
    virtual void GetBackColor(RGBColor* out) const;
    virtual void SetForeColor(const RGBColor* in);
    virtual void SetBackColor(const RGBColor* in);
    virtual PixPatHandle GetBackPattern() const;
    virtual void PushBackground();
    virtual void PopBackground();
    virtual void GetControlIndex(int32_t* out) const;
    virtual bool IsProcessControl() const { return false; }
    virtual bool IsControlHighlighted() const;
    virtual void GetControlHighlight(int16_t* colour, int16_t* extra, char* text) const;
    // The 'ppat' of that id in the current resource file; null when it has none.
    virtual PixPatHandle LoadPixPat(int16_t id);
    virtual void OpenRoot();
    virtual void Attach();
    virtual void Detach();
    virtual void EraseBackground(const Rect* area);
    virtual void DrawContents(const Rect* area);
    virtual void Click(const EventRecord* event);

    // What a process asks of the control view that shows one of its controls; a view that shows
    // no control ignores them.
    virtual void Bind(CProcess* /*process*/, int32_t /*index*/, bool /*refresh*/) {}
    virtual void RefreshEditors() {}
    virtual void SetControlHighlight(bool /*on*/) {}
    virtual void SetControlHighlightInfo(int16_t /*colour*/, int16_t /*extra*/, const char* /*text*/) {}

    void GetBounds(Rect* out) const;
    void SetBounds(const Rect* in);
    void SetLimitRect(const Rect* in);
    CPlugInView* GetParent() const { return parent; }
    CPlugInView* GetFirstSubview() const { return firstSubview; }
    CPlugInView* GetNextSibling() const { return nextSibling; }
    uint32_t GetID() const { return id; }
    void SetID(uint32_t newID) { id = newID; }
    GrafPtr GetPort() const { return port; }
    bool IsHighlighted() const { return highlighted; }
    bool IsDragging() const { return dragging; }
    bool IsActive() const { return active; }
    CPlugInView* GetFocusView() const { return focusView; }
    void SetDraggable(bool on) { draggable = on; }
    void RemoveSubview(CPlugInView* view);
    // Direct subviews first, then their subtrees in list order; null for 'NONE'. The view itself is
    // never compared.
    CPlugInView* FindView(uint32_t wanted) const;
    // limit ∩ bounds ∩ the parent's visible rectangle, up the whole chain.
    void GetVisibleRect(Rect* out) const;
    // Makes the port current and clips to the visible rectangle (∩ clip); CDAEError -7053 without
    // a port, -7400 beyond four nested focuses. EndFocus undoes the latest one (-7400 when none).
    void BeginFocus(const Rect* clip);
    void EndFocus();
    int16_t GetFocusDepth() const { return focusDepth; }
    void Invalidate();
    // Move the view; with a port, the old and the new place are invalidated.
    void MoveTo(int16_t h, int16_t v);
    void MoveBy(int16_t dh, int16_t dv);
    // Moves the view and redraws at once: the view at its new place, the root what it uncovered.
    void MoveAndRedraw(int16_t dh, int16_t dv);
    // While a port is set, views of other ports leave the rectangle (local to the current port)
    // undrawn and remember what they skipped; a null port ends it and redraws what was skipped.
    static void SetObscuringRect(CGrafPtr obscuringPort, const Rect* rect);
    static int CountDeferredRedraws();

    static constexpr uint32_t kNoID = FourCharCode("NONE");
    static constexpr uint32_t kMarkedClick = 0x12345678;

private:
    struct SFocusEntry
    {
        GrafPtr savedPort;
        Point savedOrigin;
        RgnHandle savedClip;
    };

    RGBColor foreColor = {0x0000, 0x0000, 0x2222};
    RGBColor backColor = {0x8888, 0x8888, 0x8888};
    GrafPtr port = nullptr;
    CPlugInView* parent = nullptr;
    CPlugInView* focusView = nullptr;
    bool active = false;
    Point portOrigin = {0, 0};
    Rect bounds = {0, 0, 0, 0};
    Rect limit = {-32000, -32000, 32000, 32000};
    bool enabled = false;
    bool highlighted = false;
    bool draggable = false;
    bool dragging = false;
    uint32_t id = kNoID;
    CPlugInView* firstSubview = nullptr;
    CPlugInView* nextSibling = nullptr;
    SFocusEntry focusStack[4] = {};
    int16_t focusDepth = 0;
};

// The port's back colour set to a view's (or the colour given) and the view's background pattern
// installed for the length of a scope; both are put back at its end.
class CBackgroundScope
{
public:
    explicit CBackgroundScope(CPlugInView& view, const RGBColor* colour = nullptr);
    ~CBackgroundScope();
    CBackgroundScope(const CBackgroundScope&) = delete;
    CBackgroundScope& operator=(const CBackgroundScope&) = delete;

private:
    CPlugInView& view;
    RGBColor saved;
};

// A focus for the length of a scope; the focus is ended also when the scope is left by an exception.
class CViewFocus
{
public:
    CViewFocus(CPlugInView& view, const Rect* clip) : view(view) { view.BeginFocus(clip); }
    ~CViewFocus();
    CViewFocus(const CViewFocus&) = delete;
    CViewFocus& operator=(const CViewFocus&) = delete;

private:
    CPlugInView& view;
};
