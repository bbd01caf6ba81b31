#include "Platform/Host/TestHostEditor.h"

#include <algorithm>
#include <new>

#include "Platform/AppKit/Driver.h"
#include "Platform/QuickDraw/Recorder.h"
#include "Platform/QuickDraw/Windows.h"

namespace Platform {
namespace {

// The host's selectors used here.
enum : uint32_t
{
    kGetViewRect = 4,
    kSetViewPort = 47,
};

// Premultiplied ARGB over straight opaque RGB.
void Blend(uint32_t source, uint8_t* target)
{
    const uint32_t alpha = source >> 24;
    for (int c = 0; c < 3; ++c)
    {
        const uint32_t value = (source >> (16 - 8 * c)) & 0xFF;
        target[c] = static_cast<uint8_t>(std::min<uint32_t>(255, value + (target[c] * (255 - alpha) + 127) / 255));
    }
}

// What the plug-in autoreleases while the host calls it goes when the call returns, as with each
// event of a host's event loop, and never outlives the bundle.
class CEventPool
{
public:
    CEventPool() : pool(objc_alloc_init(NSAutoreleasePoolClass())) {}
    ~CEventPool() { objc_release(pool); }
    CEventPool(const CEventPool&) = delete;
    CEventPool& operator=(const CEventPool&) = delete;

private:
    id pool;
};

// Where a plug-in window's content lies in the host window's coordinates (from its top-left).
struct SContentPlace
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

SContentPlace PlaceOf(id child, const Rect& hostBounds)
{
    // No main screen only when memory ran out making it: a picture placed against none would
    // show the windows in the wrong place, or not at all.
    id screen = NSScreen_mainScreen();
    if (screen == nullptr)
    {
        throw std::bad_alloc();
    }
    const NSRect main = ObjCSend<NSRect>(screen, "frame");
    const float screenTop = main.origin.y + main.size.height;
    const NSRect frame = ObjCSend<NSRect>(child, "frame");
    const NSRect content = ObjCSend<NSRect>(ObjCSend<id>(child, "contentView"), "frame");
    SContentPlace place;
    place.width = static_cast<int>(content.size.width + 0.5f);
    place.height = static_cast<int>(content.size.height + 0.5f);
    place.left = static_cast<int>(frame.origin.x) - hostBounds.left;
    place.top = static_cast<int>(screenTop - frame.origin.y - frame.size.height) - hostBounds.top;
    return place;
}

}  // namespace

CTestHostEditor::~CTestHostEditor()
{
    Close();
}

HostWord CTestHostEditor::GetViewRect(Rect& out) const
{
    out = Rect{0, 0, 0, 0};
    return host.Call(kGetViewRect, type, processID, &out);
}

bool CTestHostEditor::Open(const char* title, int16_t h, int16_t v)
{
    CEventPool pool;
    Close();
    Rect wanted;
    openAnswer = GetViewRect(wanted);
    if (openAnswer != 0 || wanted.right <= wanted.left || wanted.bottom <= wanted.top)
    {
        return false;
    }
    rect = wanted;
    window = NewWindow(title, GetWidth(), GetHeight(), h, v);
    openAnswer = host.Call(kSetViewPort, type, processID, window);
    if (openAnswer != 0)
    {
        DisposePort(window);
        window = nullptr;
        return false;
    }
    return true;
}

bool CTestHostEditor::Fit()
{
    CEventPool pool;
    Rect wanted;
    if (!window || GetViewRect(wanted) != 0)
    {
        return false;
    }
    if (wanted.right - wanted.left != GetWidth() || wanted.bottom - wanted.top != GetHeight())
    {
        rect = wanted;
        SizeWindow(reinterpret_cast<WindowRef>(window), GetWidth(), GetHeight(), true);
    }
    return true;
}

void CTestHostEditor::Close() noexcept
{
    if (!window)
    {
        return;
    }
    // A close runs from the destructor and on every path out of a run, also when memory ran out:
    // the instance lets go of the window whether or not a pool can be made for the call (what it
    // autoreleases then goes with an outer pool), and the window goes after it.
    try
    {
        CEventPool pool;
        host.Call(kSetViewPort, type, processID, static_cast<GrafPtr>(nullptr));
    }
    catch (const std::bad_alloc&)
    {
        host.Call(kSetViewPort, type, processID, static_cast<GrafPtr>(nullptr));
    }
    DisposePort(window);
    window = nullptr;
    // What the editor posted as it closed runs while the instance is there; when memory is too
    // short for even that, it stays queued for the thread's next turn.
    try
    {
        RunFor(0);
    }
    catch (const std::bad_alloc&)
    {
    }
}

void CTestHostEditor::RunFor(double seconds)
{
    CEventPool pool;
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false);
}

bool CTestHostEditor::Capture(OpenGLDriver::CImage& image) const
{
    CEventPool pool;
    if (!window)
    {
        return false;
    }
    const Rect bounds = GetWindowGlobalBounds(reinterpret_cast<WindowRef>(window));
    image.width = bounds.right - bounds.left;
    image.height = bounds.bottom - bounds.top;
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 255);
    // Back to front, as the window server stacks them.
    for (id child : GetPlugInWindows())
    {
        CGContextRef context = AppKitDriver::DrawWindow(child);
        if (context == nullptr)
        {
            continue;
        }
        const SContentPlace place = PlaceOf(child, bounds);
        const int width = place.width, height = place.height, left = place.left, top = place.top;
        const uint32_t* pixels = CGWindowContextGetPixels(context);
        for (int y = std::max(0, -top); y < height && top + y < image.height; ++y)
        {
            for (int x = std::max(0, -left); x < width && left + x < image.width; ++x)
            {
                Blend(pixels[static_cast<size_t>(y) * width + x],
                      &image.rgba[(static_cast<size_t>(top + y) * image.width + left + x) * 4]);
            }
        }
        CGContextRelease(context);
    }
    return true;
}

std::vector<id> CTestHostEditor::GetPlugInWindows() const
{
    std::vector<id> children;
    if (!window)
    {
        return children;
    }
    for (id child : NSApp_orderedWindows())
    {
        id parent = ObjCSend<id>(child, "parentWindow");
        if (parent != nullptr && ObjCSend<void*>(parent, "windowRef") == static_cast<void*>(window))
        {
            children.push_back(child);
        }
    }
    return children;
}

bool CTestHostEditor::SendMouse(NSUInteger type, int x, int y) const
{
    CEventPool pool;
    if (!window)
    {
        return false;
    }
    const Rect bounds = GetWindowGlobalBounds(reinterpret_cast<WindowRef>(window));
    const std::vector<id> children = GetPlugInWindows();
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        const SContentPlace place = PlaceOf(*child, bounds);
        const int h = x - place.left, v = y - place.top;
        if (h < 0 || v < 0 || h >= place.width || v >= place.height)
        {
            continue;
        }
        AppKitDriver::SendMouse(*child, type,
                                NSMakePoint(static_cast<float>(h), static_cast<float>(place.height - 1 - v)));
        return true;
    }
    return false;
}

}  // namespace Platform
