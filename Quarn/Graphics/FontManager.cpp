#include "Quarn/Graphics/FontManager.h"

#include "Quarn/Graphics/NativeGraphics.h"

namespace Quarn {
namespace Graphics {

CFontManager::~CFontManager() {}

std::list<CFontManager::CEntry>::iterator CFontManager::Find(const IFontDescription& description)
{
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (IsSameFont(*it->description, description))
            return it;
    return entries.end();
}

CTFontRef CFontManager::Acquire(const IFontDescription& description)
{
    auto found = Find(description);
    if (found != entries.end())
    {
        AddSharedRef(*found->holder);
        return static_cast<CTFontRef>(found->holder->native);
    }
    // The entry is made whole before the font is taken from its maker and listed, so that memory
    // running out on the way leaves neither the font nor a record of it behind.
    std::list<CEntry> made;
    made.push_back(CEntry{std::unique_ptr<CFontDescription>(new CFontDescription(description)), nullptr});
    std::unique_ptr<CSharedNativeRef> holder(new CSharedNativeRef(nullptr));
    CFont font(description);
    CTFontRef native = font.DetachNativeFont();
    holder->native = native;
    made.front().holder = holder.release();
    entries.splice(entries.end(), made);
    return native;
}

void CFontManager::Release(const IFontDescription& description)
{
    auto found = Find(description);
    if (found == entries.end())
        return;
    CSharedNativeRef* holder = found->holder;
    if (holder->useCount == 1)
        entries.erase(found);
    ReleaseSharedRef(holder);
}

int CFontManager::GetUseCount(const IFontDescription& description) const
{
    auto found = const_cast<CFontManager*>(this)->Find(description);
    return found != entries.end() ? found->holder->useCount.load() : 0;
}

CFontManager& CFontManager::Instance()
{
    static CFontManager manager;
    return manager;
}

CSharedFont::CSharedFont(CFontManager& manager, const IFontDescription& description)
    : CFontDescription(description), manager(&manager), native(nullptr), dirty(true), listener(this, &CSharedFont::SetDirty)
{
    changed.AddListener(listener);
}

CSharedFont::CSharedFont(CFontManager& manager)
    : manager(&manager), native(nullptr), dirty(true), listener(this, &CSharedFont::SetDirty)
{
    changed.AddListener(listener);
}

CSharedFont::CSharedFont(const CSharedFont& other)
    : IFontDescription(),
      IFont(),
      CFontDescription(other),
      manager(other.manager),
      native(nullptr),
      dirty(true),
      listener(this, &CSharedFont::SetDirty)
{
    changed.AddListener(listener);
}

CSharedFont::~CSharedFont()
{
    changed.RemoveListener(&listener);
    if (acquired)
        manager->Release(*acquired);
}

IFont* CSharedFont::Clone() const { return new CSharedFont(*this); }

CTFontRef CSharedFont::GetNativeFont() const
{
    if (dirty)
    {
        // The record of what is acquired is made first, so that memory running out leaves no
        // use of a font counted that nothing would give back. The entry acquired before, which
        // is not this description's when it changed since, goes after the new one is taken.
        std::unique_ptr<CFontDescription> taken(new CFontDescription(*this));
        CTFontRef fresh = manager->Acquire(*this);
        if (acquired)
            manager->Release(*acquired);
        acquired = std::move(taken);
        native = fresh;
        dirty = false;
    }
    return native;
}

CTFontRef CSharedFont::GetNativeFont() { return static_cast<const CSharedFont*>(this)->GetNativeFont(); }

namespace {

CFontDescription MakeDefaultDescription()
{
    CFontDescription description;
    CTFontRef system = GetSystemUIFont();
    FillFontDescription(system, description);
    CTFontRelease(system);
    return description;
}

CSharedFont& DefaultFont()
{
    static CSharedFont font(CFontManager::Instance(), MakeDefaultDescription());
    static CTFontRef acquiredOnce = font.GetNativeFont();
    (void)acquiredOnce;
    return font;
}

}  // namespace

IFont* CFont::GetDefaultFont() { return &DefaultFont(); }

IFontDescription* CFont::GetDefaultFontDescription() { return &DefaultFont(); }

}  // namespace Graphics
}  // namespace Quarn
