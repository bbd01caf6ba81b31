/*
 * Makes the bundle's resource file current for the life of the object when a bundle is loaded, and
 * puts the previous file back on destruction; with no bundle, or when the switch throws, nothing
 * changes.
 */
#include "HostPluginLibrary/Views/BundleResourceScope.h"

#include "HostPluginLibrary/Processes/ProcessGroup.h"
#include "HostPluginLibrary/Utilities/DAEError.h"

CBundleResourceScope::CBundleResourceScope()
{
    if (!CProcessGroup::GetBundleRef())
    {
        return;
    }
    try
    {
        saved = CProcessGroup::UseBundleResourceFile();
        // Set only once the switch has succeeded, so the destructor restores only a file that was
        // actually replaced.
        active = true;
    }
    catch (const CDAEError&)
    {
        // No resource map: the current file stays current.
    }
}

CBundleResourceScope::~CBundleResourceScope()
{
    if (active)
    {
        try
        {
            CProcessGroup::RestoreResourceFile(saved);
        }
        catch (const CDAEError&)
        {
        }
    }
}
