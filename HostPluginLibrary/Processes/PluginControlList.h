#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "HostPluginLibrary/Processes/PluginControl.h"

// The controls of one process, addressed from 1 in the order they were added. The list owns them.
class CPluginControlList
{
public:
    CPluginControlList() = default;
    CPluginControlList(const CPluginControlList&) = delete;
    CPluginControlList& operator=(const CPluginControlList&) = delete;
    ~CPluginControlList() { DeleteControls(); }

    int32_t GetControlCount() const { return static_cast<int32_t>(controls.size()); }
    // Every index the host sends is tested here before anything is looked up by it.
    bool IsValidControlIndex(int32_t index) const { return index >= 1 && index <= GetControlCount(); }
    // The count, or CDAEError -7300 for an index outside 1..count.
    int32_t CheckControlIndex(int32_t index) const;
    // CDAEError -7300 for an index outside 1..count.
    CPluginControl* GetControl(int32_t index) const;
    // Takes ownership; CDAEError -7053 for null. A control that cannot be stored is deleted.
    void AddControl(CPluginControl* control);
    void DeleteControls();

private:
    std::vector<std::unique_ptr<CPluginControl>> controls;
};
