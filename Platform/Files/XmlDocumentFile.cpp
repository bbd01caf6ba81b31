#include "Platform/Files/XmlDocumentFile.h"

#include "Platform/Files/RegularFile.h"

namespace Platform {

const char kXmlMalformed[] = "not a well-formed document within the limits";

bool ReadXmlDocumentText(const char* path, size_t sizeLimit, const SXmlLimits& limits, std::string& text,
                         const char** reason)
{
    if (reason != nullptr)
        *reason = nullptr;
    std::string raw;
    if (!ReadRegularFile(path, raw, reason, sizeLimit))
        return false;

    // Line ends become "\n" as TinyXML's own file loading makes them.
    std::string read;
    read.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] == '\r')
        {
            read += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        }
        else
            read += raw[i];
    }
    if (OutlineXml(read.data(), read.size(), limits, false).PassesALimit())
    {
        if (reason != nullptr)
            *reason = kXmlMalformed;
        return false;
    }
    text.swap(read);
    return true;
}

}  // namespace Platform
