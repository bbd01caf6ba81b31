/*
 * Implements CFont, which keeps a font description and builds its native font from it only when
 * asked, and registers font files for the whole process. Each constructor hooks the listener to
 * the `changed` event, so any later change to the description marks the native font dirty.
 * GetNativeFont then releases the old native font and builds a new one on its next call.
 * SetNativeFont and DetachNativeFont hand native fonts in and out directly, and the accounted
 * LoadFontFile charges a file's bytes and faces through callbacks before the platform reads or
 * makes them.
 */
#include "Quarn/Graphics/Font.h"

#include <cstring>
#include <new>

#include "Quarn/Graphics/NativeGraphics.h"

namespace Quarn {
namespace Graphics {

CFont::CFont(CTFontRef nativeFont) : native(nullptr), dirty(false), listener(this, &CFont::SetDirty)
{
    changed.AddListener(listener);
    SetNativeFont(nativeFont);
}

CFont::CFont(const IFontDescription& description)
    : CFontDescription(description), native(nullptr), dirty(true), listener(this, &CFont::SetDirty)
{
    changed.AddListener(listener);
}

// The copy starts dirty with no native font, so it builds its own on first use instead of sharing
// the other font's reference.
CFont::CFont(const CFont& other)
    : IFontDescription(),
      IFont(),
      CFontDescription(other),
      native(nullptr),
      dirty(true),
      listener(this, &CFont::SetDirty)
{
    changed.AddListener(listener);
}

CFont::~CFont()
{
    changed.RemoveListener(&listener);
    CTFontRelease(native);
}

void CFont::CopyFrom(const IFont& source) { CFontDescription::CopyFrom(static_cast<const IFontDescription&>(source)); }

IFont* CFont::Clone() const { return new CFont(*this); }

CTFontRef CFont::GetNativeFont() const
{
    // `native` and `dirty` are mutable, so even a const caller can cache the rebuilt font.
    if (dirty)
    {
        CTFontRelease(native);
        native = CreateNativeFont(*this);
        dirty = false;
    }
    return native;
}

CTFontRef CFont::GetNativeFont() { return static_cast<const CFont*>(this)->GetNativeFont(); }

void CFont::SetNativeFont(CTFontRef nativeFont)
{
    CTFontRelease(native);
    native = nullptr;
    if (nativeFont != nullptr)
        FillFontDescription(nativeFont, *this);
    else
        ResetDescription();
    native = nativeFont;
    // `dirty` is cleared only after the description has been filled, so a change notice raised
    // while filling does not mark the adopted font stale.
    dirty = false;
}

CTFontRef CFont::DetachNativeFont()
{
    // A dirty font is rebuilt first, so the caller gets a native font that matches the current
    // description.
    CTFontRef detached = GetNativeFont();
    native = nullptr;
    return detached;
}

CTFontRef GetSystemUIFont()
{
    // Made once and kept for the image: a plug-in bundle that is unloaded lets it go.
    struct CHolder
    {
        CTFontRef font = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 0, nullptr);
        ~CHolder() { CTFontRelease(font); }
    };
    static const CHolder holder;
    // Each call retains, so every caller releases its own reference while the holder keeps the
    // first one.
    return CTFontRetain(holder.font);
}

namespace {

CFURLRef FontFileURL(const char* path)
{
    // A null or empty path gives no URL, so loading returns false and unloading does nothing.
    if (path == nullptr || *path == 0)
        return nullptr;
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const uint8_t*>(path),
                                                   CFIndex(std::strlen(path)), false);
}

}  // namespace

bool LoadFontFile(const char* path)
{
    CFURLRef url = FontFileURL(path);
    if (url == nullptr)
        return false;
    const bool loaded = CTFontManagerRegisterFontsForURL(url, kCTFontManagerScopeProcess, nullptr);
    CFRelease(url);
    return loaded;
}

EFontFileLoad LoadFontFile(const char* path, Core::CLoadAccount* account)
{
    if (path == nullptr || *path == 0)
        return eFontFileUnreadable;
    // The callbacks overwrite this with their reason, which is reported only when the platform
    // answers kCTFontFileRefused.
    EFontFileLoad refusal = eFontFileUnreadable;
    const CTFontFileRegistration registered = CTFontManagerRegisterFontFile(
        path,
        [&](size_t bytes) {
            // A file one byte past kMaxFontFileBytes is refused as too large before the account is
            // charged.
            if (bytes > kMaxFontFileBytes)
                refusal = eFontFileTooLarge;
            // Read whole, no further than this size: paid as font bytes kept, and as bytes the
            // load reads, before a byte is read.
            else if (account != nullptr && (!account->Take(Core::CLoadAccount::eFontBytes, bytes) ||
                                            !account->Take(Core::CLoadAccount::eBytesRead, bytes)))
                refusal = eFontFileOverAccount;
            else
                return true;
            return false;
        },
        [&](size_t faces) {
            if (faces > kMaxFontFileFaces)
                refusal = eFontFileTooManyFaces;
            else if (account != nullptr && !account->Take(Core::CLoadAccount::eFontFaces, faces))
                refusal = eFontFileOverAccount;
            else
                return true;
            return false;
        });
    if (registered == kCTFontFileRegistered)
        return eFontFileLoaded;
    if (registered == kCTFontFileOutOfMemory)
        throw std::bad_alloc();
    return registered == kCTFontFileRefused ? refusal : eFontFileUnreadable;
}

void UnloadFontFile(const char* path)
{
    CFURLRef url = FontFileURL(path);
    if (url == nullptr)
        return;
    CTFontManagerUnregisterFontsForURL(url, kCTFontManagerScopeProcess, nullptr);
    CFRelease(url);
}

}  // namespace Graphics
}  // namespace Quarn
