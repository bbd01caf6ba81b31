#pragma once

#include "HostPluginLibrary/ProcessGroupInterface.h"

// The bundle's one process group. The product supplies CreateProcessGroup, its factory of the
// group, which NewMachOPlugIn calls once: a null result means that no group was made; failures
// leave as exceptions (CDAEError or the standard allocation failure). The caller owns the group
// and deletes it through its virtual destructor.
class CProcessGroup : public CProcessGroupInterface
{
public:
    static CProcessGroup* CreateProcessGroup();
};
