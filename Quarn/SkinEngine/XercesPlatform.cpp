#include "Quarn/SkinEngine/XercesPlatform.h"

#include <mutex>

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

namespace Quarn {
namespace SkinEngine {

namespace {
std::mutex& PlatformLock()
{
    static std::mutex lock;
    return lock;
}
int useCount = 0;
}  // namespace

bool CXercesPlatform::Acquire()
{
    std::lock_guard<std::mutex> guard(PlatformLock());
    if (useCount == 0)
    {
        try
        {
            // Xerces-C's own messages in English.
            xercesc::XMLPlatformUtils::Initialize("en_US");
        }
        catch (const xercesc::XMLException&)
        {
            return false;
        }
        catch (...)
        {
            return false;
        }
    }
    ++useCount;
    return true;
}

void CXercesPlatform::Release()
{
    std::lock_guard<std::mutex> guard(PlatformLock());
    if (useCount == 0)
        return;
    if (--useCount == 0)
        xercesc::XMLPlatformUtils::Terminate();
}

int CXercesPlatform::GetUseCount()
{
    std::lock_guard<std::mutex> guard(PlatformLock());
    return useCount;
}

void CXercesPlatform::Transcode(const XMLCh* text, Core::CCharString& out)
{
    out.Empty();
    if (text == nullptr || *text == 0)
        return;
    try
    {
        xercesc::TranscodeToStr utf8(text, "UTF-8");
        out.Assign(reinterpret_cast<const char*>(utf8.str()));
    }
    catch (...)
    {
        // An unpaired surrogate and the like: the text is dropped rather than the parse.
        out.Empty();
    }
}

}  // namespace SkinEngine
}  // namespace Quarn
