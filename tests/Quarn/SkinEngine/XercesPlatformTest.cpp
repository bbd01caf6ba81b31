#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/SkinEngine/SkinParserFixture.h"
#include "Quarn/SkinEngine/XercesPlatform.h"

namespace {

using Quarn::SkinEngine::CXercesPlatform;
using Quarn::SkinEngine::CXercesPlatformUse;
using Quarn::Testing::CAllocationFailure;
using Quarn::Testing::CFailedRun;
using Quarn::Testing::FailEachAllocationInTurn;
typedef std::vector<std::string> Events;

class XercesPlatform : public QuarnTests::SkinParserFixture
{
protected:
    void SetUp() override
    {
        SkinParserFixture::SetUp();
        ASSERT_EQ(0, CXercesPlatform::GetUseCount());
        skin = Write("skin.xml", "<SKIN><IMAGE id='a'/></SKIN>");
    }
    // A parse reads the file whole, the platform started for it or already.
    void ExpectParseWhole(std::size_t nth)
    {
        events.clear();
        log.Clear();
        EXPECT_TRUE(parser.Parse(skin.c_str())) << nth;
        EXPECT_EQ((Events{"+SKIN", "+IMAGE id=a", "-IMAGE", "-SKIN"}), events) << nth;
        EXPECT_EQ(Events(), Messages()) << nth;
    }

    std::string skin;
};

// Xerces-C's start cannot be undone once it has begun: it draws on the reserve taken before it,
// so that a start whose allocation fails anywhere ends whole and reads a file, and only the
// reserve's own allocation refuses the start, before anything began: the next parse starts it.
TEST_F(XercesPlatform, AStartRunningOutOfMemoryAnywhereEndsWholeOrIsNotBegun)
{
    std::size_t refused = 0;
    EXPECT_TRUE(FailEachAllocationInTurn(
        [&](std::size_t nth, auto failing) {
            // One broken start breaks every life after it: the first says it.
            if (HasFailure())
                return void(failing([] {}));
            const char* reason = nullptr;
            bool acquired = false;
            EXPECT_FALSE(failing([&] { acquired = CXercesPlatform::Acquire(&reason); }).threw) << nth;
            if (!acquired)
            {
                ++refused;
                EXPECT_STREQ(CXercesPlatform::kOutOfMemory, reason) << nth;
            }
            ExpectParseWhole(nth);
            if (acquired)
                CXercesPlatform::Release();
            EXPECT_EQ(0, CXercesPlatform::GetUseCount()) << nth;
        },
        10000, CAllocationFailure::eAnyThread, CAllocationFailure::eWithXercesHeap));
    EXPECT_EQ(1u, refused);
}

// Xerces-C's end runs out of memory in a destructor, which would end the process: it draws on the
// reserve too, and ends whole.
TEST_F(XercesPlatform, AnEndRunningOutOfMemoryEndsWholeWithoutThrowing)
{
    EXPECT_TRUE(FailEachAllocationInTurn(
        [&](std::size_t nth, auto failing) {
            ASSERT_TRUE(CXercesPlatform::Acquire());
            const CFailedRun run = failing([] { CXercesPlatform::Release(); });
            EXPECT_FALSE(run.threw) << nth;
            EXPECT_EQ(0, CXercesPlatform::GetUseCount()) << nth;
            ExpectParseWhole(nth);
        },
        100, CAllocationFailure::eAnyThread, CAllocationFailure::eWithXercesHeap));
}

// A real shortage refuses every allocation of the start and the end, not one: the reserve holds
// what Xerces-C asks for in both, were every block served from it.
TEST(XercesReserve, HoldsWhatAStartAndAnEndAskFor)
{
    class CCountingHeap : public xercesc::MemoryManager
    {
    public:
        xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }
        void* allocate(XMLSize_t size) override
        {
            const std::size_t alignment = alignof(std::max_align_t);
            bytes += (std::size_t(size) + alignment - 1) / alignment * alignment;
            return ::operator new(size);
        }
        void deallocate(void* block) override { ::operator delete(block); }
        std::size_t bytes = 0;
    };
    ASSERT_EQ(0, CXercesPlatform::GetUseCount());
    CCountingHeap heap;
    xercesc::XMLPlatformUtils::Initialize("en_US", nullptr, nullptr, &heap);
    xercesc::XMLPlatformUtils::Terminate();
    EXPECT_LT(0u, heap.bytes);
    EXPECT_GE(CXercesPlatform::kReserveBytes, heap.bytes);
}

// Memory running out anywhere in a parse is said as such (by the parse, or by its caller that
// the exception reaches), never as a fault of the file, nor read as an empty text. What Xerces-C
// itself allocates for a parse is left alone: its reader leaks when that fails half way.
TEST_F(XercesPlatform, AParseRunningOutOfMemoryAnywhereSaysSo)
{
    const CXercesPlatformUse platform;
    Write("parts/row.xml", "<ROW><TEXT value='gr\xC3\xBC\xC3\x9F &amp; more'/></ROW>");
    const std::string path = Write("full.xml", "<SKIN><IMAGE id='a' file='x.png'/>"
                                               "<INCLUDE file='parts/row.xml'/><IMAGE id='b'/></SKIN>");
    ASSERT_TRUE(parser.Parse(path.c_str()));
    const Events whole = events;
    ASSERT_EQ((Events{"+SKIN", "+IMAGE file=x.png id=a", "-IMAGE", "+ROW", "+TEXT value=gr\xC3\xBC\xC3\x9F & more",
                      "-TEXT", "-ROW", "+IMAGE id=b", "-IMAGE", "-SKIN"}),
              whole);
    EXPECT_TRUE(FailEachAllocationInTurn([&](std::size_t nth, auto failing) {
        events.clear();
        log.Clear();
        bool parsed = false;
        if (failing([&] { parsed = parser.Parse(path.c_str()); }).threw)
            return;
        if (parsed)
        {
            EXPECT_EQ(whole, events) << nth;
            EXPECT_EQ(Events(), Messages()) << nth;
        }
        else
        {
            EXPECT_EQ((Events{"Out of memory"}), Messages()) << nth;
        }
    }, 2000));
    EXPECT_EQ(1, CXercesPlatform::GetUseCount());
}

// A text handed over by the reader is made into UTF-8 whole, or memory running out, Xerces-C's
// heap's included, leaves as std::bad_alloc for the parse to report.
TEST_F(XercesPlatform, ATextRunningOutOfMemoryAsItIsTranscodedThrows)
{
    const CXercesPlatformUse platform;
    const XMLCh text[] = {u'g', u'r', 0xFC, 0xDF, u' ', 0x20AC, 0xD83C, 0xDFB5, 0};
    EXPECT_TRUE(FailEachAllocationInTurn(
        [&](std::size_t nth, auto failing) {
            Quarn::Core::CCharString out("before");
            if (!failing([&] { CXercesPlatform::Transcode(text, out); }).threw)
            {
                EXPECT_STREQ("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\xF0\x9F\x8E\xB5", out.GetCString()) << nth;
            }
        },
        100, CAllocationFailure::eAnyThread, CAllocationFailure::eWithXercesHeap));
}

}  // namespace
