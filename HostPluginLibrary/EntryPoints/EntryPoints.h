#pragma once

// The bundle's outermost layer, the functions and the variable the host finds by name:
// NewMachOPlugIn (load), CloseMachOPlugIn (unload) and _PI_GetRoutineDescriptor, whose value maps
// a selector number to that selector's entry. Every entry packs its arguments into a call object
// and runs it through InvokeGroupFunctor, so no exception ever reaches the host.

#include "HostPluginLibrary/Processes/ProcessGroup.h"
#include "Platform/Host/HostABI.h"

QUARN_HOST_EXPORT int32_t NewMachOPlugIn(CFBundleRef bundle);
QUARN_HOST_EXPORT void CloseMachOPlugIn();
extern "C" __attribute__((visibility("default"))) GetRoutineDescriptorProc _PI_GetRoutineDescriptor;

// Writes the selector's entry (null first); 0, or -9007 for a selector without an entry.
int32_t GetHostEntryForSelector(uint32_t selector, HostSelectorEntry* outEntry);

// The process-wide state of the bundle.
CProcessGroup* GetProcessGroup();
CFBundleRef GetPlugInBundleRef();
int32_t GetPlugInResourceFile();
