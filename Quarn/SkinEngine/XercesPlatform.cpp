#include "Quarn/SkinEngine/XercesPlatform.h"

#include <cerrno>
#include <mutex>
#include <utility>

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
    CDescriptorStream(int descriptor, size_t maxBytes, CDescriptorInputSource::CCharge charge)
        : descriptor(descriptor), left(maxBytes), charge(std::move(charge))
    {}
    XMLFilePos curPos() const override { return position; }
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override
    {
        const size_t wanted = maxToRead < left ? maxToRead : left;
        if (wanted == 0)
            return 0;
        for (;;)
        {
            const ssize_t count = read(descriptor, toFill, wanted);
            if (count < 0 && errno == EINTR)
                continue;
            // A read error ends the input: the reader reports what it then lacks.
            if (count <= 0)
                return 0;
            if (charge)
                charge(size_t(count));
            position += XMLFilePos(count);
            left -= size_t(count);
            return XMLSize_t(count);
        }
    }
    const XMLCh* getContentType() const override { return nullptr; }

private:
    int descriptor;
    size_t left;
    CDescriptorInputSource::CCharge charge;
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

CDescriptorInputSource::CDescriptorInputSource(int descriptor, const XMLCh* systemId, size_t maxBytes,
                                               CCharge charge)
    : InputSource(systemId), descriptor(descriptor), maxBytes(maxBytes), charge(std::move(charge))
{}

CDescriptorInputSource::~CDescriptorInputSource()
{
    if (descriptor >= 0)
        close(descriptor);
}

xercesc::BinInputStream* CDescriptorInputSource::makeStream() const
{
    return descriptor >= 0 ? new CDescriptorStream(descriptor, maxBytes, charge) : nullptr;
}

}  // namespace SkinEngine
}  // namespace Quarn
