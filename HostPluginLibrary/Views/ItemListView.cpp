/*
 * Builds a tree of views from a 'DITL' resource and lets the list be scrolled by scroll controls
 * found among its ancestors. OpenRoot detaches the list resource, ParseDialogItems turns its bytes
 * into items pointing into that copy, and MakeItemView makes one view per item, trying a
 * description-built view first for some kinds. Each view is added and opened, then moved by the
 * list's top-left. A process-wide counter limits how deeply list builds nest. CDialogView takes
 * its size and item list id from a 'DLOG' resource and loads its background pattern when a port is
 * first bound.
 */
#include "HostPluginLibrary/Views/ItemListView.h"

#include <memory>

#include "HostPluginLibrary/ControlEditors/ControlView.h"
#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/BundleResourceScope.h"
#include "HostPluginLibrary/Views/IconView.h"
#include "HostPluginLibrary/Views/MacControlView.h"
#include "HostPluginLibrary/Views/PictureView.h"
#include "HostPluginLibrary/Views/StaticTextView.h"

namespace {

int16_t Word(const uint8_t* data)
{
    // Reads a big-endian 16-bit value; for example, bytes 0x01 0x02 give 0x0102 = 258.
    return static_cast<int16_t>(data[0] << 8 | data[1]);
}

// Item lists being built right now, on the user-interface thread.
int buildingItemLists = 0;

class CBuildDepth
{
public:
    CBuildDepth()
    {
        // Refuses a ninth nested build; the destructor undoes the count even when building throws,
        // so the depth never leaks.
        ThrowIfFalse(buildingItemLists < CItemListView::kMaxItemListNesting);
        ++buildingItemLists;
    }
    ~CBuildDepth() { --buildingItemLists; }
    CBuildDepth(const CBuildDepth&) = delete;
    CBuildDepth& operator=(const CBuildDepth&) = delete;
};

// A detached resource handle, disposed of however the scope is left.
struct SHandleOwner
{
    Handle handle;
    // Owns the handle for the rest of the scope, so any throw after the resource is read still
    // disposes of it.
    ~SHandleOwner()
    {
        if (handle)
        {
            DisposeHandle(handle);
        }
    }
};

Handle DetachedResource(const char (&type)[5], int16_t id)
{
    // The read happens with the bundle's file current; the detached handle outlives the scope that
    // restores the previous file.
    CBundleResourceScope scope;
    Handle resource = GetResource(FourCharCode(type), id);
    if (resource)
    {
        DetachResource(resource);
    }
    return resource;
}

}  // namespace

bool ParseDialogItems(const uint8_t* data, size_t size, std::vector<SDialogItem>& items)
{
    items.clear();
    // Cleared first, so results never mix with those of an earlier call.
    if (!data || size < 2)
    {
        return false;
    }
    // The first word holds the count minus one and is widened through uint16_t, so 0xFFFF wraps to
    // 0 items; for example, 0x0002 gives 3.
    size_t count = static_cast<uint16_t>(Word(data) + 1);  // the count minus one; 0xFFFF: none
    if (count > kMaxDialogItems)
    {
        return false;
    }
    size_t offset = 2;
    for (size_t i = 0; i < count; ++i)
    {
        // offset never passes size, so size - offset cannot wrap; each item needs its 14-byte
        // header.
        if (size - offset < 14)
        {
            return false;
        }
        const uint8_t* item = data + offset;
        SDialogItem parsed;
        // Bytes 0 to 3 are skipped; the rectangle follows as top, left, bottom and right, then the
        // type byte and the data-length byte.
        parsed.rect = Rect{Word(item + 4), Word(item + 6), Word(item + 8), Word(item + 10)};
        parsed.type = item[12];
        parsed.dataLength = item[13];
        // data points into the caller's buffer, which must outlive items.
        parsed.data = item + 14;
        offset += 14;
        if (size - offset < parsed.dataLength)
        {
            return false;
        }
        offset += parsed.dataLength;
        // Odd lengths are padded to an even offset, so 5 bytes of text advance the offset by 6.
        if (parsed.dataLength % 2)
        {
            // The pad byte may be missing after the last item.
            offset = offset + 1 <= size ? offset + 1 : offset;
        }
        items.push_back(parsed);
    }
    return true;
}

CCustomView* CreateViewFromItem(const SDialogItem* item, bool* ok)
{
    // A null ok is written to a local, so callers may pass null.
    bool dummy = false;
    bool& result = ok ? *ok : dummy;
    result = false;
    if (!item)
    {
        return nullptr;
    }
    // The unique_ptr deletes a half-configured view if any later step throws.
    std::unique_ptr<CCustomView> view;
    try
    {
        CViewDescription description;
        if (!description.Parse(item->data, item->dataLength))
        {
            return nullptr;
        }
        view.reset(description.GetCreationProc()());
        ThrowIfNull(view.get());
        // Bit 0x80 of the type marks a disabled item.
        view->SetEnabled((item->type & 0x80) == 0);
        view->SetBounds(&item->rect);
        view->SetDialogItem(item);
        CDescriptionReader reader(description.GetFirstGroup());
        // Reads the class's own arguments; a bad argument throws.
        view->ReadDescription(reader);
    }
    catch (...)
    {
        // Any exception, from parsing, creation or reading, becomes a null result with ok still
        // false.
        return nullptr;
    }
    result = true;
    return view.release();
}

CPlugInView* CItemListView::MakeItemView(const SDialogItem& item)
{
    bool described = false;
    auto resourceID = [&item]() {
        // A resource id needs two data bytes; shorter data throws.
        ThrowIfFalse(item.dataLength >= 2);
        return Word(item.data);
    };
    // Bits 0x7C select the kind, separate from bit 0x80 and the low two bits; for example, type
    // 0x85 is kind 4 with variant 1, a check box.
    uint8_t kind = item.type & 0x7C;
    if (kind == 0)
    {
        return new CPlugInView();
    }
    // Controls and both text kinds first try a description; if that fails, the plain item is built
    // below.
    if (kind == 4 || kind == 8 || kind == 16)
    {
        if (CCustomView* view = CreateViewFromItem(&item, &described))
        {
            return view;
        }
    }
    // The item data serves as the title or static text.
    std::string text(reinterpret_cast<const char*>(item.data), item.dataLength);
    switch (kind)
    {
    case 4:
    {
        std::unique_ptr<CMacControlView> control;
        // The low two bits pick the control; 3 is a resource control whose id is the data's first
        // word, and it gets no title.
        switch (item.type & 3)
        {
        case 0: control.reset(new CButtonView()); break;
        case 1: control.reset(new CCheckBoxView()); break;
        case 2: control.reset(new CRadioButtonView()); break;
        default:
        {
            auto* resource = new CResControlView();
            control.reset(resource);
            resource->SetResID(resourceID());
            return control.release();
        }
        }
        control->SetTitle(text);
        return control.release();
    }
    case 8:
    case 16:
    {
        auto* view = new CStaticTextView();
        view->SetText(text.c_str());
        return view;
    }
    case 32:
    {
        int16_t id = resourceID();
        auto* view = new CIconView();
        view->SetIcon(id);
        return view;
    }
    case 64:
    {
        int16_t id = resourceID();
        std::unique_ptr<CPictureView> view(new CPictureView());
        view->SetPicture(0, id);
        return view.release();
    }
    default:
        // Any other kind throws.
        throw CDAEError(kHostConditionFailed);
    }
}

void CItemListView::OpenRoot()
{
    // Counts this build for the whole function, including item lists opened by its subviews.
    CBuildDepth depth;
    // Throws when no item list id was set (-1).
    ThrowIfNull(itemListID == -1 ? nullptr : this);
    SHandleOwner list{DetachedResource("DITL", itemListID)};
    ThrowIfNull(list.handle);
    std::vector<SDialogItem> items;
    // The items point into the detached handle, which lives until OpenRoot returns.
    ThrowIfFalse(ParseDialogItems(reinterpret_cast<const uint8_t*>(*list.handle),
                                  static_cast<size_t>(GetHandleSize(list.handle)), items));
    for (const SDialogItem& item : items)
    {
        // The unique_ptr keeps the new view from leaking if its setup throws.
        std::unique_ptr<CPlugInView> view(MakeItemView(item));
        view->SetEnabled((item.type & 0x80) == 0);
        view->SetBounds(&item.rect);
        CPlugInView* added = view.release();
        AddSubview(added, true);
        // Each subview opens as soon as it is added, so its own item lists build inside this
        // list's depth count.
        added->Open();
    }
    Rect bounds = GetRect();
    // Item rectangles are relative to the list, so each subview moves by the list's top-left; an
    // item at (top 10, left 20) in a list at (100, 50) ends at (110, 70).
    for (CPlugInView* sub = GetFirstSubview(); sub; sub = sub->GetNextSibling())
    {
        sub->MoveBy(bounds.left, bounds.top);
    }
    CCustomView::OpenRoot();
}

void CItemListView::Attach()
{
    // Axis 0 uses scrollIDs[0] and binds as 1; axis 1 uses scrollIDs[1] and binds as 2.
    for (int axis = 0; axis < 2; ++axis)
    {
        CPlugInView* found = nullptr;
        // Searches upward from the parent and stops at the nearest ancestor that finds the id; a
        // found view that is not a CScrollControlView is ignored.
        for (CPlugInView* view = GetParent(); view && !found; view = view->GetParent())
        {
            found = view->FindView(scrollIDs[axis]);
        }
        if (auto* scroll = dynamic_cast<CScrollControlView*>(found))
        {
            scroll->Bind(this, static_cast<int16_t>(axis + 1));
            scrollViews[axis] = scroll;
        }
    }
    CCustomView::Attach();
}

void CItemListView::Detach()
{
    for (int axis = 0; axis < 2; ++axis)
    {
        if (CScrollControlView* scroll = scrollViews[axis])
        {
            // Unbinds with null before dropping the pointer.
            scroll->Bind(nullptr, static_cast<int16_t>(axis + 1));
        }
        scrollViews[axis] = nullptr;
    }
    CCustomView::Detach();
}

void CItemListView::Draw(const Rect* area)
{
    if (!GetPort())
    {
        CCustomView::Draw(area);
        return;
    }
    // With a port bound, a CViewFocus for the area lives across the base draw.
    CViewFocus focus(*this, area);
    CCustomView::Draw(area);
}

void CItemListView::GetContentBounds(Rect* out) const
{
    if (!out)
    {
        return;
    }
    *out = Rect{0, 0, 0, 0};
    for (CPlugInView* sub = GetFirstSubview(); sub; sub = sub->GetNextSibling())
    {
        Rect bounds = sub->GetRect();
        UnionRect(out, &bounds, out);
    }
}

void CItemListView::Scroll(int16_t dh, int16_t dv)
{
    if (!GetPort())
    {
        // Without a port only the subviews move and nothing is drawn.
        for (CPlugInView* sub = GetFirstSubview(); sub; sub = sub->GetNextSibling())
        {
            sub->Offset(dh, dv);
        }
        return;
    }
    Rect visible;
    GetVisibleRect(&visible);
    CViewFocus focus(*this, nullptr);
    // ScrollRect fills this region with the area the scroll exposes.
    RgnHandle uncovered = NewRgn();
    {
        // The background scope covers only the ScrollRect call and ends before the subviews move.
        CBackgroundScope background(*this);
        ScrollRect(&visible, dh, dv, uncovered);
    }
    for (CPlugInView* sub = GetFirstSubview(); sub; sub = sub->GetNextSibling())
    {
        sub->Offset(dh, dv);
    }
    // NewRgn may return null; then nothing is updated.
    if (uncovered)
    {
        Rect area;
        GetRegionBounds(uncovered, &area);
        DisposeRgn(uncovered);
        // Only the bounds of the exposed region are redrawn, once the subviews are in their new
        // places.
        Update(&area);
    }
}

void CItemListView::ReadDescription(CDescriptionReader& reader)
{
    CCustomView::ReadDescription(reader);
    // The second group holds the item list id, then optionally exactly two four-char scroll ids.
    const SParseNode* node = Expect(reader.NextGroup(), kNodeInteger);
    itemListID = static_cast<int16_t>(node->value);
    node = node->next;
    if (node)
    {
        scrollIDs[0] = static_cast<uint32_t>(Expect(node, kNodeFourChar)->value);
        scrollIDs[1] = static_cast<uint32_t>(Expect(node->next, kNodeFourChar)->value);
        // A third scroll id throws.
        ThrowIfFalse(node->next->next == nullptr);
    }
}

CDialogView::~CDialogView()
{
    if (backPattern)
    {
        DisposePixPat(backPattern);
    }
}

void CDialogView::OpenRoot()
{
    SHandleOwner dialog{DetachedResource("DLOG", dialogResID)};
    ThrowIfNull(dialog.handle);
    // The rectangle (8 bytes), then procID, visible, close box, reference constant, item list id.
    ThrowIfFalse(GetHandleSize(dialog.handle) >= 20);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(*dialog.handle);
    Rect frame = {Word(data), Word(data + 2), Word(data + 4), Word(data + 6)};
    // The bounds keep the frame's size at origin (0, 0); for example, frame (40, 40, 240, 340)
    // gives (0, 0, 200, 300).
    Rect bounds = {0, 0, static_cast<int16_t>(frame.bottom - frame.top), static_cast<int16_t>(frame.right - frame.left)};
    SetBounds(&bounds);
    // The dialog root itself is disabled; its items take their state from their own type bits.
    SetEnabled(false);
    SetItemListID(Word(data + 18));
    CItemListView::OpenRoot();
}

void CDialogView::SetPort(GrafPtr newPort)
{
    if (newPort && !patternLoaded)
    {
        // Set before loading, so a failed load is not retried on later ports.
        patternLoaded = true;
        GrafPtr saved = nullptr;
        ::GetPort(&saved);
        ::SetPort(newPort);
        {
            // The pattern loads with the new port and the bundle's file current; the previous port
            // is restored afterwards.
            CBundleResourceScope scope;
            backPattern = LoadPixPat(patternResID);
        }
        ::SetPort(saved);
    }
    // The base SetPort runs for every port, null included.
    CItemListView::SetPort(newPort);
}
