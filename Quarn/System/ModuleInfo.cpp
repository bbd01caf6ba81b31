/*
 * Finds which loaded image holds a code address through the dynamic loader, and keeps that image's
 * base address and a heap copy of its path. The loader gives the main program an empty link-map
 * name, so its path is read from /proc/self/exe instead. Each CModuleInfo owns its path buffer:
 * copies duplicate it and the destructor frees it.
 */
#include "Quarn/System/ModuleInfo.h"

#include <climits>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace Quarn {
namespace System {

namespace {

char* CopyText(const char* text)
{
    // A null source gives a null copy, so an absent path stays absent through copying.
    if (text == nullptr)
        return nullptr;
    const size_t length = strlen(text);
    char* result = new char[length + 1];
    memcpy(result, text, length + 1);
    return result;
}

char* ExecutablePath()
{
    std::string buffer(PATH_MAX, '\0');
    for (;;)
    {
        // readlink writes no terminator and cuts a long target short; a result that fills the
        // whole buffer may be cut, so the buffer is doubled and the read repeated (a 5000-byte
        // path reads 4096 bytes into 4096, then fits in 8192).
        const ssize_t length = readlink("/proc/self/exe", &buffer[0], buffer.size());
        if (length < 0)
            return nullptr;
        if (static_cast<size_t>(length) < buffer.size())
        {
            buffer.resize(static_cast<size_t>(length));
            return CopyText(buffer.c_str());
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Looks up the image of address. The loader names the main program by argv[0], which may
// be relative to a folder left long ago, so the executable's path is taken from the
// kernel instead.
bool LookUpImage(const void* address, void*& base, char*& path)
{
    Dl_info info;
    link_map* map = nullptr;
    // RTLD_DL_LINKMAP also returns the image's link map, whose empty l_name marks the main
    // program.
    if (address == nullptr || dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
        return false;
    base = info.dli_fbase;
    if (map != nullptr && (map->l_name == nullptr || map->l_name[0] == '\0'))
        path = ExecutablePath();
    else if (info.dli_fname != nullptr && info.dli_fname[0] != '\0')
        path = CopyText(info.dli_fname);
    else
        path = nullptr;
    return true;
}

}  // namespace

CModuleInfo::CModuleInfo(const void* address) : baseAddress(const_cast<void*>(address)), path(nullptr)
{
    void* base = nullptr;
    char* imagePath = nullptr;
    if (LookUpImage(address, base, imagePath))
    {
        baseAddress = base;
        path = imagePath;
    }
    else
    {
        // When the lookup fails, the given address stays as the base and the executable's path is
        // used.
        path = ExecutablePath();
    }
}

CModuleInfo::CModuleInfo(const CModuleInfo& other) : baseAddress(other.baseAddress), path(CopyText(other.path)) {}

CModuleInfo& CModuleInfo::operator=(const CModuleInfo& other)
{
    if (this != &other)
    {
        // Copying before freeing the old path leaves this object unchanged if the allocation
        // fails.
        char* copy = CopyText(other.path);
        delete[] path;
        path = copy;
        baseAddress = other.baseAddress;
    }
    return *this;
}

CModuleInfo::~CModuleInfo()
{
    delete[] path;
}

CModuleInfo CModuleInfo::GetCurrentModule(const void* address)
{
    // With no address, this function's own address is looked up, which names the image this code
    // lives in.
    const void* lookUp = address != nullptr ? address : reinterpret_cast<const void*>(&CModuleInfo::GetCurrentModule);
    Dl_info info;
    if (dladdr(lookUp, &info) == 0 || info.dli_fbase == nullptr)
        return CModuleInfo(nullptr);
    return CModuleInfo(info.dli_fbase);
}

const char* CModuleInfo::GetPath() const
{
    // An absent path reads as empty text, so callers never get null.
    return path != nullptr ? path : "";
}

const char* CModuleInfo::GetFileName() const
{
    if (path == nullptr)
        return "";
    const char* slash = strrchr(path, '/');
    // For example, "/opt/app/lib/a.so" gives "a.so"; a path with no slash is returned whole.
    return slash != nullptr ? slash + 1 : path;
}

}  // namespace System
}  // namespace Quarn
