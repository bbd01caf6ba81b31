#include "Quarn/SkinEngine/XercesPlatform.h"

#include <mutex>
#include <new>
#include <utility>

#include <unistd.h>

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include "Platform/Files/RegularFile.h"

namespace Quarn {
namespace SkinEngine {

namespace {

class CDescriptorStream : public xercesc::BinInputStream
{
public:
    CDescriptorStream(int descriptor, size_t maxBytes, const CDescriptorInputSource::CCharge& charge)
        : reader(descriptor, maxBytes, charge ? Platform::CCountedReader::CCharge([charge](size_t bytes) {
                                                    charge(bytes);
                                                    return true;
                                                })
                                              : Platform::CCountedReader::CCharge())
    {}
    XMLFilePos curPos() const override { return position; }
    // A read error ends the input: the reader reports what it then lacks.
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override
    {
        const size_t count = reader.Read(toFill, size_t(maxToRead));
        position += XMLFilePos(count);
        return XMLSize_t(count);
    }
    const XMLCh* getContentType() const override { return nullptr; }

private:
    Platform::CCountedReader reader;
    XMLFilePos position = 0;
};

// Xerces-C ends the process when its own start fails (memory running out among the causes)
// unless its panic handler leaves by an exception.
struct CXercesPanic
{
};

class CThrowingPanicHandler : public xercesc::PanicHandler
{
public:
    void panic(const PanicReasons) override { throw CXercesPanic(); }
};

std::mutex& PlatformLock()
{
    static std::mutex lock;
    return lock;
}
int useCount = 0;
bool failedStart = false;
}  // namespace

bool CXercesPlatform::Acquire()
{
    std::lock_guard<std::mutex> guard(PlatformLock());
    if (failedStart)
        return false;
    if (useCount == 0)
    {
        // Kept for as long as Xerces-C runs: it holds the handler until it terminates.
        static CThrowingPanicHandler panicHandler;
        try
        {
            // Xerces-C's own messages in English.
            xercesc::XMLPlatformUtils::Initialize("en_US", nullptr, &panicHandler);
        }
        catch (...)
        {
            // A start that failed half way can be neither ended (Xerces-C's end reads what the
            // start did not make) nor tried again (it counts as begun): skins are refused for
            // the rest of the process, which goes on.
            failedStart = true;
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
    catch (const xercesc::OutOfMemoryException&)
    {
        // Xerces-C makes a transcoder for each call: memory running out is the parse's, which is
        // refused for it, never a text silently dropped.
        out.Empty();
        throw std::bad_alloc();
    }
    catch (const std::bad_alloc&)
    {
        out.Empty();
        throw;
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
