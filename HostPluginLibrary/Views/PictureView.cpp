/*
 * Shares detached 'PICT' resources between picture views through a process-wide manager that
 * counts uses for each picture. A view holds up to three pictures, for its normal, clicked and
 * disabled states; it acquires one for each state it sets and releases it when that state changes
 * or the view is destroyed. A picture is erased from the manager when its use count reaches zero.
 * The manager is created by the first picture view and deleted by a view whose destructor finds it
 * empty.
 */
#include "HostPluginLibrary/Views/PictureView.h"

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/BundleResourceScope.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

namespace {

CCachedPictureManager*& Manager()
{
    // Null until a view needs it, and null again once a destructor deletes it.
    static CCachedPictureManager* manager = nullptr;
    return manager;
}

void EnsureManager()
{
    if (!Manager())
    {
        Manager() = new CCachedPictureManager();
    }
}

}  // namespace

CCachedPicture::~CCachedPicture()
{
    if (picture)
    {
        DisposeHandle(picture);
    }
}

void CCachedPicture::Draw(const Rect* rect)
{
    if (picture)
    {
        DrawPicture(picture, rect);
    }
}

void CCachedPicture::Load(int16_t newID)
{
    if (picture)
    {
        DisposeHandle(picture);
        picture = nullptr;
    }
    // id becomes -1 first, so a failed load leaves an empty picture that Acquire never matches by
    // id.
    id = -1;
    CBundleResourceScope scope;
    Handle resource = GetResource(FourCharCode("PICT"), newID);
    if (resource)
    {
        DetachResource(resource);
        picture = resource;
        id = newID;
    }
}

CCachedPicture* CCachedPictureManager::Acquire(int16_t id)
{
    // Linear search by id; a match only counts one more use.
    for (const auto& picture : pictures)
    {
        if (picture->GetID() == id)
        {
            picture->AddUse();
            return picture.get();
        }
    }
    // A miss adds an unloaded picture with one use; the caller must load the id.
    pictures.push_back(std::make_unique<CCachedPicture>());
    pictures.back()->AddUse();
    return pictures.back().get();
}

void CCachedPictureManager::Release(CCachedPicture* picture)
{
    for (auto it = pictures.begin(); it != pictures.end(); ++it)
    {
        if (it->get() == picture)
        {
            // Erasing destroys the picture and disposes of its handle; a pointer not in the list
            // changes nothing.
            if (picture->ReleaseUse() == 0)
            {
                pictures.erase(it);
            }
            return;
        }
    }
}

CCachedPictureManager* CCachedPictureManager::Get()
{
    return Manager();
}

CPictureView::CPictureView()
{
    EnsureManager();
}

CPictureView::~CPictureView()
{
    for (CCachedPicture*& picture : pictures)
    {
        if (picture && Manager())
        {
            Manager()->Release(picture);
        }
        picture = nullptr;
    }
    // The manager is deleted once it holds no pictures; the next constructor or ReadDescription
    // makes a new one.
    if (Manager() && Manager()->GetCount() == 0)
    {
        delete Manager();
        Manager() = nullptr;
    }
}

void CPictureView::SetPicture(int16_t state, int16_t id)
{
    // States: 0 normal, 1 clicked, 2 disabled.
    ThrowIfFalse(state >= 0 && state < 3);
    CCachedPicture*& slot = pictures[state];
    // A state that shows another picture gives it back first: loading the new id into the shared
    // picture would change what other views show.
    if (slot && (id == -1 || slot->GetID() != id))
    {
        Manager()->Release(slot);
        slot = nullptr;
    }
    if (id != -1 && !slot)
    {
        ThrowIfNull(Manager());
        CCachedPicture* picture = Manager()->Acquire(id);
        ThrowIfNull(picture);
        slot = picture;
        // A picture found by id is already loaded; only a newly added one needs Load.
        if (picture->GetID() != id)
        {
            picture->Load(id);
        }
    }
    // Invalidates even when nothing changed.
    Invalidate();
}

int16_t CPictureView::GetPictureID(int16_t state) const
{
    return state >= 0 && state < 3 && pictures[state] ? pictures[state]->GetID() : -1;
}

CCachedPicture* CPictureView::GetCurrentPicture() const
{
    // Disabled wins over clicked; a state without its own picture falls back to the normal one,
    // which may be null.
    if (!IsEnabled() && pictures[2])
    {
        return pictures[2];
    }
    if (IsHighlighted() && pictures[1])
    {
        return pictures[1];
    }
    return pictures[0];
}

void CPictureView::DrawContents(const Rect*)
{
    if (CCachedPicture* picture = GetCurrentPicture())
    {
        Rect bounds = GetRect();
        picture->Draw(&bounds);
    }
}

void CPictureView::SetEnabled(bool on)
{
    // Redraws only on an actual change.
    if (on != IsEnabled())
    {
        CCustomView::SetEnabled(on);
        Update(nullptr);
    }
}

void CPictureView::ReadDescription(CDescriptionReader& reader)
{
    CCustomView::ReadDescription(reader);
    // The manager may have been deleted since construction, so it is created again if needed.
    EnsureManager();
    const SParseNode* node = reader.NextGroup();
    ThrowIfNull(node);
    while (node)
    {
        // Each pair is a state keyword followed by its value; an unknown keyword throws.
        int16_t state = IsKeyword(node, kKeyNormal) ? 0 : IsKeyword(node, kKeyClicked) ? 1 : IsKeyword(node, kKeyDisabled) ? 2 : -1;
        ThrowIfFalse(state >= 0);
        const SParseNode* value = node->next;
        ThrowIfFalse(value && (value->type == kNodeInteger || value->type == kNodeString));
        if (value->type == kNodeInteger)
        {
            SetPicture(state, static_cast<int16_t>(value->value));
        }
        node = value->next;
    }
}
