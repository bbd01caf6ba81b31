/*
 * Describes a font: each setter stores a value and fires the changed event only when the stored
 * value really differs, and IsSameFont decides whether two descriptions name the same font.
 * Constructors start from the defaults through ResetDescription, which never notifies. CopyFrom
 * uses IsSameFont to skip a source that names the same font, and otherwise overwrites every field
 * and notifies once.
 */
#include "Quarn/Graphics/FontDescription.h"

#include <cstring>

namespace Quarn {
namespace Graphics {

bool IsSameFont(const IFontDescription& a, const IFontDescription& b)
{
    // Face names are compared with strcmp, so they are case-sensitive: "Arial" and "arial" are
    // different fonts.
    return a.GetEscapement() == b.GetEscapement() && std::strcmp(a.GetFaceName(), b.GetFaceName()) == 0 &&
           a.GetHeight() == b.GetHeight() && a.GetWeight() == b.GetWeight() && a.IsItalic() == b.IsItalic();
}

CFontDescription::CFontDescription() { ResetDescription(); }

// The changed event is not in the list, so it is default-constructed and the other object's
// listeners are not carried over.
CFontDescription::CFontDescription(const CFontDescription& other)
    : IFontDescription(),
      faceName(other.faceName),
      width(other.width),
      height(other.height),
      quality(other.quality),
      weight(other.weight),
      italic(other.italic),
      underline(other.underline),
      extraFlag(other.extraFlag),
      escapement(other.escapement)
{}

CFontDescription::CFontDescription(const IFontDescription& source)
{
    // The reset gives every field a value before CopyFrom's IsSameFont reads them. A source with
    // an empty face, height 0, weight 400, no italic and escapement 0 returns early, so it keeps
    // the default width, quality, underline and extra flag.
    ResetDescription();
    CopyFrom(source);
}

void CFontDescription::ResetDescription()
{
    faceName = "";
    width = 0;
    height = 0;
    quality = eQualityAntiAlias;
    weight = 400;
    italic = false;
    underline = false;
    extraFlag = false;
    escapement = 0;
}

namespace {

// Returns whether the field changed, so each setter notifies only on a real change: SetHeight(12)
// called twice notifies once.
template <class T>
bool Store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

}  // namespace

void CFontDescription::SetFaceName(const char* name)
{
    // A null name is stored as an empty face, so on an empty face it is no change.
    if (name == nullptr)
        name = "";
    if (std::strcmp(faceName.GetCString(), name) == 0)
        return;
    faceName = name;
    Changed();
}

const char* CFontDescription::GetFaceName() const { return faceName.GetCString(); }

void CFontDescription::SetWidth(int value)
{
    if (Store(width, value))
        Changed();
}

int CFontDescription::GetWidth() const { return width; }

void CFontDescription::SetHeight(int value)
{
    if (Store(height, value))
        Changed();
}

int CFontDescription::GetHeight() const { return height; }

void CFontDescription::SetQuality(int value)
{
    if (Store(quality, value))
        Changed();
}

int CFontDescription::GetQuality() const { return quality; }

void CFontDescription::SetWeight(int value)
{
    if (Store(weight, value))
        Changed();
}

int CFontDescription::GetWeight() const { return weight; }

void CFontDescription::SetItalic(bool value)
{
    if (Store(italic, value))
        Changed();
}

bool CFontDescription::IsItalic() const { return italic; }

void CFontDescription::SetUnderline(bool value)
{
    if (Store(underline, value))
        Changed();
}

bool CFontDescription::IsUnderline() const { return underline; }

void CFontDescription::SetExtraFlag(bool value)
{
    if (Store(extraFlag, value))
        Changed();
}

bool CFontDescription::GetExtraFlag() const { return extraFlag; }

// Signed zeros count as equal: setting -0.0 over 0.0 returns early and notifies nothing.
void CFontDescription::SetEscapement(float degrees)
{
    // Ordered comparison: a NaN is never a change.
    if (!(degrees < escapement || degrees > escapement))
        return;
    escapement = degrees;
    Changed();
}

float CFontDescription::GetEscapement() const { return escapement; }

void CFontDescription::CopyFrom(const IFontDescription& source)
{
    // Identity ignores width, quality, underline and the extra flag, so a source differing only in
    // those leaves them as they are here.
    if (IsSameFont(*this, source))
        return;
    // Fields are written directly, not through the setters, so the whole copy fires Changed once
    // instead of once per field.
    escapement = source.GetEscapement();
    faceName = source.GetFaceName();
    height = source.GetHeight();
    italic = source.IsItalic();
    quality = source.GetQuality();
    extraFlag = source.GetExtraFlag();
    underline = source.IsUnderline();
    weight = source.GetWeight();
    width = source.GetWidth();
    Changed();
}

void CFontDescription::CopyFrom(const CFontDescription& source)
{
    // The cast selects the interface overload, which reads the source through its virtual getters.
    CopyFrom(static_cast<const IFontDescription&>(source));
}

}  // namespace Graphics
}  // namespace Quarn
