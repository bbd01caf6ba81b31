#pragma once

#include "Platform/CoreGraphics/CoreText.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/LoadAccount.h"
#include "Quarn/Graphics/FontDescription.h"

namespace Quarn {
namespace Graphics {

// A font description with the native font built from it.
class IFont : public virtual IFontDescription
{
public:
    // A new font of the same class with a copy of the description and no native font yet.
    virtual IFont* Clone() const = 0;
    // Owned by the font; valid until the font changes or dies.
    virtual CTFontRef GetNativeFont() const = 0;
    virtual CTFontRef GetNativeFont() = 0;
};

// A font that owns its native font and rebuilds it lazily after its description changed.
class CFont : public CFontDescription, public virtual IFont
{
public:
    // Takes the native font over and describes itself from it.
    explicit CFont(CTFontRef native);
    explicit CFont(const IFontDescription& description);
    CFont(const CFont& other);
    ~CFont() override;

    using CFontDescription::CopyFrom;
    virtual void CopyFrom(const IFont& source);
    IFont* Clone() const override;
    CTFontRef GetNativeFont() const override;
    CTFontRef GetNativeFont() override;
    virtual void SetNativeFont(CTFontRef native);
    // Hands the native font of the current description to the caller; the font keeps none.
    virtual CTFontRef DetachNativeFont();

    // The default user-interface font (never null; lives for the process).
    static IFont* GetDefaultFont();
    static IFontDescription* GetDefaultFontDescription();

private:
    void SetDirty() { dirty = true; }

    mutable CTFontRef native;
    mutable bool dirty;
    Core::TCommand<CFont> listener;
};

// The platform's user-interface font, made once; each call hands out one more reference.
CTFontRef GetSystemUIFont();
// Registers the faces of a font file for the process; false when the file holds none.
bool LoadFontFile(const char* path);
// The largest font file and the most faces one file may list (see the platform's reasons).
const size_t kMaxFontFileBytes = kCTFontFileMaximumBytes;
const size_t kMaxFontFileFaces = kCTFontFileMaximumFaces;
enum EFontFileLoad
{
    eFontFileLoaded,
    eFontFileUnreadable,    // missing, not a regular file, or holding no face
    eFontFileTooLarge,      // past kMaxFontFileBytes
    eFontFileTooManyFaces,  // listing more than kMaxFontFileFaces
    eFontFileOverAccount    // the account had not enough bytes or faces left (it is spent)
};
// As LoadFontFile, with the file's bytes taken from the account (as font bytes and as bytes read)
// before they are read and its faces before they are made (a content registered already makes
// none); no account: no charge. Memory running out throws std::bad_alloc, with nothing registered.
EFontFileLoad LoadFontFile(const char* path, Core::CLoadAccount* account);
void UnloadFontFile(const char* path);

}  // namespace Graphics
}  // namespace Quarn
