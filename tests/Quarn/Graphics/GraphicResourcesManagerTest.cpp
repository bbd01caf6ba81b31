#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "GraphicsTestUtilities.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/Graphics/GraphicResourcesManager.h"
#include "Quarn/Graphics/ImageCatalog.h"

using namespace Quarn::Graphics;
using GraphicsTest::EPNGKind;
using GraphicsTest::RGBA;
using Quarn::Core::C2DPoint;
using Quarn::Core::C2DSize;
using Quarn::Core::CLoadAccount;

namespace {

struct CSkinFiles
{
    CSkinFiles()
        : opaque(folder.Path("opaque.png")),
          soft(folder.Path("soft.png")),
          mask(folder.Path("mask.png")),
          missing(folder.Path("missing.png"))
    {
        GraphicsTest::WritePNG(opaque, 2, 1, {RGBA(200, 100, 50, 255), RGBA(0, 0, 0, 255)}, EPNGKind::RGB);
        GraphicsTest::WritePNG(soft, 2, 1, {RGBA(255, 255, 255, 255), RGBA(255, 255, 255, 40)}, EPNGKind::RGBA);
        GraphicsTest::WritePNG(mask, 2, 1, {RGBA(128, 128, 128, 255), RGBA(255, 255, 255, 255)}, EPNGKind::Gray);
    }

    GraphicsTest::CTempFolder folder;
    std::string opaque, soft, mask, missing;
};

}  // namespace

TEST(GraphicResourcesManager, EachFileIsLoadedOnceAndShared)
{
    CSkinFiles files;
    CGraphicResourcesManager manager;
    bool alpha = true;
    std::unique_ptr<ISharedImage> first(manager.GetImage(files.opaque.c_str(), &alpha));
    EXPECT_FALSE(alpha);
    std::unique_ptr<ISharedImage> second(manager.GetImage(files.opaque.c_str(), &alpha));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetNativeImage(), second->GetNativeImage());
    EXPECT_EQ(3, first->GetUseCount());
    std::unique_ptr<ISharedImage> plain(manager.GetImage(files.opaque.c_str(), "", &alpha));
    EXPECT_EQ(first->GetNativeImage(), plain->GetNativeImage());
    std::unique_ptr<ISharedImage> softImage(manager.GetImage(files.soft.c_str(), &alpha));
    EXPECT_TRUE(alpha);
    EXPECT_EQ(nullptr, manager.GetImage("", &alpha));
    EXPECT_EQ(nullptr, manager.GetImage(nullptr, &alpha));
    EXPECT_FALSE(alpha);
}

// Memory running out anywhere in a decode, or in making a grey bitmap or an alpha mask of it,
// frees what it made (as the leak checker sees); once the cache is cleared, the file loads.
TEST(GraphicResourcesManager, AnImageDecodedWhileMemoryRunsOutLeavesNothingBehind)
{
    CSkinFiles files;
    CGraphicResourcesManager manager;
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](std::size_t, auto failing) {
        std::unique_ptr<ISharedImage> image;
        std::unique_ptr<ISharedBitmap> grey, mask;
        failing([&] {
            image.reset(manager.GetImage(files.soft.c_str(), nullptr));
            grey.reset(manager.GetBitmap(files.soft.c_str()));
            mask.reset(manager.GetAlphaMask(files.soft.c_str()));
        });
        image.reset();
        grey.reset();
        mask.reset();
        manager.ClearCache(true);
    }));
    std::unique_ptr<ISharedImage> image(manager.GetImage(files.soft.c_str(), nullptr));
    EXPECT_NE(nullptr, image);
}

// Memory running out anywhere in a call (the file opened, decoded by either reader, a masked
// image, a grey bitmap or an alpha mask made) throws: never an image silently missing, which a
// skin would lay out without, nor a file said to be unloadable. Nothing of it is kept, so the
// same calls with memory back give everything, the cache left as it is.
TEST(GraphicResourcesManager, MemoryRunningOutThrowsAndTheFileLoadsOnceMemoryIsBack)
{
    CSkinFiles files;
    const std::string platformRead = files.folder.Path("soft.img");
    std::filesystem::copy_file(files.soft, platformRead);
    CGraphicResourcesManager manager;
    Quarn::CoreUtilities::CMemMessageLog log;
    manager.SetMessageLog(&log);
    struct CResults
    {
        std::unique_ptr<ISharedImage> image, read, masked;
        std::unique_ptr<ISharedBitmap> grey, mask;
        bool Whole() const { return image && read && masked && grey && mask; }
    };
    auto getAll = [&](CResults& results) {
        results.image.reset(manager.GetImage(files.soft.c_str(), nullptr));
        results.read.reset(manager.GetImage(platformRead.c_str(), nullptr));
        results.masked.reset(manager.GetImage(files.opaque.c_str(), files.mask.c_str(), nullptr));
        results.grey.reset(manager.GetBitmap(files.mask.c_str()));
        results.mask.reset(manager.GetAlphaMask(files.soft.c_str()));
    };
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](std::size_t nth, auto failing) {
        {
            CResults results;
            if (!failing([&] { getAll(results); }).threw)
            {
                EXPECT_TRUE(results.Whole()) << nth;
            }
        }
        CResults again;
        getAll(again);
        EXPECT_TRUE(again.Whole()) << nth;
        EXPECT_EQ(0, log.GetMessagesCount()) << nth;
        log.Clear();
        // The next life decodes everything again.
        again = CResults();
        manager.ClearCache(true);
    }));
}

TEST(GraphicResourcesManager, MissingFilesAreReadOnceAndReportedOnce)
{
    CSkinFiles files;
    CGraphicResourcesManager manager;
    Quarn::CoreUtilities::CMemMessageLog log;
    manager.SetMessageLog(&log);
    EXPECT_EQ(nullptr, manager.GetImage(files.missing.c_str(), nullptr));
    // The file appearing afterwards is not read: the failure is remembered.
    GraphicsTest::WritePNG(files.missing, 1, 1, {RGBA(1, 2, 3, 255)}, EPNGKind::RGB);
    EXPECT_EQ(nullptr, manager.GetImage(files.missing.c_str(), nullptr));
    EXPECT_EQ(1, log.GetMessagesCount());
    manager.ClearCache(false);  // failures stay
    EXPECT_EQ(nullptr, manager.GetImage(files.missing.c_str(), nullptr));
    manager.ClearCache(true);
    std::unique_ptr<ISharedImage> found(manager.GetImage(files.missing.c_str(), nullptr));
    EXPECT_NE(nullptr, found);
    EXPECT_EQ(1, log.GetMessagesCount());
}

TEST(GraphicResourcesManager, MasksAndGreyBitmaps)
{
    CSkinFiles files;
    CGraphicResourcesManager manager;
    bool alpha = false;
    std::unique_ptr<ISharedImage> combined(manager.GetImage(files.opaque.c_str(), files.mask.c_str(), &alpha));
    EXPECT_TRUE(alpha);
    CDIBBitmap target(C2DSize(2, 1), 32);
    DrawImageIntoBitmap(*combined, target, 0, C2DPoint(0, 0));
    EXPECT_EQ(0x80643219u, GraphicsTest::Pixel32(target, 0, 0));  // (200, 100, 50) at level 128
    std::unique_ptr<ISharedImage> again(manager.GetImage(files.opaque.c_str(), files.mask.c_str(), nullptr));
    EXPECT_EQ(combined->GetNativeImage(), again->GetNativeImage());

    // A missing mask gives the plain image and is looked for again next time.
    std::unique_ptr<ISharedImage> unmasked(manager.GetImage(files.opaque.c_str(), files.missing.c_str(), &alpha));
    EXPECT_FALSE(alpha);
    GraphicsTest::WritePNG(files.missing, 2, 1, {RGBA(0, 0, 0, 255), RGBA(255, 255, 255, 255)}, EPNGKind::RGB);
    manager.ClearCache(true);  // the failure of the mask file itself is remembered until then
    std::unique_ptr<ISharedImage> masked(manager.GetImage(files.opaque.c_str(), files.missing.c_str(), &alpha));
    EXPECT_TRUE(alpha);
    EXPECT_NE(unmasked->GetNativeImage(), masked->GetNativeImage());

    // A mask without an image: null, and the caller's flag keeps what it held.
    for (const bool before : {true, false})
    {
        for (const char* none : {"", static_cast<const char*>(nullptr)})
        {
            alpha = before;
            EXPECT_EQ(nullptr, manager.GetImage(none, files.mask.c_str(), &alpha));
            EXPECT_EQ(before, alpha) << (none != nullptr ? "empty path" : "null path");
        }
    }

    std::unique_ptr<ISharedBitmap> grey(manager.GetBitmap(files.mask.c_str()));
    ASSERT_NE(nullptr, grey);
    EXPECT_EQ(8, grey->GetBitsPerPixel());
    EXPECT_EQ(128, GraphicsTest::Pixel8(*grey, 0, 0));
    EXPECT_EQ(2, grey->GetUseCount());
    std::unique_ptr<ISharedBitmap> softMask(manager.GetAlphaMask(files.soft.c_str()));
    ASSERT_NE(nullptr, softMask);
    EXPECT_EQ(255, GraphicsTest::Pixel8(*softMask, 0, 0));
    EXPECT_EQ(40, GraphicsTest::Pixel8(*softMask, 1, 0));
    EXPECT_EQ(nullptr, manager.GetAlphaMask(files.opaque.c_str()));
    EXPECT_EQ(nullptr, manager.GetBitmap(files.folder.Path("nothing.png").c_str()));
    EXPECT_EQ(nullptr, manager.GetAlphaMask(""));

}

TEST(GraphicResourcesManager, PartialClearDropsOnlyWhatNobodyHolds)
{
    CSkinFiles files;
    CGraphicResourcesManager manager;
    auto firstPixel = [&manager](const std::string& path) {
        std::unique_ptr<ISharedImage> image(manager.GetImage(path.c_str(), nullptr));
        CDIBBitmap target(C2DSize(2, 1), 32);
        DrawImageIntoBitmap(*image, target, 0, C2DPoint(0, 0));
        return GraphicsTest::Pixel32(target, 0, 0);
    };
    std::unique_ptr<ISharedImage> held(manager.GetImage(files.soft.c_str(), nullptr));
    std::unique_ptr<ISharedBitmap> grey(manager.GetBitmap(files.mask.c_str()));
    EXPECT_EQ(0xFFC86432u, firstPixel(files.opaque));
    EXPECT_EQ(3u, manager.GetDecodeCount());
    // Only what nobody holds is dropped and decoded again; a file rewritten is another file.
    manager.ClearCache(false);
    EXPECT_EQ(0xFFC86432u, firstPixel(files.opaque));
    EXPECT_EQ(0xFFFFFFFFu, firstPixel(files.soft));
    EXPECT_EQ(4u, manager.GetDecodeCount());
    GraphicsTest::WritePNG(files.soft, 2, 1, {RGBA(1, 2, 3, 255), RGBA(0, 0, 0, 255)}, EPNGKind::RGB);
    EXPECT_EQ(0xFF010203u, firstPixel(files.soft));
    std::unique_ptr<ISharedBitmap> greyAgain(manager.GetBitmap(files.mask.c_str()));
    EXPECT_EQ(grey->GetData(), greyAgain->GetData());
    // References outlive the manager.
    CGraphicResourcesManager* temporary = new CGraphicResourcesManager;
    std::unique_ptr<ISharedImage> kept(temporary->GetImage(files.opaque.c_str(), nullptr));
    delete temporary;
    EXPECT_EQ(1, kept->GetUseCount());
    EXPECT_EQ(C2DSize(2, 1), kept->GetSize());
}

// A skin window that goes on a host's thread trims the cache while the GUI thread loads skins
// from it and copies and drops the images it hands out. Meant for ThreadSanitizer.
TEST(GraphicResourcesManagerThreads, TrimmingOnAnotherThreadWhileImagesAreTakenAndDropped)
{
    CSkinFiles files;
    CGraphicResourcesManager manager;
    std::atomic<bool> running(true);
    std::thread trimmer([&] {
        while (running)
            manager.ClearCache(false);
    });
    int failures = 0;
    for (int round = 0; round < 300; ++round)
    {
        bool alpha = false;
        std::unique_ptr<ISharedImage> soft(manager.GetImage(files.soft.c_str(), &alpha));
        std::unique_ptr<ISharedImage> combined(manager.GetImage(files.opaque.c_str(), files.mask.c_str(), nullptr));
        std::unique_ptr<ISharedBitmap> grey(manager.GetBitmap(files.mask.c_str()));
        std::unique_ptr<ISharedBitmap> alphaMask(manager.GetAlphaMask(files.soft.c_str()));
        if (!soft || !alpha || !combined || !grey || !alphaMask)
            ++failures;
        else
        {
            std::unique_ptr<ISharedImage> copy(soft->CreateReference());
            std::unique_ptr<ISharedBitmap> greyCopy(grey->CreateReference());
            if (copy->GetUseCount() < 2 || greyCopy->GetData() == nullptr)
                ++failures;
        }
    }
    running = false;
    trimmer.join();
    EXPECT_EQ(0, failures);
    // Nothing is held any more: one more trim leaves the files to be read afresh.
    manager.ClearCache(false);
    GraphicsTest::WritePNG(files.opaque, 2, 1, {RGBA(1, 2, 3, 255), RGBA(0, 0, 0, 255)}, EPNGKind::RGB);
    std::unique_ptr<ISharedImage> fresh(manager.GetImage(files.opaque.c_str(), nullptr));
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(2, fresh->GetUseCount());
}

// A file is known by what it is, not by its name: every name of one file (relative parts, a
// folder and back, a symbolic link, a hard link) gives the one image decoded once, charged to a
// load's account once; another load is charged again without a decode, and the file rewritten
// is a new image.
TEST(GraphicResourcesManager, OneFileUnderEveryNameIsDecodedOnceAndChargedOncePerLoad)
{
    CSkinFiles files;
    const std::string folder = files.opaque.substr(0, files.opaque.rfind('/'));
    std::filesystem::create_directory(folder + "/d");
    std::filesystem::create_symlink(files.opaque, folder + "/link.png");
    std::filesystem::create_hard_link(files.opaque, folder + "/hard.png");
    const std::string names[] = {files.opaque, folder + "/./opaque.png", folder + "/d/../opaque.png",
                                 folder + "/link.png", folder + "/hard.png"};
    CGraphicResourcesManager manager;
    CImageLoad load(std::make_shared<CLoadAccount>());
    const size_t bytes = 2 * 1 * 4;
    CGImageRef native = nullptr;
    for (const std::string& name : names)
    {
        std::unique_ptr<ISharedImage> image(manager.GetImage(name.c_str(), nullptr, &load));
        ASSERT_NE(nullptr, image) << name;
        if (native == nullptr)
            native = image->GetNativeImage();
        EXPECT_EQ(native, image->GetNativeImage()) << name;
        std::unique_ptr<ISharedBitmap> grey(manager.GetBitmap(name.c_str(), &load));
        EXPECT_NE(nullptr, grey) << name;
    }
    EXPECT_EQ(1u, manager.GetDecodeCount());
    // The image once and its grey bitmap (a byte a pixel) once.
    EXPECT_EQ(bytes + 2, load.account->GetUsed(CLoadAccount::eImageBytes));

    CImageLoad another(std::make_shared<CLoadAccount>());
    std::unique_ptr<ISharedImage> again(manager.GetImage(names[3].c_str(), nullptr, &another));
    EXPECT_EQ(native, again->GetNativeImage());
    EXPECT_EQ(bytes, another.account->GetUsed(CLoadAccount::eImageBytes));
    EXPECT_EQ(1u, manager.GetDecodeCount());

    GraphicsTest::WritePNG(files.opaque, 3, 1, {RGBA(1, 2, 3, 255), RGBA(0, 0, 0, 255), RGBA(9, 9, 9, 255)},
                           EPNGKind::RGB);
    std::unique_ptr<ISharedImage> rewritten(manager.GetImage(names[2].c_str(), nullptr, &load));
    ASSERT_NE(nullptr, rewritten);
    EXPECT_EQ(C2DSize(3, 1), rewritten->GetSize());
    EXPECT_EQ(2u, manager.GetDecodeCount());
}

// Nothing is decoded for a file declaring more than an image may be, nor for one the account has
// no room for; a file that fails to decode (cut short) costs what a whole one would, once.
TEST(GraphicResourcesManager, ImagesPastTheirBoundOrTheAccountAreRefusedBeforeTheyAreDecoded)
{
    CSkinFiles files;
    const std::string huge = files.folder.Path("huge.png"), cut = files.folder.Path("cut.png");
    ASSERT_TRUE(GraphicsTest::WriteLargePNG(huge, 8192, 8192));
    ASSERT_TRUE(GraphicsTest::WriteLargePNG(cut, 64, 64));
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 20);
    CGraphicResourcesManager manager;

    CImageLoad load(std::make_shared<CLoadAccount>());
    EXPECT_EQ(nullptr, manager.GetImage(huge.c_str(), nullptr, &load));
    EXPECT_EQ(CImageLoad::eTooLarge, load.refusal);
    EXPECT_EQ(huge, load.refusedPath);
    EXPECT_EQ(0u, load.account->GetUsed(CLoadAccount::eImageBytes));
    // As a mask too.
    CImageLoad masked(std::make_shared<CLoadAccount>());
    std::unique_ptr<ISharedImage> plain(manager.GetImage(files.opaque.c_str(), huge.c_str(), nullptr, &masked));
    EXPECT_EQ(CImageLoad::eTooLarge, masked.refusal);
    EXPECT_EQ(1u, manager.GetDecodeCount());

    CImageLoad cutLoad(std::make_shared<CLoadAccount>());
    EXPECT_EQ(nullptr, manager.GetImage(cut.c_str(), nullptr, &cutLoad));
    EXPECT_EQ(nullptr, manager.GetImage(cut.c_str(), nullptr, &cutLoad));
    EXPECT_EQ(CImageLoad::eNotRefused, cutLoad.refusal);
    EXPECT_EQ(size_t(64 * 64 * 4), cutLoad.account->GetUsed(CLoadAccount::eImageBytes));
    EXPECT_EQ(2u, manager.GetDecodeCount());

    // Room for one 2 x 1 image, not for a second.
    CImageLoad small(std::make_shared<CLoadAccount>());
    small.account->SetLimit(CLoadAccount::eImageBytes, 12);
    std::unique_ptr<ISharedImage> first(manager.GetImage(files.soft.c_str(), nullptr, &small));
    EXPECT_NE(nullptr, first);
    EXPECT_EQ(nullptr, manager.GetImage(files.mask.c_str(), nullptr, &small));
    EXPECT_EQ(CImageLoad::eOverAccount, small.refusal);
    EXPECT_EQ(CLoadAccount::eImageBytes, small.account->GetSpentKind());
    EXPECT_EQ(3u, manager.GetDecodeCount());
    // Left for a load with room.
    std::unique_ptr<ISharedImage> mask(manager.GetImage(files.mask.c_str(), nullptr));
    EXPECT_NE(nullptr, mask);
}

// What either reader reads of a file is paid as bytes the load reads; a file larger than an
// image may decode to is refused unread, a file a chunk claiming more than it holds stopped is
// told to the load without refusing it, and one the load cannot pay to read is refused and left
// for a load with room.
TEST(GraphicResourcesManager, ImageFilesArePaidAsBytesReadAndWeighedByTheirSizeUnread)
{
    CSkinFiles files;
    CGraphicResourcesManager manager;
    for (const char* extension : {".png", ".img"})
    {
        const std::string name = std::string("copy") + extension;
        const std::string path = files.folder.Path(name.c_str());
        std::filesystem::copy_file(files.opaque, path);
        CImageLoad load(std::make_shared<CLoadAccount>());
        std::unique_ptr<ISharedImage> image(manager.GetImage(path.c_str(), nullptr, &load));
        ASSERT_NE(nullptr, image) << name;
        EXPECT_LE(std::filesystem::file_size(path), load.account->GetUsed(CLoadAccount::eBytesRead)) << name;
        // Found decoded: not read again.
        const size_t read = load.account->GetUsed(CLoadAccount::eBytesRead);
        std::unique_ptr<ISharedImage> again(manager.GetImage(path.c_str(), nullptr, &load));
        EXPECT_EQ(read, load.account->GetUsed(CLoadAccount::eBytesRead)) << name;

        // A sparse file past the size, with a PNG's head: nothing read, nothing decoded.
        const std::string sparse = files.folder.Path((std::string("sparse") + extension).c_str());
        std::filesystem::copy_file(files.opaque, sparse);
        std::filesystem::resize_file(sparse, kMaxImageFileBytes + 1);
        CImageLoad sparseLoad(std::make_shared<CLoadAccount>());
        const size_t decoded = manager.GetDecodeCount();
        EXPECT_EQ(nullptr, manager.GetImage(sparse.c_str(), nullptr, &sparseLoad)) << name;
        EXPECT_EQ(CImageLoad::eFileTooLarge, sparseLoad.refusal) << name;
        EXPECT_EQ(sparse, sparseLoad.refusedPath);
        EXPECT_EQ(0u, sparseLoad.account->GetUsed(CLoadAccount::eBytesRead)) << name;
        EXPECT_EQ(0u, sparseLoad.account->GetUsed(CLoadAccount::eImageBytes)) << name;
        EXPECT_EQ(decoded, manager.GetDecodeCount()) << name;

        // A chunk claiming 2 GB in a file of some bytes: told, not refused.
        std::ifstream in(files.opaque, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        content.insert(8 + 25, std::string("\x7F\xFF\xFF\xFFhuGe", 8));
        const std::string claiming = files.folder.Path((std::string("claiming") + extension).c_str());
        std::ofstream(claiming, std::ios::binary) << content;
        CImageLoad claimingLoad(std::make_shared<CLoadAccount>());
        EXPECT_EQ(nullptr, manager.GetImage(claiming.c_str(), nullptr, &claimingLoad)) << name;
        EXPECT_EQ(CImageLoad::eNotRefused, claimingLoad.refusal) << name;
        EXPECT_EQ(claiming, claimingLoad.stoppedPath);
        EXPECT_EQ(0x7FFFFFFFu, claimingLoad.claimedChunk) << name;
        EXPECT_GT(100u, claimingLoad.account->GetUsed(CLoadAccount::eBytesRead)) << name;

        // Room to read the header, not the file.
        const std::string paid = files.folder.Path((std::string("paid") + extension).c_str());
        ASSERT_TRUE(GraphicsTest::WriteLargePNG(paid, 256, 256));
        CImageLoad small(std::make_shared<CLoadAccount>());
        small.account->SetLimit(CLoadAccount::eBytesRead, 30);
        EXPECT_EQ(nullptr, manager.GetImage(paid.c_str(), nullptr, &small)) << name;
        EXPECT_EQ(CImageLoad::eOverAccount, small.refusal) << name;
        EXPECT_EQ(CLoadAccount::eBytesRead, small.account->GetSpentKind()) << name;
        CImageLoad roomy(std::make_shared<CLoadAccount>());
        std::unique_ptr<ISharedImage> decodedLater(manager.GetImage(paid.c_str(), nullptr, &roomy));
        EXPECT_NE(nullptr, decodedLater) << name;
    }
}
