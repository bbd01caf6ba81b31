/*
 * Light widgets form a tree inside one native host widget. Each parent keeps its children as
 * holders in a list whose order is the drawing order, later on top, and childPositions maps each
 * child to its list node. Invalidation climbs through the parents to the host, clipped to each
 * parent and minus opaque siblings above. Drawing descends through each widget's recursive
 * graphics, own drawer first and then children, through a bitmap when cached or translucent.
 * Handlers and listeners may destroy the widget, so callers first take a weak copy of life and
 * check it afterwards.
 */
#include "Quarn/GUI/LightWidget.h"

#include <atomic>
#include <memory>
#include <vector>

#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/Simple2DRegion.h"
#include "Quarn/GUI/Cursor.h"
#include "Quarn/GUI/OSX/Window.h"
#include "Quarn/GUI/ResourcesManager.h"
#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace GUI {

namespace {

// The widget's place in its parent's coordinates, since positions are relative to the parent.
Core::C2DRectangle RectangleOf(ILightWidget& widget)
{
    return Core::C2DRectangle(widget.GetPosition(), widget.GetSize());
}

// Whether the open frame has room left to draw that much (any amount without a frame).
bool FrameCanDraw(const Core::C2DRectangle& area)
{
    // A stopped frame refuses even when its budget would still allow the area's weight.
    const Graphics::CDrawFrame* frame = Graphics::CDrawFrame::Current();
    return frame == nullptr || (!frame->IsStopped() &&
                                frame->GetSpent() + Graphics::CDrawFrame::WeightOf(area, area) <= frame->GetBudget());
}

// Opacity as the byte a translucent copy is drawn with; out-of-range and NaN opacities are
// brought into the byte's range.
int AlphaOf(float opacity)
{
    // The negated test also sends NaN, zero and negative opacities to 0.
    if (!(opacity > 0.0f))
        return 0;
    if (opacity >= 1.0f)
        return 255;
    // Rounded to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, 0.001 gives 0.755, so 0.
    return static_cast<int>(opacity * 255.0f + 0.5f);
}

}  // namespace

// A snapshot of the children taken when the iterator is made, so that changes of the list
// while it is walked cannot invalidate it.
class CLightWidget::CChildIterator : public virtual Containers::IIterator<ILightWidget>
{
public:
    // Only the widget pointers are copied, not the holders.
    explicit CChildIterator(const std::list<CHolder*>& holders) : index(-1)
    {
        for (CHolder* holder : holders)
            items.push_back(holder->Get());
    }

    // Index -1 stands for the end, so a new iterator is at the end until First or Last is called.
    bool IsEnd() override { return index < 0 || index >= static_cast<int>(items.size()); }
    void SetToEnd() override { index = -1; }
    ILightWidget* First() override { return At(0); }
    // Stepping past either side goes to the end: with 3 items at index 2, Next asks At(3), which
    // sets -1 and returns null; from the end, Next and Previous stay there.
    ILightWidget* Next() override { return IsEnd() ? nullptr : At(index + 1); }
    ILightWidget* GetCurrent() const override { return Current(); }
    ILightWidget* GetCurrent() override { return Current(); }
    ILightWidget* Last() override { return At(static_cast<int>(items.size()) - 1); }
    ILightWidget* Previous() override { return IsEnd() ? nullptr : At(index - 1); }

private:
    ILightWidget* At(int i)
    {
        index = i >= 0 && i < static_cast<int>(items.size()) ? i : -1;
        return Current();
    }
    ILightWidget* Current() const { return index >= 0 ? items[index] : nullptr; }

    std::vector<ILightWidget*> items;
    int index;
};

// life is a token: methods that notify or call handlers hold a weak copy of it and stop once it
// has expired, which the destructor makes happen first.
CLightWidget::CLightWidget()
    : visible(true), enabled(true), mouseSensitive(true), opacity(1.0f), state(eStateNormal),
      cursor(nullptr), parent(nullptr), host(nullptr), inputManager(nullptr), ownKeyboardTarget(nullptr),
      ownMouseTarget(nullptr), lightMouseTarget(*this), lightKeyboardTarget(*this), recursiveGraphics(*this),
      redrawCommand(this, &CLightWidget::OnRedraw), resizeCommand(this, &CLightWidget::OnResize),
      life(std::make_shared<int>(0))
{
    // Made last: nothing after it can run out of memory and leave it without its widget.
    cursor = CResourcesManager::Instance().CreateCursor(0);
}

CLightWidget::~CLightWidget()
{
    // Expires the weak copies held by calls still running on this widget, so they stop before
    // touching its members again.
    life.reset();
    // A widget destroyed while still in a tree leaves it quietly: its drawer is gone already,
    // so nothing may ask it for its size any more.
    if (CLightWidget* p = dynamic_cast<CLightWidget*>(parent))
    {
        // Forgotten through the parent's input manager while the parent still leads to it.
        p->Forget(this);
        auto it = p->Find(this);
        if (it != p->children.end())
        {
            (*it)->Detach();
            // Detached before it is deleted, the order RemoveChild keeps too; erasing here instead
            // of calling RemoveChild avoids its SetParent and size query on this half-destroyed
            // widget.
            delete *it;
            p->EraseHolder(this, it);
        }
        parent = nullptr;
    }
    else if (parent == nullptr && inputManager != nullptr)
    {
        // A root reaches its input manager directly rather than through a parent.
        inputManager->ForgetWidget(this);
    }
    parent = nullptr;
    RemoveAllChildren();
    // The cursor is owned: SetCursor stores a clone.
    delete cursor;
}

void CLightWidget::UpdateState()
{
    // The order decides between states: disabled wins over mouse over, which wins over focus.
    EWidgetState s = eStateNormal;
    if (!IsEnabled())
        s = eStateDisabled;
    else if (IsMouseOver())
        s = eStateMouseOver;
    else if (HasFocus())
        s = eStateFocused;
    state.SetValue(s);
}

void CLightWidget::SetEnabled(bool value)
{
    if (value == enabled)
        return;
    enabled = value;
    // Taken before UpdateState, since a listener of the state may destroy this widget.
    std::weak_ptr<int> alive = life;
    UpdateState();
    if (!alive.expired())
        enabledChanged.Notify();
}

void* CLightWidget::GetNativeWindow()
{
    // Light widgets have no native window of their own; without a host the answer is null.
    IWidget* h = GetHostWidget();
    return h != nullptr ? h->GetNativeWindow() : nullptr;
}

void CLightWidget::SetVisible(bool value)
{
    if (value == visible)
        return;
    std::weak_ptr<int> alive = life;
    // Invalidated while still visible: once hidden, IsShown is false and the call would only mark
    // caches stale instead of asking the host to redraw the uncovered place.
    if (visible)
        Invalidate();
    if (alive.expired())
        return;
    visible = value;
    // When showing, the flag is set first for the same reason.
    if (visible)
        Invalidate();
    if (!alive.expired())
        visibleChanged.Notify();
}

bool CLightWidget::IsShown()
{
    // Its own flag and its host's state decide; the host is found through the parents.
    if (!visible)
        return false;
    IWidget* h = GetHostWidget();
    return h != nullptr && h->IsShown();
}

void CLightWidget::SetPosition(const Core::C2DPoint& value)
{
    if (value == position)
        return;
    // Unshown, this only marks the cached pictures of the parents stale.
    Invalidate();
    // The first Invalidate covered the old place; the second, after the move, covers the new one.
    position = value;
    Invalidate();
}

void CLightWidget::MoveBy(const Core::C2DPoint& delta)
{
    if (delta.x == 0 && delta.y == 0)
        return;
    SetPosition(position + delta);
}

void CLightWidget::BringToFront()
{
    if (parent == nullptr)
        return;
    // Reordered in place rather than removed and added again: a widget that is pressed and
    // brought to the front keeps its focus and capture.
    if (CLightWidget* p = dynamic_cast<CLightWidget*>(parent))
    {
        auto it = p->Find(this);
        if (it != p->children.end())
            p->children.splice(p->children.end(), p->children, it);
        // Redrawn in the parent's coordinates, because siblings that covered this widget now lie
        // under it.
        p->InvalidateRectangle(RectangleOf(*this));
    }
    else
    {
        ILightWidget* p2 = parent;
        // A parent of another kind is reordered by removal and addition, keeping whether it owned
        // the widget.
        const bool owned = p2->RemoveChild(this);
        p2->AddChild(this, owned);
    }
    Invalidate();
}

bool CLightWidget::IsTransparent()
{
    const Graphics::C2DGraphicsBase* drawer = GetGraphics();
    // The negated test also counts a NaN opacity as transparent.
    return (drawer != nullptr && drawer->IsTransparent()) || !(opacity >= 1.0f);
}

void CLightWidget::SetFocus(bool focus)
{
    IInputManager* im = GetInputManager();
    if (im == nullptr)
        return;
    if (focus)
        im->SetFocus(this);
    else if (im->GetFocus() == this)
        im->SetFocus(nullptr);
}

bool CLightWidget::HasFocus()
{
    IInputManager* im = GetInputManager();
    return im != nullptr && im->GetFocus() == this;
}

void CLightWidget::SetOpacity(float value)
{
    // Equal values return early, and so does a NaN value, since neither comparison holds for it.
    if (!(value < opacity || value > opacity))
        return;
    opacity = value;
    std::weak_ptr<int> alive = life;
    Invalidate();
    if (!alive.expired())
        opacityChanged.Notify();
}

void CLightWidget::SetAutoFocus(bool value)
{
    if (value == lightMouseTarget.autoFocus)
        return;
    lightMouseTarget.autoFocus = value;
    // Turning it on with the mouse already over the widget takes the focus at once instead of
    // waiting for the next enter.
    if (value && IsMouseOver())
        SetFocus(true);
}

bool CLightWidget::HitTest(const Core::C2DPoint& point)
{
    const Graphics::C2DGraphicsBase* drawer = GetGraphics();
    // A widget without a drawer is never hit.
    return drawer != nullptr && drawer->HitTest(point);
}

void CLightWidget::InvalidateRectangle(const Core::C2DRectangle& rectangle)
{
    if (rectangle.IsEmpty())
        return;
    if (!IsShown())
    {
        // Nothing reaches the screen, but cached pictures of this widget and its ancestors
        // would show the old content once the widget is shown again.
        for (ILightWidget* w = this; w != nullptr; w = w->GetParent())
            if (CLightWidget* lw = dynamic_cast<CLightWidget*>(w))
                lw->recursiveGraphics.cacheDirty = true;
        return;
    }
    // The rectangle is in this widget's coordinates: offset by the position into the parent's,
    // then clipped to the parent. A widget at (10,10) invalidating (0,0) sized 20x20 asks its
    // parent for (10,10) sized 20x20.
    if (parent != nullptr)
    {
        Core::C2DRectangle r = rectangle;
        r.Offset(position);
        r = r.Intersection(Core::C2DRectangle(Core::C2DPoint(0, 0), parent->GetSize()));
        std::unique_ptr<Containers::IIterator<ILightWidget>> it(parent->NewChildIterator());
        // Only siblings after this one in the list are drawn above it; the flag turns on once this
        // widget is passed.
        bool above = false;
        for (ILightWidget* sibling = it->First(); sibling != nullptr; sibling = it->Next())
        {
            if (above && sibling->IsVisible() && !sibling->IsTransparent())
                r.Subtract(RectangleOf(*sibling));
            if (sibling == this)
                above = true;
        }
        // The parent repeats the same steps, so the request climbs to the root.
        parent->InvalidateRectangle(r);
    }
    else if (host != nullptr)
    {
        // A root hands the rectangle to its host widget unchanged.
        host->InvalidateRectangle(rectangle);
    }
    // invalidatedRectangle reaches the recursive graphics, which marks its cache dirty; a listener
    // may destroy the widget, so invalidated is sent only if it survived.
    std::weak_ptr<int> alive = life;
    invalidatedRectangle.Notify(rectangle);
    if (!alive.expired())
        invalidated.Notify();
}

void CLightWidget::Invalidate()
{
    InvalidateRectangle(Core::C2DRectangle(Core::C2DPoint(0, 0), GetSize()));
}

void CLightWidget::SetCursor(const ICursor* value)
{
    // The copy is made before the old cursor is deleted, so a throwing Clone leaves the old cursor
    // in place and passing the current cursor still works.
    ICursor* copy = value != nullptr ? value->Clone() : nullptr;
    delete cursor;
    cursor = copy;
}

Core::C2DPoint CLightWidget::GetAbsolutePosition()
{
    // Sums the positions of all ancestors, the root's included: a child at (10,0) in a root at
    // (5,5) gives (15,5).
    Core::C2DPoint p = position;
    for (ILightWidget* w = parent; w != nullptr; w = w->GetParent())
        p += w->GetPosition();
    return p;
}

IWidget* CLightWidget::GetHostWidget()
{
    // Only the root stores the host; every other widget asks its parent.
    return parent != nullptr ? parent->GetHostWidget() : host;
}

IInputManager* CLightWidget::GetInputManager()
{
    return parent != nullptr ? parent->GetInputManager() : inputManager;
}

void CLightWidget::AttachToHost(IWidget* newHost, IInputManager* newInputManager)
{
    // Makes this widget a root: the parent's RemoveChild clears host and input manager, which are
    // set afterwards.
    if (parent != nullptr)
    {
        parent->RemoveChild(this);
        parent = nullptr;
    }
    // The old input manager forgets the widget only when it is being replaced.
    if (inputManager != nullptr && inputManager != newInputManager)
        inputManager->ForgetWidget(this);
    host = newHost;
    inputManager = newInputManager;
}

void CLightWidget::SetParent(ILightWidget* newParent, bool owned)
{
    // The comparison ends the mutual calls with AddChild: SetParent calls AddChild, whose own
    // SetParent call then finds the parent set already and does not call back.
    if (newParent != parent)
    {
        if (parent != nullptr)
            parent->RemoveChild(this);
        parent = newParent;
        if (newParent != nullptr)
            newParent->AddChild(this, owned);
    }
    // A root that becomes a child reaches its host through its new parent from now on.
    if (inputManager != nullptr)
        inputManager->ForgetWidget(this);
    host = nullptr;
    inputManager = nullptr;
}

void CLightWidget::AddChild(ILightWidget* child, bool owned)
{
    // A widget cannot hold itself or one of its ancestors: the tree would become a loop.
    if (child == nullptr || IsInLightWidgetSubtree(child, this))
        return;
    child->SetParent(this, owned);
    // When the child's SetParent has called back into AddChild, the child is filed already and its
    // holder only takes the new ownership.
    auto it = Find(child);
    if (it != children.end())
    {
        (*it)->Set(child, owned);
        return;
    }
    // Filed in both lists or in neither: when memory runs out the child is still the caller's,
    // and no list of this widget points at it.
    std::unique_ptr<CHolder> holder;
    try
    {
        holder.reset(new CHolder(child, owned));
        AppendHolder(holder.get());
    }
    catch (...)
    {
        // AppendHolder has already taken the holder out of both lists; the child then leaves this
        // parent, whose RemoveChild finds nothing to remove.
        if (holder != nullptr)
            holder->Detach();
        child->SetParent(nullptr, true);
        throw;
    }
    // From here the list owns the holder; RemoveChild, RemoveAllChildren and the destructor delete
    // it.
    holder.release();
    // The child is this widget's now: a redraw of its place that cannot be asked for want of
    // memory is dropped rather than the addition.
    static std::atomic<bool> said(false);
    System::RunWithinMemory([&] { InvalidateRectangle(RectangleOf(*child)); }, said,
                            "Out of memory: the place of a new widget was not redrawn.");
}

// Returns whether this widget owned the child, so the caller takes it over with that ownership, as
// BringToFront does.
bool CLightWidget::RemoveChild(ILightWidget* child)
{
    auto it = Find(child);
    if (it == children.end())
        return false;
    // Forgotten while the child is still filed here.
    Forget(child);
    CHolder* holder = *it;
    const bool owned = holder->IsOwned();
    holder->Detach();
    // Erased before the child's SetParent, whose call back into RemoveChild then finds nothing and
    // returns false.
    EraseHolder(child, it);
    child->SetParent(nullptr, true);
    // A child goes as a skin is torn down, too: a redraw of its place that cannot be asked for
    // want of memory is dropped rather than the removal.
    static std::atomic<bool> said(false);
    System::RunWithinMemory([&] { InvalidateRectangle(RectangleOf(*child)); }, said,
                            "Out of memory: the place of a removed widget was not redrawn.");
    delete holder;
    return owned;
}

void CLightWidget::RemoveAllChildren()
{
    std::list<CHolder*> doomed;
    // Swapped out first, so each child's SetParent calling back into RemoveChild finds empty
    // lists.
    doomed.swap(children);
    childPositions.clear();
    for (CHolder* holder : doomed)
    {
        ILightWidget* child = holder->Get();
        InvalidateRectangle(RectangleOf(*child));
        Forget(child);
        // Children that stay alive must not keep pointing at this widget.
        child->SetParent(nullptr, false);
        delete holder;
    }
}

Containers::IIterator<ILightWidget>* CLightWidget::NewChildIterator()
{
    // The caller deletes the iterator; it walks a snapshot of the children.
    return new CChildIterator(children);
}

void CLightWidget::SetCacheDrawing(bool cache)
{
    recursiveGraphics.cacheDrawing = cache;
    // Turning caching off frees the bitmap and its charge; a translucent widget makes a new one at
    // its next draw.
    if (!cache)
        recursiveGraphics.DropCache();
}

void CLightWidget::SetBitmapAccount(const Core::CLoadAccountPtr& account)
{
    // A bitmap charged elsewhere goes with its charge; the next draw makes one charged here.
    recursiveGraphics.DropCache();
    recursiveGraphics.bitmapCharge.Open(account);
}

Core::C2DPoint CLightWidget::GetScreenPosition()
{
    return GetLightWidgetScreenPosition(this);
}

void CLightWidget::SetSize(const Core::C2DSize& size)
{
    // Without a drawer the size cannot change; with one, its size-changed event reaches
    // resizeCommand.
    if (Graphics::C2DGraphicsBase* drawer = GetGraphics())
        drawer->SetSize(size);
}

Core::C2DSize CLightWidget::GetSize() const
{
    const Graphics::C2DGraphicsBase* drawer = GetGraphics();
    // A widget without a drawer has the default size.
    return drawer != nullptr ? drawer->GetSize() : Core::C2DSize();
}

void CLightWidget::ConnectGraphics()
{
    // The base cannot call this itself because GetGraphics is virtual: a derived widget calls it
    // once its drawer exists and DisconnectGraphics before it goes, as CGraphicsLightWidget does.
    if (Graphics::C2DGraphicsBase* drawer = GetGraphics())
    {
        drawer->GetRedrawEvent().AddListener(redrawCommand);
        drawer->GetSizeChangedEvent().AddListener(resizeCommand);
    }
}

void CLightWidget::DisconnectGraphics()
{
    if (Graphics::C2DGraphicsBase* drawer = GetGraphics())
    {
        drawer->GetRedrawEvent().RemoveListener(&redrawCommand);
        drawer->GetSizeChangedEvent().RemoveListener(&resizeCommand);
    }
}

std::list<CLightWidget::CHolder*>::iterator CLightWidget::Find(ILightWidget* child)
{
    // The map gives the list node without walking the list; end() stands for a child not held
    // here.
    const auto found = childPositions.find(child);
    return found != childPositions.end() ? found->second : children.end();
}

void CLightWidget::AppendHolder(CHolder* holder)
{
    children.push_back(holder);
    try
    {
        // If filing in the map throws, the list entry is taken back, so both containers keep the
        // same children.
        childPositions[holder->Get()] = std::prev(children.end());
    }
    catch (...)
    {
        children.pop_back();
        throw;
    }
}

void CLightWidget::EraseHolder(ILightWidget* child, std::list<CHolder*>::iterator it)
{
    childPositions.erase(child);
    children.erase(it);
}

void CLightWidget::Forget(ILightWidget* widget)
{
    // The input manager is reached through the parents, so this is a no-op for a widget in no
    // hosted tree.
    if (IInputManager* im = GetInputManager())
        im->ForgetWidget(widget);
}

// Recursive graphics.

CLightWidget::CRecursiveGraphics::CRecursiveGraphics(CLightWidget& widget)
    : widget(widget), invalidateCommand(this, &CRecursiveGraphics::OnInvalidated), cacheDrawing(false),
      cacheDirty(true)
{
    // cacheDirty starts true, so the first cached draw fills the bitmap; each invalidation marks
    // it dirty again.
    widget.invalidatedRectangle.AddListener(invalidateCommand);
}

CLightWidget::CRecursiveGraphics::~CRecursiveGraphics()
{
    widget.invalidatedRectangle.RemoveListener(&invalidateCommand);
}

void CLightWidget::CRecursiveGraphics::OnInvalidated(const Core::C2DRectangle& rectangle)
{
    cacheDirty = true;
    // Passed on through redraw, so whatever shows this recursive picture redraws that rectangle.
    redraw.Notify(rectangle);
}

void CLightWidget::CRecursiveGraphics::DropCache()
{
    cachedBitmap.reset();
    bitmapCharge.Release();
}

bool CLightWidget::CRecursiveGraphics::HitTest(const Core::C2DPoint& point) const
{
    if (widget.HitTest(point))
        return true;
    for (CHolder* holder : widget.children)
    {
        ILightWidget* child = holder->Get();
        // The point moves into each child's coordinates: a child at (10,10) is tested at (5,2) for
        // the point (15,12).
        if (child->GetRecursiveGraphics()->HitTest(point - child->GetPosition()))
            return true;
    }
    return false;
}

bool CLightWidget::CRecursiveGraphics::IsTransparent() const
{
    const Graphics::C2DGraphicsBase* drawer = widget.GetGraphics();
    // Without a drawer nothing opaque is drawn, so the whole counts as transparent.
    return drawer == nullptr || drawer->IsTransparent();
}

void CLightWidget::CRecursiveGraphics::SetSize(const Core::C2DSize& size)
{
    widget.SetSize(size);
}

Core::C2DSize CLightWidget::CRecursiveGraphics::GetSize() const
{
    return widget.GetSize();
}

Core::IEventProvider& CLightWidget::CRecursiveGraphics::GetSizeChangedEvent()
{
    Graphics::C2DGraphicsBase* drawer = widget.GetGraphics();
    // Without a drawer the base's own size-changed event is returned.
    return drawer != nullptr ? drawer->GetSizeChangedEvent() : C2DGraphicsBase::GetSizeChangedEvent();
}

void CLightWidget::CRecursiveGraphics::DrawContent(Graphics::IDrawSurface& surface,
                                                   const Graphics::ISimple2DRegion& region)
{
    // A frame that has drawn all it may refuses every call left; the drawers' own work before
    // their calls (samples evaluated, strips computed) would be spent for nothing.
    if (Graphics::CDrawFrame::IsCurrentStopped())
        return;
    // The widget's own drawer first, then its children in list order, so later children cover
    // earlier ones.
    if (Graphics::C2DGraphicsBase* drawer = widget.GetGraphics())
        drawer->Draw(surface, &region);
    for (CHolder* holder : widget.children)
    {
        ILightWidget* child = holder->Get();
        // Checked before each child too, since a child's drawing can stop the frame.
        if (Graphics::CDrawFrame::IsCurrentStopped())
            break;
        if (!child->IsVisible())
            continue;
        const Core::C2DPoint at = child->GetPosition();
        // The region is moved into the child's coordinates and clipped to it: region (0,0) sized
        // 100x100 and a 50x50 child at (30,40) give (-30,-40) sized 100x100, then (0,0) sized
        // 50x50.
        std::unique_ptr<Graphics::ISimple2DRegion> childRegion(region.Clone());
        childRegion->Offset(Core::C2DPoint(-at.x, -at.y));
        childRegion->Intersect(Core::C2DRectangle(Core::C2DPoint(0, 0), child->GetSize()));
        if (childRegion->IsEmpty())
            continue;
        surface.Translate(at);
        child->GetRecursiveGraphics()->Draw(surface, childRegion.get());
        // The translation is undone after each child, so each child is placed from this widget's
        // origin.
        surface.Translate(Core::C2DPoint(-at.x, -at.y));
    }
}

void CLightWidget::CRecursiveGraphics::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region)
{
    if (!widget.IsVisible())
        return;
    const Core::C2DSize size = widget.GetSize();
    const Core::C2DRectangle whole(Core::C2DPoint(0, 0), size);
    std::unique_ptr<Graphics::CSimple2DRegion> fullRegion;
    // A bitmap must hold the whole widget, so cached drawing always fills it whole; a null region
    // means the whole widget too.
    if (region == nullptr || cacheDrawing)
        fullRegion.reset(new Graphics::CSimple2DRegion(whole));
    const Graphics::ISimple2DRegion& drawRegion = fullRegion != nullptr ? *fullRegion : *region;
    surface.SaveState();
    surface.ClipToRectangle(region != nullptr ? region->GetBounds() : fullRegion->GetBounds());
    const int alpha = AlphaOf(widget.opacity);
    // The direct path is taken only by widgets that are neither cached nor translucent.
    if (!cacheDrawing && alpha == 255)
    {
        DrawContent(surface, drawRegion);
    }
    else
    {
        // A bitmap of another size is no longer usable and its charge is returned.
        if (cachedBitmap != nullptr && cachedBitmap->GetSize() != size)
            DropCache();
        bool refused = false;
        // A bitmap just made is clear already: it is not cleared again before its first draw.
        bool made = false;
        // A widget of zero width or height makes no bitmap and draws nothing on this path.
        if (cachedBitmap == nullptr && size.width > 0 && size.height > 0)
        {
            // Nor is one made that the frame could not draw: a frame past its budget (a skin's
            // first, refusing the skin) would only throw it away.
            refused = !FrameCanDraw(whole) || !bitmapCharge.Charge(size, 32);
            if (!refused)
            {
                cachedBitmap.reset(new Graphics::CDIBBitmap(size, 32));
                cacheDirty = true;
                made = true;
            }
        }
        if (refused)
        {
            // Refused widgets still draw, directly onto the surface.
            DrawWithoutBitmap(surface, region != nullptr ? *region : drawRegion, alpha);
        }
        else if (cachedBitmap != nullptr)
        {
            const bool transparent = widget.IsTransparent();
            // A translucent widget that is not cached uses the bitmap as a scratch layer and
            // redraws it every time; a cached one only when dirty.
            if (cacheDirty || !cacheDrawing)
            {
                // Transparent content is drawn over the old pixels, which would show through
                // unless cleared.
                if (transparent && !made)
                    cachedBitmap->Clear();
                std::unique_ptr<Graphics::IDrawSurface> bitmapSurface(cachedBitmap->GetDrawSurface(0));
                if (bitmapSurface != nullptr)
                {
                    DrawContent(*bitmapSurface, drawRegion);
                    // The bitmap's surface goes before the bitmap is drawn out.
                    bitmapSurface.reset();
                    // Cleared only after a successful draw, so a missing surface is retried at the
                    // next draw.
                    cacheDirty = false;
                }
            }
            Core::C2DRectangle dest = whole;
            // Only the part inside the region is copied out.
            if (region != nullptr)
                dest = region->GetIntersectionBounds(dest);
            // IsTransparent is true for any opacity below 1, so every alpha below 255 takes the
            // blended copy; an opaque cached widget is copied as it is.
            if (transparent)
                surface.DrawBitmap(*cachedBitmap, dest.position, dest.position, dest.size,
                                   static_cast<unsigned char>(alpha));
            else
                surface.DrawBitmap(*cachedBitmap, dest.position, dest.position, dest.size);
        }
    }
    surface.RestoreState();
}

void CLightWidget::CRecursiveGraphics::DrawWithoutBitmap(Graphics::IDrawSurface& surface,
                                                         const Graphics::ISimple2DRegion& region, int alpha)
{
    // A cached widget draws the same picture without its cache. A translucent one has each of
    // its calls drawn at its opacity: the same picture wherever its drawings do not overlap.
    if (alpha < 255)
        CGContextSetAlpha(surface.GetNativeContext(), CGFloat(alpha) / 255.0f);
    DrawContent(surface, region);
}

// Mouse and keyboard targets of the widget.

bool CLightWidget::CLightMouseTarget::Pass(const IMouseEvent& e, Operation operation)
{
    // Returns false once the widget is gone, so the caller touches nothing more.
    std::weak_ptr<int> alive = widget.life;
    (widget.GetOwnMouseTarget()->*operation)(e);
    if (alive.expired())
        return false;
    widget.inputEvent.Notify(e);
    return !alive.expired();
}

void CLightWidget::CLightMouseTarget::Press(const IMouseEvent& e, Operation operation)
{
    std::weak_ptr<int> alive = widget.life;
    mouseOver = true;
    widget.UpdateState();
    if (alive.expired() || !Pass(e, operation))
        return;
    // The focus is taken after the widget's own handler has run and only if the widget survived
    // it.
    widget.SetFocus(true);
}

void CLightWidget::CLightMouseTarget::OnMouseEnter(const IMouseEvent& e)
{
    std::weak_ptr<int> alive = widget.life;
    mouseOver = true;
    widget.UpdateState();
    if (alive.expired() || !Pass(e, &IMouseTarget::OnMouseEnter))
        return;
    widget.mouseOverChanged.Notify();
    if (alive.expired() || !autoFocus)
        return;
    IWidget* h = widget.GetHostWidget();
    // Auto-focus takes the focus only when the host is in the key window.
    if (h != nullptr && IsWidgetInKeyWindow(*h))
        widget.SetFocus(true);
}

void CLightWidget::CLightMouseTarget::OnMouseLeave(const IEvent& e)
{
    std::weak_ptr<int> alive = widget.life;
    mouseOver = false;
    widget.UpdateState();
    if (alive.expired())
        return;
    // A leave carries no position, so it cannot go through Pass.
    widget.GetOwnMouseTarget()->OnMouseLeave(e);
    if (alive.expired())
        return;
    widget.inputEvent.Notify(e);
    if (!alive.expired())
        widget.mouseOverChanged.Notify();
}

void CLightWidget::CLightMouseTarget::OnMousePosition(const IMouseEvent& e)
{
    std::weak_ptr<int> alive = widget.life;
    mouseOver = true;
    widget.UpdateState();
    if (alive.expired() || !Pass(e, &IMouseTarget::OnMousePosition))
        return;
    // The position is in the widget's own coordinates.
    widget.mousePosition.Notify(e.GetPosition());
}

void CLightWidget::CLightMouseTarget::OnMouseWheel(const IMouseWheelEvent& e)
{
    std::weak_ptr<int> alive = widget.life;
    // A wheel event leaves the mouse-over state as it is.
    widget.GetOwnMouseTarget()->OnMouseWheel(e);
    if (!alive.expired())
        widget.inputEvent.Notify(e);
}

void CLightWidget::CLightKeyboardTarget::Pass(const IKeyEvent& e, void (IKeyboardTarget::*operation)(const IKeyEvent&))
{
    std::weak_ptr<int> alive = widget.life;
    (widget.GetOwnKeyboardTarget()->*operation)(e);
    if (!alive.expired())
        widget.inputEvent.Notify(e);
}

bool CLightWidget::CLightKeyboardTarget::WantsKey(const IKeyEvent& e)
{
    std::weak_ptr<int> alive = widget.life;
    // Listeners hear of the query too; the own target's answer is returned even if the widget did
    // not survive.
    const bool wants = widget.GetOwnKeyboardTarget()->WantsKey(e);
    if (!alive.expired())
        widget.inputEvent.Notify(e);
    return wants;
}

void CLightWidget::CLightKeyboardTarget::Focus(const IEvent& e, void (IKeyboardTarget::*operation)(const IEvent&))
{
    std::weak_ptr<int> alive = widget.life;
    // The state is recomputed before the own target hears of the focus change.
    widget.UpdateState();
    if (alive.expired())
        return;
    (widget.GetOwnKeyboardTarget()->*operation)(e);
    if (alive.expired())
        return;
    widget.inputEvent.Notify(e);
    if (!alive.expired())
        widget.focusChanged.Notify();
}

// Geometry.

bool IsInLightWidgetSubtree(ILightWidget* subtree, ILightWidget* widget)
{
    // A widget counts as within its own subtree: the walk starts at the widget itself.
    for (ILightWidget* w = widget; w != nullptr; w = w->GetParent())
        if (w == subtree)
            return true;
    return false;
}

Core::C2DRectangle GetLightWidgetVisibleRectangle(ILightWidget* widget)
{
    if (widget == nullptr)
        return Core::C2DRectangle();
    // Each step moves the rectangle into the next parent's parent's coordinates and clips it to
    // that parent: a 20x20 rectangle at (5,5) in a 10x10 root at (100,0) gives (105,5) sized 5x5,
    // in the host's coordinates.
    Core::C2DRectangle r = RectangleOf(*widget);
    for (ILightWidget* p = widget->GetParent(); p != nullptr; p = p->GetParent())
    {
        r.Offset(p->GetPosition());
        r = r.Intersection(RectangleOf(*p));
    }
    return r;
}

void LightWidgetToScreen(ILightWidget* widget, Core::C2DPoint& point)
{
    IWidget* h = widget != nullptr ? widget->GetHostWidget() : nullptr;
    // Without a host the point is left unchanged.
    if (h == nullptr)
        return;
    // Into the host's coordinates first, through the absolute position, then onto the screen.
    point += widget->GetAbsolutePosition();
    point = WidgetToScreen(*h, point);
}

Core::C2DPoint GetLightWidgetScreenPosition(ILightWidget* widget)
{
    Core::C2DPoint p;
    // Without a host the point keeps its default value.
    LightWidgetToScreen(widget, p);
    return p;
}

}  // namespace GUI
}  // namespace Quarn
