#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/SkinEngine/TemplateParser.h"

namespace QuarnTests {

// "NAME" followed by its attributes sorted by name, as "NAME a=1 b=2".
inline std::string DescribeElement(const char* name, const Quarn::Containers::IConstNamedAttributes& attributes)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::unique_ptr<Quarn::Containers::IConstValueIterator<const char*>> names(attributes.NewNameIterator());
    std::unique_ptr<Quarn::Containers::IConstValueIterator<const char*>> values(attributes.NewValueIterator());
    for (names->First(), values->First(); !names->IsEnd(); names->Next(), values->Next())
        pairs.emplace_back(names->GetValue(), values->GetValue());
    std::sort(pairs.begin(), pairs.end());
    std::string text(name);
    for (const auto& pair : pairs)
        text += " " + pair.first + "=" + pair.second;
    return text;
}

// Records what a replay or a parse dispatches: "+NAME a=1" for a start, "-NAME" for an end.
class CElementRecorder : public Quarn::SkinEngine::IParserElementHandler
{
public:
    bool StartElement(const char* name, Quarn::Containers::INamedAttributes& attributes) override
    {
        events.push_back("+" + DescribeElement(name, attributes));
        return true;
    }
    bool EndElement(const char* name) override
    {
        events.push_back(std::string("-") + name);
        return true;
    }
    std::vector<std::string> events;
};

}  // namespace QuarnTests
