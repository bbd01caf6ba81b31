#pragma once

// The test host: loads a plug-in bundle the way the audio host does (through the CoreFoundation
// stand-in), calls its load entry, reaches its operations through the selector entries, and
// unloads it (the unload entry, then the executable). Test hosts that load one bundle share it, as
// one audio host would: the first load starts it, the last unload closes it.

#include <string>
#include <vector>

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

    // Gives the bundle the host callback (its SetHostCallback selector), through which its
    // published objects reach the host's object registry.
    int32_t InstallHostCallback() const;

    static constexpr int32_t kNotLoadable = -9065;
    static constexpr int32_t kAlreadyLoaded = -7400;

private:
    CFBundleRef bundle;
    GetRoutineDescriptorProc descriptor;
    // Found when the bundle loads, so that unloading it looks nothing up (and allocates nothing,
    // which a host closing while memory is short needs).
    CloseMachOPlugInProc close;
};

// A plug-in instance as the host renders it, read from the registry's published descriptions:
// the plug-in's worker gives the process routine, its first data block the custom data (the
// block's shared buffer) and its ports the entries of the instance record, each pointing to a
// buffer pointer that the test sets.
class CHostPlugInInstance
{
public:
    // The published plug-in whose identity carries the process id (its last identity word) and,
    // unless typeCode is 0, the type code (its third id), or null. Every bundle numbers its own
    // processes, so with two bundles loaded only the type tells their instances apart.
    static void* FindPlugIn(HostWord processID, uint32_t typeCode = 0);

    // Reads the descriptions; false when the plug-in, its worker, its routine or its data block
    // is not (or no longer) published.
    bool Attach(void* plugIn);

    HostProcessRoutine GetRoutine() const { return routine; }
    void* GetCustomData() const { return customData; }
    int32_t GetInputCount() const { return inputCount; }
    int32_t GetOutputCount() const { return outputCount; }
    // Ports from 0: the inputs, then the outputs.
    void SetPortBuffer(int32_t port, float* buffer);
    float* GetPortBuffer(int32_t port) const;
    // Calls the process routine with the instance record and a context of the block length, the
    // fallback buffer and the block argument.
    void Render(int32_t blockLength, float* fallback, int32_t blockArgument = 0);

private:
    HostProcessRoutine routine = nullptr;
    void* customData = nullptr;
    int32_t inputCount = 0;
    int32_t outputCount = 0;
    std::vector<float*> buffers;
    std::vector<HostWord> record;
};

// Registers our stand-in DAE, DSI and DSP-manager frameworks under their bundle identifiers (the
// partial DAE framework, which lacks a few functions, instead of the full one when asked).
void RegisterStandInFrameworks(bool partialDAE = false);
void UnregisterStandInFrameworks();
// The folder that holds the built stand-in frameworks.
std::string GetStandInFrameworksFolder();

}  // namespace Platform
