#include "Quarn/SkinEngine/XercesPlatform.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include <unistd.h>

#include <xercesc/internal/MemoryManagerImpl.hpp>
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
    xercesc::PanicHandler::PanicReasons reason;
};

class CThrowingPanicHandler : public xercesc::PanicHandler
{
public:
    void panic(const PanicReasons reason) override { throw CXercesPanic{reason}; }
};

// Xerces-C's memory manager, with the reserve its start and end draw on when the heap refuses.
// The heap is Xerces-C's own manager, so that what Xerces asks for is made as before. Blocks
// served from the reserve are not given back one by one: the reserve goes whole once Xerces has
// ended, and nothing of Xerces is left in it. The reserve changes only while no parser runs
// (under the platform's lock, with no user): parsers on other threads only read it.
class CXercesMemory : public xercesc::MemoryManager
{
public:
    xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }

    void* allocate(XMLSize_t size) override
    {
        try
        {
            return heap.allocate(size);
        }
        catch (const xercesc::OutOfMemoryException&)
        {
            if (!reserveOpen)
                throw;
        }
        const size_t aligned = (size_t(size) + kAlignment - 1) / kAlignment * kAlignment;
        if (aligned < size_t(size) || aligned > CXercesPlatform::kReserveBytes - reserveUsed)
            throw xercesc::OutOfMemoryException();
        void* const block = reserve.get() + reserveUsed;
        reserveUsed += aligned;
        return block;
    }

    void deallocate(void* block) override
    {
        const char* const at = static_cast<const char*>(block);
        if (reserve != nullptr && at >= reserve.get() && at < reserve.get() + CXercesPlatform::kReserveBytes)
            return;
        heap.deallocate(block);
    }

    // False when the reserve could not be had (then nothing may start).
    bool TakeReserve()
    {
        if (reserve != nullptr)
            return true;
        try
        {
            reserve.reset(new char[CXercesPlatform::kReserveBytes]);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        reserveUsed = 0;
        return true;
    }
    // While Xerces starts or ends.
    void OpenReserve(bool open) { reserveOpen = open; }
    // Once Xerces has ended whole.
    void FreeReserve()
    {
        reserve.reset();
        reserveUsed = 0;
    }

private:
    static const size_t kAlignment = alignof(std::max_align_t);

    xercesc::MemoryManagerImpl heap;
    std::unique_ptr<char[]> reserve;
    size_t reserveUsed = 0;
    bool reserveOpen = false;
};

CXercesMemory& XercesMemory()
{
    // Never destroyed: Xerces-C may still be running while the process's statics go.
    alignas(CXercesMemory) static unsigned char storage[sizeof(CXercesMemory)];
    static CXercesMemory* const memory = new (storage) CXercesMemory();
    return *memory;
}

std::mutex& PlatformLock()
{
    static std::mutex lock;
    return lock;
}
int useCount = 0;
// A start or an end that failed half way: Xerces-C cannot be used again in this process.
const char* brokenReason = nullptr;

const char* const kInternalError = "Unknown internal error";
}  // namespace

const char* const CXercesPlatform::kOutOfMemory = "Out of memory";
const char* const CXercesPlatform::kLeftHalfStarted =
    "Out of memory: the XML reader failed half way through its start or end, and cannot start again until the "
    "host is restarted";

bool CXercesPlatform::Acquire(const char** reason)
{
    std::lock_guard<std::mutex> guard(PlatformLock());
    const char* failure = brokenReason;
    if (failure == nullptr && useCount == 0)
    {
        CXercesMemory& memory = XercesMemory();
        if (!memory.TakeReserve())
        {
            // Nothing begun: the next use tries again.
            failure = kOutOfMemory;
        }
        else
        {
            // Kept for as long as Xerces-C runs: it holds the handler until it terminates.
            static CThrowingPanicHandler panicHandler;
            memory.OpenReserve(true);
            try
            {
                // Xerces-C's own messages in English.
                xercesc::XMLPlatformUtils::Initialize("en_US", nullptr, &panicHandler, &memory);
            }
            catch (const CXercesPanic& panic)
            {
                // Its static data fail only for memory and report it as a panic: what they make
                // themselves rather than through the memory manager cannot draw on the reserve.
                failure = panic.reason == xercesc::PanicHandler::Panic_AllStaticInitErr ? kLeftHalfStarted
                                                                                         : kInternalError;
            }
            catch (const xercesc::OutOfMemoryException&)
            {
                failure = kLeftHalfStarted;
            }
            catch (const std::bad_alloc&)
            {
                failure = kLeftHalfStarted;
            }
            catch (...)
            {
                failure = kInternalError;
            }
            memory.OpenReserve(false);
            // A start that failed half way cannot be undone: what it made stays, the reserve with
            // it, and the platform is not started again.
            brokenReason = failure;
        }
    }
    if (failure != nullptr)
    {
        if (reason != nullptr)
            *reason = failure;
        return false;
    }
    ++useCount;
    return true;
}

void CXercesPlatform::Release() noexcept
{
    std::lock_guard<std::mutex> guard(PlatformLock());
    if (useCount == 0 || --useCount > 0)
        return;
    CXercesMemory& memory = XercesMemory();
    memory.OpenReserve(true);
    try
    {
        xercesc::XMLPlatformUtils::Terminate();
        memory.OpenReserve(false);
        memory.FreeReserve();
    }
    catch (...)
    {
        // An end that stopped half way may have left blocks in the reserve, and a start after it
        // would find what it left: the platform is not started again.
        memory.OpenReserve(false);
        brokenReason = kLeftHalfStarted;
    }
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
