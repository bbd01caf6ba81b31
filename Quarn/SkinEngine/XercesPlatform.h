#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/XercesDefs.hpp>

#include "Quarn/Core/CharString.h"

namespace Quarn {
namespace SkinEngine {

// The Xerces-C platform, initialised once for the whole process and kept while any parser
// reads: two editors may parse their skins at once on different threads, and a termination
// under a running reader would pull its memory manager and transcoder away.
//
// Xerces-C meets memory running out neither in its start nor in its end: a start that fails
// half way can be neither ended (its end reads what the start did not make) nor begun again (its
// use count says it has begun), and an end that runs out ends the process (the exception leaves a
// destructor). So its start and its end draw on a reserve taken before the start, while Xerces
// runs: the start either does not begin (the reserve could not be had, and the next use tries
// again) or ends whole, and the end always ends.
class CXercesPlatform
{
public:
    // What a parse's report says when the platform could not be started for it.
    static const char* const kOutOfMemory;
    static const char* const kLeftHalfStarted;
    // What Xerces-C 3.2 asks for in a start and an end, were every block served from the reserve,
    // comes to about 790,000 bytes.
    static constexpr size_t kReserveBytes = size_t(1) << 20;

    // Initialises the platform on the first use; false when it could not be, with the reason
    // for the parse's report in *reason when given.
    static bool Acquire(const char** reason = nullptr);
    // Terminates it when the last user lets go; never throws.
    static void Release() noexcept;
    static int GetUseCount();

    // XML text to UTF-8, independent of the process's locale; null gives "". Text that cannot be
    // transcoded gives ""; memory running out throws std::bad_alloc (Xerces-C's own failure too).
    static void Transcode(const XMLCh* text, Core::CCharString& out);
};

// Holds the platform for the lifetime of a scope.
class CXercesPlatformUse
{
public:
    // Why the platform could not be had goes to *reason, when given.
    explicit CXercesPlatformUse(const char** reason = nullptr) : acquired(CXercesPlatform::Acquire(reason)) {}
    ~CXercesPlatformUse()
    {
        if (acquired)
            CXercesPlatform::Release();
    }
    CXercesPlatformUse(const CXercesPlatformUse&) = delete;
    CXercesPlatformUse& operator=(const CXercesPlatformUse&) = delete;
    bool IsAcquired() const { return acquired; }

private:
    bool acquired;
};

// The reader's input from a descriptor the caller opened (and checked), which the source then
// owns and closes: the reader never opens a file by name itself. The system id names the file
// in the reader's messages. No more than maxBytes are read: a file that grows while it is read
// ends there, as if cut short. Every block read is handed to charge (when set) before the reader
// sees it, so that what a load reads is paid where it is read; charge may throw to end the parse.
class CDescriptorInputSource : public xercesc::InputSource
{
public:
    typedef std::function<void(size_t bytes)> CCharge;

    CDescriptorInputSource(int descriptor, const XMLCh* systemId, size_t maxBytes = SIZE_MAX,
                           CCharge charge = CCharge());
    ~CDescriptorInputSource() override;
    CDescriptorInputSource(const CDescriptorInputSource&) = delete;
    CDescriptorInputSource& operator=(const CDescriptorInputSource&) = delete;
    xercesc::BinInputStream* makeStream() const override;

private:
    int descriptor;
    size_t maxBytes;
    CCharge charge;
};

}  // namespace SkinEngine
}  // namespace Quarn
