#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/DataModel/ProductInfo.h"

namespace QuarnExt {
namespace RTASPlugin {

// The product's name at the host's three widths, longest first, separated by line feeds: the
// channel suffix abbreviated and the whole fitted to 31 characters, then the maker's short form
// fitted to 16 and to 8.
Quarn::Core::CCharString BuildProductNames(const Quarn::DataModel::Objects::IConstProductInfo& product);
// The name with "Druvan's" as "DV" and without "RTAS", fitted to maxLength.
Quarn::Core::CCharString BuildShortName(const Quarn::Core::CCharString& name, int maxLength);

}  // namespace RTASPlugin
}  // namespace QuarnExt
