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

    // Line ends become "\n" as TinyXML's own file loading makes them, in place: a file near its
    // limit is held once.
    size_t kept = 0;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] == '\r')
        {
            raw[kept++] = '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        }
        else
            raw[kept++] = raw[i];
    }
    raw.resize(kept);
    if (OutlineXml(raw.data(), raw.size(), limits, false).PassesALimit())
    {
        if (reason != nullptr)
            *reason = kXmlMalformed;
        return false;
    }
    text.swap(raw);
    return true;
}

}  // namespace Platform
