#pragma once

#include <string>

namespace TestSupport {

// Model bodies (what goes inside MODEL) written to get around the limits of one parse through
// collection items, for the tests and the benchmarks that read them as skins and model files.

// count COLLECTIONs of items items, each item of params persistent PARAMs.
inline std::string CollectionsOfPersistentParams(int count, int items, int params)
{
    std::string out;
    for (int i = 0; i < count; ++i)
    {
        out += "<COLLECTION id=\"c" + std::to_string(i) + "\" count=\"" + std::to_string(items) + "\">";
        for (int p = 0; p < params; ++p)
            out += "<PARAM id=\"$item_id$.p" + std::to_string(p) + "\" persistent=\"true\"/>";
        out += "</COLLECTION>";
    }
    return out;
}

// A COLLECTION of 256 items, each REPEATing 1990 persistent PARAMs (150 bytes).
inline std::string CollectionOfRepeatedParams()
{
    return "<COLLECTION id=\"c\" count=\"256\"><REPEAT count=\"1990\">"
           "<PARAM id=\"$item_id$.p$index$\" persistent=\"true\"/></REPEAT></COLLECTION>";
}

// A COLLECTION of 4096 items, each of 50 FORMULA_PARAMs of a valid formula of about 4 KB (sums of
// 64 ones in parentheses, added up, as long as the longest formula allowed).
inline std::string CollectionOfLongFormulas()
{
    std::string group = "(1";
    for (int i = 1; i < 64; ++i)
        group += "+1";
    group += ")+";
    std::string formula;
    while (formula.size() + group.size() + 1 <= 4096)
        formula += group;
    formula += "0";
    return "<COLLECTION id=\"c\" count=\"4096\"><REPEAT count=\"50\"><FORMULA_PARAM id=\"$item_id$.f$index$\" "
           "persistent=\"true\" formula=\"" +
           formula + "\"/></REPEAT></COLLECTION>";
}

}  // namespace TestSupport
