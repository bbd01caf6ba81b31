#pragma once

// The common base of every CoreFoundation stand-in object: an atomic reference count and a
// virtual destructor, so that CFRetain and CFRelease work on any of them.

#include <atomic>
#include <string>

#include "Platform/CoreFoundation/CoreFoundation.h"

namespace Platform {

class CCFObject
{
public:
    CCFObject() : retainCount(1) {}
    virtual ~CCFObject() {}

    void Retain() { retainCount.fetch_add(1, std::memory_order_relaxed); }
    // Retains only while the object is alive: process-wide maps that do not own their objects
    // (bundles by path) use it, so an object whose last release is under way is never revived.
    bool TryRetain();
    // Deletes the object when the last reference goes; answers the count left.
    long Release();
    long GetRetainCount() const { return retainCount.load(std::memory_order_relaxed); }
    // Objects that must outlive every release (constant strings) ignore the count.
    virtual bool IsImmortal() const { return false; }

private:
    std::atomic<long> retainCount;
};

}  // namespace Platform

struct QCFString : public Platform::CCFObject
{
    explicit QCFString(std::string text, bool immortal = false) : text(std::move(text)), immortal(immortal) {}
    bool IsImmortal() const override { return immortal; }

    std::string text;  // UTF-8
    bool immortal;
};

struct QCFURL : public Platform::CCFObject
{
    QCFURL(std::string path, bool isDirectory) : path(std::move(path)), isDirectory(isDirectory) {}

    std::string path;  // absolute, no trailing '/' except for the root
    bool isDirectory;
};

namespace Platform {

// Helpers shared by the stand-ins.
inline CFStringRef NewString(std::string text)
{
    return new QCFString(std::move(text));
}
inline const std::string& TextOf(CFStringRef string)
{
    static const std::string empty;
    return string ? string->text : empty;
}
CFURLRef NewFileURL(const std::string& path, bool isDirectory);

}  // namespace Platform
