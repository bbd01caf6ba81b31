/*
 * Helpers the widget and window tests use to drive the headless AppKit driver. They copy a
 * window's drawn pixels row by row into a 32-bit bitmap, turn the run loop with no input, and type
 * characters as key-down and key-up pairs. Each key goes to whatever window is key at that moment.
 */
#include "Quarn/GUI/OSX/WidgetTestSupport.h"

#include <cstring>

#include "Platform/CoreFoundation/CoreFoundation.h"

namespace WidgetTest {

std::unique_ptr<Quarn::Graphics::CDIBBitmap> Snapshot(id window)
{
    CGContextRef context = AppKitDriver::DrawWindow(window);
    if (context == nullptr)
        return nullptr;
    const NSRect frame = ObjCSend<NSRect>(ObjCSend<id>(window, "contentView"), "frame");
    const int width = int(frame.size.width), height = int(frame.size.height);
    auto bitmap = std::make_unique<Quarn::Graphics::CDIBBitmap>(Quarn::Core::C2DSize(width, height), 32);
    const uint32_t* pixels = CGWindowContextGetPixels(context);
    // The bitmap's rows may be padded, so each row lands at the bitmap's own stride, while source
    // rows lie exactly width pixels apart; a width of 300 copies 1200 bytes per row.
    const size_t stride = CGBitmapContextGetBytesPerRow(bitmap->GetNativeContext());
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap->GetData() + size_t(y) * stride, pixels + size_t(y) * width, size_t(width) * 4);
    // The context from DrawWindow is released once its pixels are copied, and before the bitmap is
    // returned.
    CGContextRelease(context);
    return bitmap;
}

void TurnRunLoop(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
}

void TypeIntoKeyWindow(const char* characters)
{
    for (const char* c = characters; *c != '\0'; ++c)
    {
        const char key[2] = {*c, '\0'};
        // Looked up for each key: a key may close the window it went to.
        if (id window = ObjCSend<id>(NSApp_shared(), "keyWindow"))
            AppKitDriver::SendKey(window, NSKeyDown, key);
        if (id window = ObjCSend<id>(NSApp_shared(), "keyWindow"))
            AppKitDriver::SendKey(window, NSKeyUp, key);
    }
}

}  // namespace WidgetTest
