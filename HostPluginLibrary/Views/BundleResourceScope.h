#pragma once

#include <cstdint>

// The bundle's resource file is current for the length of a scope (the current file when no
// bundle is loaded).
class CBundleResourceScope
{
public:
    CBundleResourceScope();
    ~CBundleResourceScope();
    CBundleResourceScope(const CBundleResourceScope&) = delete;
    CBundleResourceScope& operator=(const CBundleResourceScope&) = delete;

private:
    bool active = false;
    int16_t saved = 0;
};
