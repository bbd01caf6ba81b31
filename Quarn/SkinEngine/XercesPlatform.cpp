#include "Quarn/SkinEngine/XercesPlatform.h"

#include <cerrno>
#include <mutex>

#include <unistd.h>

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

namespace Quarn {
namespace SkinEngine {

namespace {

class CDescriptorStream : public xercesc::BinInputStream
{
public:
    explicit CDescriptorStream(int descriptor) : descriptor(descriptor) {}
    XMLFilePos curPos() const override { return position; }
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override
    {
        for (;;)
        {
            const ssize_t count = read(descriptor, toFill, maxToRead);
            if (count < 0 && errno == EINTR)
                continue;
            // A read error ends the input: the reader reports what it then lacks.
            if (count <= 0)
                return 0;
            position += XMLFilePos(count);
            return XMLSize_t(count);
        }
    }
    const XMLCh* getContentType() const override { return nullptr; }

private:
    int descriptor;
    XMLFilePos position = 0;
};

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

CDescriptorInputSource::CDescriptorInputSource(int descriptor, const XMLCh* systemId)
    : InputSource(systemId), descriptor(descriptor)
{}

CDescriptorInputSource::~CDescriptorInputSource()
{
    if (descriptor >= 0)
        close(descriptor);
}

xercesc::BinInputStream* CDescriptorInputSource::makeStream() const
{
    return descriptor >= 0 ? new CDescriptorStream(descriptor) : nullptr;
}

}  // namespace SkinEngine
}  // namespace Quarn
