#pragma once

#include <cstddef>
#include <functional>

// Our stand-in for the platform's text layout, over FreeType and fontconfig through Cairo: fonts
// by family name and size in points (one point is one pixel of a bitmap context), bold and
// italic copies, the system user-interface font, one-line layout, its bounds and its drawing at
// the context's text position with the context's text matrix.

#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Platform/CoreGraphics/CoreGraphics.h"

typedef struct CTFont* CTFontRef;
typedef struct CTLine* CTLineRef;

enum : uint32_t
{
    kCTFontItalicTrait = 1u << 0,
    kCTFontBoldTrait = 1u << 1,
};

enum CTFontUIFontType
{
    kCTFontUIFontSystem = 2,
};

// Null for a null or non-UTF-8 name. A family the machine does not have gives the font that
// fontconfig substitutes.
CTFontRef CTFontCreateWithName(const char* name, CGFloat size, const CGAffineTransform* matrix);
// A copy of the font with the traits under the mask replaced; null when the machine has no face
// of the family with them.
CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size, const CGAffineTransform* matrix,
                                             uint32_t traits, uint32_t mask);
// The face of the user interface at its default size (13 points).
CTFontRef CTFontCreateUIFontForLanguage(CTFontUIFontType type, CGFloat size, const char* language);

// Font files registered for the process: their faces are found by name afterwards. Only files
// that hold at least one face are registered. Fontconfig cannot forget one file again, so
// unregistering keeps the faces available (harmless: nothing else shadows them).
enum CTFontManagerScope
{
    kCTFontManagerScopeProcess = 1
};
bool CTFontManagerRegisterFontsForURL(CFURLRef fontURL, CTFontManagerScope scope, CFTypeRef* error);

// The largest font file registered: several times the largest a skin ships (a full Latin,
// Greek and Cyrillic face such as DejaVu Sans is 740 KB). A larger file, or one with data
// appended, is refused from the size its descriptor gives, before it is read.
const size_t kCTFontFileMaximumBytes = size_t(8) << 20;
// The most faces one font file (a collection) may list; each face costs FreeType some hundred
// kilobytes once made. Real collections hold a few.
const size_t kCTFontFileMaximumFaces = 32;
enum CTFontFileRegistration
{
    kCTFontFileRegistered,
    kCTFontFileUnreadable,  // missing, not a regular file, or holding no face
    kCTFontFileRefused,     // refused by a weigher (bytes or faces)
    kCTFontFileOutOfMemory  // memory ran out while reading it or making its faces; nothing kept
};
// Registers the font file at path as CTFontManagerRegisterFontsForURL does, weighed before each
// step of the work: acceptBytes gets the file's size before it is read, acceptFaces the count of
// faces it lists before any is made (not called when the same content is registered already).
// Either refuses the whole file by returning false. A file past kCTFontFileMaximumBytes or
// listing more than kCTFontFileMaximumFaces is refused without asking.
CTFontFileRegistration CTFontManagerRegisterFontFile(const char* path, const std::function<bool(size_t)>& acceptBytes,
                                                     const std::function<bool(size_t)>& acceptFaces);
bool CTFontManagerUnregisterFontsForURL(CFURLRef fontURL, CTFontManagerScope scope, CFTypeRef* error);
CTFontRef CTFontRetain(CTFontRef font);
void CTFontRelease(CTFontRef font);
CGFloat CTFontGetSize(CTFontRef font);
uint32_t CTFontGetSymbolicTraits(CTFontRef font);
// The family name of the face in use, valid as long as the font.
const char* CTFontGetFamilyName(CTFontRef font);

// A line of UTF-8 text in one font and colour, optionally underlined; null for a null or
// non-UTF-8 text.
CTLineRef CTLineCreate(const char* text, CTFontRef font, const CGFloat colorRGBA[4], bool underline);
void CTLineRelease(CTLineRef line);
// Typographic width; ascent and descent (positive) when asked.
double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent, CGFloat* leading);
// Bounds of the inked pixels relative to the text position (y up).
CGRect CTLineGetImageBounds(CTLineRef line, CGContextRef context);
// Draws with the baseline's start at the context's text position.
void CTLineDraw(CTLineRef line, CGContextRef context);
