/*
 * Converts an XML attribute's Xerces-C name and value to UTF-8 and stores the pair in the
 * inherited attribute container.
 */
#include "Quarn/SkinEngine/XMLNamedAttributes.h"

#include "Quarn/SkinEngine/XercesPlatform.h"

namespace Quarn {
namespace SkinEngine {

void CXMLNamedAttributes::AddXMLAttribute(const XMLCh* name, const XMLCh* value)
{
    Core::CCharString nameText;
    Core::CCharString valueText;
    // Transcode gives an empty text for a null, empty or unconvertible input, so the attribute is
    // still set.
    CXercesPlatform::Transcode(name, nameText);
    CXercesPlatform::Transcode(value, valueText);
    SetValue(nameText.GetCString(), valueText.GetCString());
}

}  // namespace SkinEngine
}  // namespace Quarn
