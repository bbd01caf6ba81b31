/*
 * Holds a detached copy of a bundle 'ICON', owned by the view and disposed of when replaced or
 * destroyed.
 */
#include "HostPluginLibrary/Views/IconView.h"

#include "HostPluginLibrary/Views/BundleResourceScope.h"

CIconView::~CIconView()
{
    if (icon)
    {
        DisposeHandle(icon);
    }
}

void CIconView::DrawContents(const Rect*)
{
    if (icon)
    {
        Rect bounds = GetRect();
        PlotIcon(&bounds, icon);
    }
}

void CIconView::SetIcon(int32_t id)
{
    // Asking for the current id returns at once, so a failed load is not retried.
    if (id == iconID)
    {
        return;
    }
    if (icon)
    {
        DisposeHandle(icon);
        icon = nullptr;
    }
    iconID = id;
    if (id != -1)
    {
        CBundleResourceScope scope;
        icon = GetResource(FourCharCode("ICON"), static_cast<ResID>(id));
        if (icon)
        {
            // Detaching makes the handle the view's own, independent of the resource file restored
            // when the scope ends.
            DetachResource(icon);
        }
    }
}
