#pragma once

namespace Quarn {
namespace System {

// Where the loaded image (executable or shared object) containing a code address lives.
class CModuleInfo
{
public:
    explicit CModuleInfo(const void* address);
    CModuleInfo(const CModuleInfo& other);
    CModuleInfo& operator=(const CModuleInfo& other);
    ~CModuleInfo();

    // The image containing address, or this code itself when address is null.
    static CModuleInfo GetCurrentModule(const void* address);

    const char* GetPath() const;
    void* GetBaseAddress() const { return baseAddress; }
    // The part of the path after the last '/'.
    const char* GetFileName() const;

private:
    void* baseAddress;
    char* path;
};

}  // namespace System
}  // namespace Quarn
