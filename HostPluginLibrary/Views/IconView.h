#pragma once

#include "HostPluginLibrary/Views/CustomView.h"

// An 'ICON' of the bundle plotted into the bounds.
class CIconView : public CCustomView
{
public:
    ~CIconView() override;
    void DrawContents(const Rect* area) override;
    void SetIcon(int32_t id);
    int32_t GetIconID() const { return iconID; }

private:
    int32_t iconID = -1;
    Handle icon = nullptr;
};
