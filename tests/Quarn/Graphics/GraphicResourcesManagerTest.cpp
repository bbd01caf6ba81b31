#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "GraphicsTestUtilities.h"
#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/Graphics/GraphicResourcesManager.h"
#include "Quarn/Graphics/ImageCatalog.h"

using namespace Quarn::Graphics;
using GraphicsTest::EPNGKind;
using GraphicsTest::RGBA;
using Quarn::Core::C2DPoint;
using Quarn::Core::C2DSize;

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
    // New content on disk shows only for entries the partial clear dropped.
    GraphicsTest::WritePNG(files.opaque, 2, 1, {RGBA(1, 2, 3, 255), RGBA(0, 0, 0, 255)}, EPNGKind::RGB);
    GraphicsTest::WritePNG(files.soft, 2, 1, {RGBA(1, 2, 3, 255), RGBA(0, 0, 0, 255)}, EPNGKind::RGB);
    manager.ClearCache(false);
    EXPECT_EQ(0xFF010203u, firstPixel(files.opaque));
    EXPECT_EQ(0xFFFFFFFFu, firstPixel(files.soft));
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
