/*
 * Derives the host's three widths of the product name: a long form with the channel suffix
 * abbreviated, then two short forms, all fitted by ShortenText.
 */
#include "QuarnExt/RTASPlugin/ProductNames.h"

#include "QuarnExt/RTASPlugin/ShortenText.h"

namespace QuarnExt {
namespace RTASPlugin {

using Quarn::Core::CCharString;

CCharString BuildShortName(const CCharString& name, int maxLength)
{
    CCharString copy(name);
    copy.Replace("Druvan's", "DV");
    copy.Replace("RTAS", "");
    return ShortenText(copy, maxLength);
}

CCharString BuildProductNames(const Quarn::DataModel::Objects::IConstProductInfo& product)
{
    // A null name becomes empty, so the three lines still come out.
    const CCharString name(product.GetName() != nullptr ? product.GetName() : "");
    CCharString longName(name);
    // The spaced forms first, so that " (Stereo)" does not become "  S".
    static const char* const suffixes[][2] = {{" (Stereo)", " S"}, {" (Mono)", " M"}, {" (Dual)", " Dual"},
                                              {"(Stereo)", " S"},  {"(Mono)", " M"},  {"(Dual)", " Dual"}};
    // For example, "Comp (Stereo)" becomes "Comp S" through the first pair, after which the
    // unspaced "(Stereo)" no longer matches.
    for (const auto& suffix : suffixes)
        longName.Replace(suffix[0], suffix[1]);
    CCharString result = ShortenText(longName, 31);
    result.Append("\n");
    // The short forms start from the unabbreviated name, so its channel suffix stays as it is.
    result.Append(BuildShortName(name, 16));
    result.Append("\n");
    result.Append(BuildShortName(name, 8));
    return result;
}

}  // namespace RTASPlugin
}  // namespace QuarnExt
