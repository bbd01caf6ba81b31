/*
 * Every lookup validates the 1-based host index first and throws CDAEError when it is out of
 * range; added controls are held in unique_ptrs, so deleting them is the list's job alone.
 */
#include "HostPluginLibrary/Processes/PluginControlList.h"

#include "HostPluginLibrary/Utilities/DAEError.h"

int32_t CPluginControlList::CheckControlIndex(int32_t index) const
{
    if (!IsValidControlIndex(index))
        throw CDAEError(kHostControlIndexOutOfRange);
    return GetControlCount();
}

CPluginControl* CPluginControlList::GetControl(int32_t index) const
{
    CheckControlIndex(index);
    return controls[static_cast<size_t>(index) - 1].get();
}

void CPluginControlList::AddControl(CPluginControl* control)
{
    // Wrapping before the null test and the push_back means a throw from push_back deletes the
    // control instead of leaking it.
    std::unique_ptr<CPluginControl> owned(control);
    if (!owned)
        throw CDAEError(kHostNullObject);
    controls.push_back(std::move(owned));
}

void CPluginControlList::DeleteControls()
{
    // In order, first to last, as the controls were added.
    for (std::unique_ptr<CPluginControl>& control : controls)
        control.reset();
    controls.clear();
    controls.shrink_to_fit();
}
