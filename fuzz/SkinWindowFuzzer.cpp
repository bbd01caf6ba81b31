// A skin file through the skin window: the pre-pass, the model factory and the UI builder with the
// text and viewer elements plugged in, on a headless window, then a first draw of the window and
// the skin unloaded. Neighbour files (see SkinFuzzSupport.h) are there for INCLUDE, and a few
// images for the elements that show them.
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Quarn/SkinEngine/GUISkinWindow.h"
#include "fuzz/SkinFuzzSupport.h"
#include "tests/LeakSuppressions.h"

using namespace Quarn;
using namespace Quarn::SkinEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Skins of any size a user may pick: the parser's budgets, not the input's length, bound
    // the work.
    if (size > (1 << 20))
        return -1;
    const id content = QuarnFuzz::HeadlessContent(QUARN_FUZZ_IMAGES);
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
