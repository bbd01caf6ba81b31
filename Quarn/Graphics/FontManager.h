#pragma once

#include <list>
#include <memory>

#include "Quarn/Graphics/Font.h"
#include "Quarn/Graphics/SharedNativeRef.h"

namespace Quarn {
namespace Graphics {

// Native fonts shared by every font of the same identity (IsSameFont) in the process.
class CFontManager
{
public:
    CFontManager() {}
    // Forgets the descriptions; holders still in use stay with their users.
    virtual ~CFontManager();

    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    // The native font of the identity (made on first use; may be null), one more use of it.
    virtual CTFontRef Acquire(const IFontDescription& description);
    // One use less of the identity's entry; the entry goes with its last use.
    virtual void Release(const IFontDescription& description);

    // Uses of the identity's entry; 0 when there is none.
    int GetUseCount(const IFontDescription& description) const;

    static CFontManager& Instance();

private:
    struct CEntry
    {
        std::unique_ptr<CFontDescription> description;
        CSharedNativeRef* holder;
    };

    std::list<CEntry>::iterator Find(const IFontDescription& description);

    std::list<CEntry> entries;
};

// A font whose native font comes from a manager, shared with every font of the same identity.
class CSharedFont : public CFontDescription, public virtual IFont
{
public:
    CSharedFont(CFontManager& manager, const IFontDescription& description);
    explicit CSharedFont(CFontManager& manager);
    CSharedFont(const CSharedFont& other);
    ~CSharedFont() override;

    using CFontDescription::CopyFrom;
    virtual void CopyDescription(const CFontDescription& source) { CopyFrom(source); }
    IFont* Clone() const override;
    CTFontRef GetNativeFont() const override;
    CTFontRef GetNativeFont() override;

private:
    void SetDirty() { dirty = true; }

    CFontManager* manager;
    mutable CTFontRef native;  // borrowed from the manager
    mutable bool dirty;
    // What the native font was acquired for: a changed description gives that entry back.
    mutable std::unique_ptr<CFontDescription> acquired;
    Core::TCommand<CSharedFont> listener;
};

}  // namespace Graphics
}  // namespace Quarn
