#pragma once

// The test host: loads a plug-in bundle the way the audio host does (through the CoreFoundation
// stand-in), calls its load entry, reaches its operations through the selector entries, and
// unloads it (the unload entry, then the executable). Test hosts that load one bundle share it, as
// one audio host would: the first load starts it, the last unload closes it.

#include <string>

#include "Platform/Host/HostABI.h"

namespace Platform {

class CTestHost
{
public:
    CTestHost();
    ~CTestHost();  // unloads

    // The load entry's result; kNotLoadable when the bundle, its executable or one of its entry
    // points is missing; kAlreadyLoaded when this host holds a bundle already.
    int32_t Load(const std::string& bundlePath);
    void Unload();
    bool IsLoaded() const { return bundle != nullptr; }
    CFBundleRef GetBundle() const { return bundle; }

    // The selector's entry: the descriptor's result (0, or the bundle's code for a selector
    // without an entry); kNotLoadable without a bundle.
    int32_t GetEntry(uint32_t selector, HostSelectorEntry& entry) const;
    // Calls the selector's entry with the host-ABI arguments; the look-up's code when there is no
    // entry.
    template <typename... Args>
    HostWord Call(uint32_t selector, Args... args) const
    {
        HostSelectorEntry entry = nullptr;
        int32_t result = GetEntry(selector, entry);
        return result != 0 ? result : CallHostEntry(entry, args...);
    }

    static constexpr int32_t kNotLoadable = -9065;
    static constexpr int32_t kAlreadyLoaded = -7400;

private:
    CFBundleRef bundle;
    GetRoutineDescriptorProc descriptor;
};

// Registers our stand-in DAE, DSI and DSP-manager frameworks under their bundle identifiers (the
// partial DAE framework, which lacks a few functions, instead of the full one when asked).
void RegisterStandInFrameworks(bool partialDAE = false);
void UnregisterStandInFrameworks();
// The folder that holds the built stand-in frameworks.
std::string GetStandInFrameworksFolder();

}  // namespace Platform
