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
class CXercesPlatform
{
public:
    // Initialises the platform on the first use; false when it could not be.
    static bool Acquire();
    // Terminates it when the last user lets go.
    static void Release();
    static int GetUseCount();

    // XML text to UTF-8, independent of the process's locale; null gives "". Text that cannot be
    // transcoded gives ""; memory running out throws std::bad_alloc (Xerces-C's own failure too).
    static void Transcode(const XMLCh* text, Core::CCharString& out);
};

// Holds the platform for the lifetime of a scope.
class CXercesPlatformUse
{
public:
    CXercesPlatformUse() : acquired(CXercesPlatform::Acquire()) {}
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
