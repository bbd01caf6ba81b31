#include "Platform/CoreGraphics/CoreText.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <cairo-ft.h>
#include <fontconfig/fcfreetype.h>
#include <fontconfig/fontconfig.h>

#include "Platform/CoreGraphics/Objects.h"
#include "Platform/Files/RegularFile.h"

struct CTFont : CGObject
{
    ~CTFont() override
    {
        if (face != nullptr)
            cairo_font_face_destroy(face);
    }

    std::string requested;  // the family name asked for, used to make copies
    std::string family;     // the family of the face in use
    CGFloat size = 0;
    uint32_t traits = 0;
    cairo_font_face_t* face = nullptr;
};

struct CTLine : CGObject
{
    ~CTLine() override
    {
        if (scaled != nullptr)
            cairo_scaled_font_destroy(scaled);
        CGObjectRelease(font);
    }

    std::string text;
    CTFont* font = nullptr;
    CGFloat color[4] = {0, 0, 0, 1};
    bool underline = false;
    cairo_scaled_font_t* scaled = nullptr;
    cairo_font_extents_t fontExtents{};
    cairo_text_extents_t textExtents{};
};

namespace {

bool IsUTF8(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0)
    {
        int follow = 0;
        uint32_t code = 0;
        if (*p < 0x80)
            follow = 0, code = *p;
        else if ((*p & 0xE0) == 0xC0)
            follow = 1, code = *p & 0x1F;
        else if ((*p & 0xF0) == 0xE0)
            follow = 2, code = *p & 0x0F;
        else if ((*p & 0xF8) == 0xF0)
            follow = 3, code = *p & 0x07;
        else
            return false;
        ++p;
        for (int i = 0; i < follow; ++i, ++p)
        {
            if ((*p & 0xC0) != 0x80)
                return false;
            code = code << 6 | (*p & 0x3F);
        }
        static const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < smallest[follow] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

// Metrics are kept unhinted so that widths do not depend on the machine's hinting settings.
cairo_font_options_t* MakeOptions(bool antialias)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    return options;
}

// Font files registered by the process. Each is read once, through a checked descriptor, and its
// faces are made from the bytes kept here for the rest of the process; the patterns that offer
// them to matching carry the face itself, so neither fontconfig nor Cairo ever opens the file by
// name again (whatever is put behind that name later, a FIFO included). Equal contents are kept
// once, however often and under whatever names they are registered.
struct CRegisteredFonts
{
    std::mutex mutex;
    FT_Library library = nullptr;
    FcFontSet* patterns = nullptr;
    std::unordered_map<std::string, std::vector<FT_Face>> faces;  // by the file's bytes
};

CRegisteredFonts& RegisteredFonts()
{
    // Never destroyed: Cairo's font caches may hold the faces until the very end.
    static CRegisteredFonts* fonts = new CRegisteredFonts;
    return *fonts;
}

CTFontFileRegistration RegisterFontFile(const char* path, const std::function<bool(size_t)>& acceptBytes,
                                        const std::function<bool(size_t)>& acceptFaces)
{
    bool refused = false;
    std::string bytes;
    const bool read = Platform::ReadRegularFile(path, bytes, [&](size_t size) {
        refused = (acceptBytes && !acceptBytes(size)) || size > kCTFontFileMaximumBytes;
        return !refused;
    });
    if (!read)
        return refused ? kCTFontFileRefused : kCTFontFileUnreadable;
    CRegisteredFonts& fonts = RegisteredFonts();
    std::lock_guard<std::mutex> guard(fonts.mutex);
    if (fonts.faces.count(bytes) != 0)
        return kCTFontFileRegistered;
    if (fonts.library == nullptr && FT_Init_FreeType(&fonts.library) != 0)
        return kCTFontFileUnreadable;
    if (fonts.patterns == nullptr && (fonts.patterns = FcFontSetCreate()) == nullptr)
        return kCTFontFileUnreadable;
    const FT_Byte* data = reinterpret_cast<const FT_Byte*>(bytes.data());
    // A negative index only reads how many faces the file lists (a collection's header count).
    FT_Face probe = nullptr;
    if (FT_New_Memory_Face(fonts.library, data, FT_Long(bytes.size()), -1, &probe) != 0)
        return kCTFontFileUnreadable;
    const FT_Long count = probe->num_faces;
    FT_Done_Face(probe);
    if (count <= 0)
        return kCTFontFileUnreadable;
    if ((acceptFaces && !acceptFaces(size_t(count))) || size_t(count) > kCTFontFileMaximumFaces)
        return kCTFontFileRefused;
    // Room for every face first, so that a face made is always kept: memory running out leaves
    // no entry that would pass for this content registered.
    std::vector<FT_Face> made;
    made.reserve(size_t(count));
    // The bytes are the map's key: their place in memory stays put while the faces use them.
    auto entry = fonts.faces.emplace(std::move(bytes), std::move(made)).first;
    data = reinterpret_cast<const FT_Byte*>(entry->first.data());
    const FT_Long size = FT_Long(entry->first.size());
    for (FT_Long index = 0; index < count; ++index)
    {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(fonts.library, data, size, index, &face) != 0)
            continue;
        FcPattern* pattern = FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8*>(path), unsigned(index), nullptr);
        if (pattern == nullptr || !FcPatternAddFTFace(pattern, FC_FT_FACE, face) || !FcFontSetAdd(fonts.patterns, pattern))
        {
            if (pattern != nullptr)
                FcPatternDestroy(pattern);
            FT_Done_Face(face);
            continue;
        }
        entry->second.push_back(face);
    }
    if (entry->second.empty())
    {
        fonts.faces.erase(entry);
        return kCTFontFileUnreadable;
    }
    return kCTFontFileRegistered;
}

// The best face for pattern among the machine's fonts and the registered ones.
FcPattern* MatchFont(FcPattern* pattern, FcResult* result)
{
    CRegisteredFonts& fonts = RegisteredFonts();
    std::lock_guard<std::mutex> guard(fonts.mutex);
    if (fonts.patterns == nullptr || fonts.patterns->nfont == 0)
        return FcFontMatch(nullptr, pattern, result);
    FcConfig* config = FcConfigGetCurrent();
    FcFontSet* sets[3];
    int count = 0;
    for (FcSetName name : {FcSetSystem, FcSetApplication})
    {
        if (FcFontSet* set = FcConfigGetFonts(config, name))
            sets[count++] = set;
    }
    sets[count++] = fonts.patterns;
    return FcFontSetMatch(config, sets, count, pattern, result);
}

// strict: null unless the machine has a face of the family with the traits asked for.
// The largest size a font is made at. FreeType's sizes end near 65535 pixels; beyond them
// Cairo fails to make the scaled font (and leaks on that path), so every text measured 0.
const CGFloat kMaxFontSize = 16384;

CTFont* MakeFont(const std::string& family, CGFloat size, uint32_t traits, bool strict)
{
    if (!(size <= kMaxFontSize))
        size = kMaxFontSize;
    if (!FcInit())
        return nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, (traits & kCTFontBoldTrait) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (traits & kCTFontItalicTrait) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = MatchFont(pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return nullptr;
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    uint32_t found = (weight >= FC_WEIGHT_BOLD ? kCTFontBoldTrait : 0u) | (slant != FC_SLANT_ROMAN ? kCTFontItalicTrait : 0u);
    FcChar8* matchedFamily = nullptr;
    FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily);
    if ((strict && (found & traits) != traits) || matchedFamily == nullptr)
    {
        FcPatternDestroy(match);
        return nullptr;
    }
    CTFont* font = new CTFont;
    font->requested = family;
    font->family = reinterpret_cast<const char*>(matchedFamily);
    font->size = size;
    font->traits = found;
    font->face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    return font;
}

}  // namespace

bool CTFontManagerRegisterFontsForURL(CFURLRef fontURL, CTFontManagerScope, CFTypeRef* error)
{
    if (error != nullptr)
        *error = nullptr;
    uint8_t path[4096];
    if (fontURL == nullptr || !CFURLGetFileSystemRepresentation(fontURL, true, path, sizeof(path)) || !FcInit())
        return false;
    return CTFontManagerRegisterFontFile(reinterpret_cast<const char*>(path), nullptr, nullptr) ==
           kCTFontFileRegistered;
}

CTFontFileRegistration CTFontManagerRegisterFontFile(const char* path, const std::function<bool(size_t)>& acceptBytes,
                                                     const std::function<bool(size_t)>& acceptFaces)
{
    if (!FcInit())
        return kCTFontFileUnreadable;
    // Running out of memory while reading or making the faces says nothing of the file, which
    // registers when memory is back.
    try
    {
        return RegisterFontFile(path, acceptBytes, acceptFaces);
    }
    catch (const std::bad_alloc&)
    {
        return kCTFontFileOutOfMemory;
    }
}

bool CTFontManagerUnregisterFontsForURL(CFURLRef fontURL, CTFontManagerScope, CFTypeRef* error)
{
    if (error != nullptr)
        *error = nullptr;
    return fontURL != nullptr;
}

CTFontRef CTFontCreateWithName(const char* name, CGFloat size, const CGAffineTransform*)
{
    if (name == nullptr || !IsUTF8(name))
        return nullptr;
    return MakeFont(name, size > 0 ? size : 12, 0, false);
}

CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size, const CGAffineTransform*, uint32_t traits,
                                             uint32_t mask)
{
    if (font == nullptr)
        return nullptr;
    const uint32_t wanted = (font->traits & ~mask) | (traits & mask);
    return MakeFont(font->requested, size > 0 ? size : font->size, wanted, true);
}

CTFontRef CTFontCreateUIFontForLanguage(CTFontUIFontType, CGFloat size, const char*)
{
    return MakeFont("sans-serif", size > 0 ? size : 13, 0, false);
}

CTFontRef CTFontRetain(CTFontRef font)
{
    CGObjectRetain(font);
    return font;
}

void CTFontRelease(CTFontRef font) { CGObjectRelease(font); }
CGFloat CTFontGetSize(CTFontRef font) { return font != nullptr ? font->size : 0; }
uint32_t CTFontGetSymbolicTraits(CTFontRef font) { return font != nullptr ? font->traits : 0; }
const char* CTFontGetFamilyName(CTFontRef font) { return font != nullptr ? font->family.c_str() : nullptr; }

CTLineRef CTLineCreate(const char* text, CTFontRef font, const CGFloat colorRGBA[4], bool underline)
{
    if (text == nullptr || font == nullptr || !IsUTF8(text))
        return nullptr;
    // Freed should the text's copy run out of memory: the font is retained once it is held.
    std::unique_ptr<CTLine> made(new CTLine);
    made->text = text;
    CTLine* line = made.release();
    line->font = font;
    CGObjectRetain(font);
    if (colorRGBA != nullptr)
        std::memcpy(line->color, colorRGBA, sizeof(line->color));
    line->underline = underline;

    cairo_matrix_t fontMatrix, ctm;
    cairo_matrix_init_scale(&fontMatrix, font->size, font->size);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = MakeOptions(true);
    line->scaled = cairo_scaled_font_create(font->face, &fontMatrix, &ctm, options);
    cairo_font_options_destroy(options);
    cairo_scaled_font_extents(line->scaled, &line->fontExtents);
    cairo_scaled_font_text_extents(line->scaled, line->text.c_str(), &line->textExtents);
    return line;
}

void CTLineRelease(CTLineRef line) { CGObjectRelease(line); }

double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent, CGFloat* leading)
{
    if (ascent != nullptr)
        *ascent = line != nullptr ? line->fontExtents.ascent : 0;
    if (descent != nullptr)
        *descent = line != nullptr ? line->fontExtents.descent : 0;
    if (leading != nullptr)
        *leading = 0;
    return line != nullptr ? line->textExtents.x_advance : 0;
}

CGRect CTLineGetImageBounds(CTLineRef line, CGContextRef)
{
    if (line == nullptr)
        return CGRectMake(0, 0, 0, 0);
    const cairo_text_extents_t& e = line->textExtents;
    return CGRectMake(e.x_bearing, -(e.y_bearing + e.height), e.width, e.height);
}

void CTLineDraw(CTLineRef line, CGContextRef context)
{
    if (line == nullptr || context == nullptr)
        return;
    context->Begin();
    cairo_t* cr = context->cr;
    cairo_save(cr);
    const CGAffineTransform& t = context->state.textMatrix;
    cairo_matrix_t textMatrix;
    cairo_matrix_init(&textMatrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &textMatrix);
    // Glyphs are laid out with y up in text space; Cairo's glyphs have y down.
    cairo_scale(cr, 1, -1);
    cairo_set_font_face(cr, line->font->face);
    cairo_set_font_size(cr, line->font->size);
    cairo_font_options_t* options = MakeOptions(context->state.antialias);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_source_rgba(cr, line->color[0], line->color[1], line->color[2], line->color[3] * context->state.alpha);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, line->text.c_str());
    if (line->underline)
    {
        const double thickness = line->font->size / 14 > 1 ? line->font->size / 14 : 1;
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, line->fontExtents.descent * 0.4, line->textExtents.x_advance, thickness);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    context->End();
}
