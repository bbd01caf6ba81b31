#pragma once

#include <atomic>
#include <cstdint>

// A scope in which the plug-in's resource file would be current. No resource file is switched
// around host calls on this platform: the guard only records whether the reference is set. Tests
// count the guards opened and closed.
class ResourceFileGuard
{
public:
    explicit ResourceFileGuard(int32_t resourceFile) : active(resourceFile != 0) { opened.fetch_add(1); }
    ~ResourceFileGuard() { closed.fetch_add(1); }
    ResourceFileGuard(const ResourceFileGuard&) = delete;
    ResourceFileGuard& operator=(const ResourceFileGuard&) = delete;

    bool IsActive() const { return active; }
    static int GetOpenedCount() { return opened.load(); }
    static int GetClosedCount() { return closed.load(); }

private:
    bool active;
    static std::atomic<int> opened;
    static std::atomic<int> closed;
};
