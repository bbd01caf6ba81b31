// A bundle that exports two functions and one variable; its call count starts at 0 on every
// fresh load, which tells the tests whether an unload really happened.
#include <cstdint>

#define BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int32_t calls = 0;
}

BUNDLE_EXPORT int32_t PlainBundleAdd(int32_t a, int32_t b)
{
    ++calls;
    return a + b;
}

BUNDLE_EXPORT int32_t PlainBundleCalls()
{
    return calls;
}

extern "C" {
__attribute__((visibility("default"))) int32_t PlainBundleValue = 4711;
}

// Not exported: must not be found by name.
extern "C" int32_t PlainBundleHidden()
{
    return 1;
}
