#pragma once

#include <cstdint>

#include "Platform/Host/HostABI.h"

class CProcess;

// The root class of the library's retained views: a tree of rectangles bound to the graphics port
// the host hands to a process. This layer keeps the tree, the bounds, the port binding, the
// activation, the enabled state, look-ups by id and by point, the keyboard focus and the
// process-facing hooks of control views; it paints nothing (the plug-in's editor is a window of
// its own over the rectangle this view reports).
class CPlugInView
{
public:
    CPlugInView();
    CPlugInView(const CPlugInView&) = delete;
    CPlugInView& operator=(const CPlugInView&) = delete;
    // Deletes every subview.
    virtual ~CPlugInView();

    virtual void Open();
    virtual void AddSubview(CPlugInView* view, bool nest);
    virtual void AddSibling(CPlugInView* view);
    virtual void SetParent(CPlugInView* newParent) { parent = newParent; }
    // The deepest view under the point; null when the point lies outside this view.
    virtual CPlugInView* FindSubviewAt(Point where);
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
    // Draws now; nothing to draw on this layer.
    virtual void Update(const Rect* /*area*/) {}
    virtual void Idle(int32_t value);
    virtual void SetHighlight(bool on);
    virtual void SetEnabled(bool on) { enabled = on; }
    virtual bool IsEnabled() const { return enabled; }
    virtual void Offset(int16_t dh, int16_t dv);
    virtual void GetControlIndex(int32_t* out) const;
    virtual bool IsProcessControl() const { return false; }
    virtual bool IsControlHighlighted() const;
    virtual void GetControlHighlight(int16_t* colour, int16_t* extra, char* text) const;
    virtual void OpenRoot();
    virtual void Attach();
    virtual void Detach();
    virtual void Click(const EventRecord* /*event*/) {}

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
    bool IsActive() const { return active; }
    CPlugInView* GetFocusView() const { return focusView; }
    void SetDraggable(bool on) { draggable = on; }
    void RemoveSubview(CPlugInView* view);
    // Direct subviews first, then their subtrees in list order; null for 'NONE'. The view itself is
    // never compared.
    CPlugInView* FindView(uint32_t wanted) const;
    void MoveTo(int16_t h, int16_t v);
    void MoveBy(int16_t dh, int16_t dv);

    static constexpr uint32_t kNoID = FourCharCode("NONE");

private:
    GrafPtr port = nullptr;
    CPlugInView* parent = nullptr;
    CPlugInView* focusView = nullptr;
    bool active = false;
    Rect bounds = {0, 0, 0, 0};
    Rect limit = {-32000, -32000, 32000, 32000};
    bool enabled = false;
    bool highlighted = false;
    bool draggable = false;
    uint32_t id = kNoID;
    CPlugInView* firstSubview = nullptr;
    CPlugInView* nextSibling = nullptr;
};
