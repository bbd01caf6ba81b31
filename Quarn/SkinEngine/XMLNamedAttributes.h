#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include "Quarn/Containers/NamedAttributes.h"

namespace Quarn {
namespace SkinEngine {

// The attributes of one XML element as the reader reports them, names and values in UTF-8.
class CXMLNamedAttributes : public Containers::CNamedAttributes
{
public:
    // Inserts the pair; a name already present gets the new value.
    virtual void AddXMLAttribute(const XMLCh* name, const XMLCh* value);
};

}  // namespace SkinEngine
}  // namespace Quarn
