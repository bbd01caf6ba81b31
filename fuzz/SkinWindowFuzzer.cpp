// A skin file through the skin window: the pre-pass, the model factory and the UI builder with the
// text and viewer elements plugged in, on a headless window, then a first draw of the window and
// the skin unloaded. Neighbour files (see SkinFuzzSupport.h) are there for INCLUDE, and a few
// images for the elements that show them.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "Platform/AppKit/Driver.h"
#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Quarn/SkinEngine/GUISkinWindow.h"
#include "Quarn/SkinEngine/TextAndViewerElements.h"
#include "fuzz/SkinFuzzSupport.h"
#include "tests/LeakSuppressions.h"
#include "tests/Quarn/GUI/OSX/WidgetTestSupport.h"

using namespace Quarn;
using namespace Quarn::SkinEngine;

namespace {

bool CopyFile(const std::string& from, const std::string& to)
{
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr)
        return false;
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        bytes.append(buffer, n);
    std::fclose(in);
    return QuarnFuzz::WriteFile(to, bytes.data(), bytes.size());
}

// The headless window the skins load in, made once for the process and kept to its end.
id gPool = nullptr;
id gWindow = nullptr;

id Content()
{
    static id content = [] {
        AppKitDriver::Reset();
        gPool = objc_alloc_init(NSAutoreleasePoolClass());
        id window = gWindow = ObjCSend<id>(objc_alloc(NSWindowClass()), "initWithContentRect:styleMask:backing:defer:",
                                 NSMakeRect(100, 100, 300, 200), NSUInteger(0), NSUInteger(2), NO);
        ObjCSend(window, "setReleasedWhenClosed:", NO);
        ObjCSend(window, "makeKeyAndOrderFront:", static_cast<id>(nullptr));
        RegisterTextAndViewerElements();
        const std::string& folder = QuarnFuzz::ScratchFolder();
        for (const char* name : {"red.png", "green.png", "blue.png"})
            CopyFile(QUARN_FUZZ_IMAGES "/tile.png", folder + "/" + name);
        CopyFile(QUARN_FUZZ_IMAGES "/stripe.png", folder + "/stripe.png");
        return ObjCSend<id>(window, "contentView");
    }();
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return -1;
    const id content = Content();
    const std::string path = QuarnFuzz::WriteSkinFiles(data, size, "skin.xml");
    if (path.empty())
        return 0;

    WidgetTest::CTestWidget host(false);
    host.SetSize(Core::C2DSize(300, 200));
    if (!host.CreateIn(content))
        return 0;
    {
        CGUISkinWindow skin;
        skin.SetReportEnabled(false);
        if (skin.Create(&host, path.c_str(), true))
        {
            const id window = ObjCSend<id>(content, "window");
            if (CGContextRef drawn = AppKitDriver::DrawWindow(window))
                CGContextRelease(drawn);
            skin.UnloadSkin();
        }
    }
    return 0;
}
