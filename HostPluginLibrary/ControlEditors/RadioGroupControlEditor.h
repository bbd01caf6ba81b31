#pragma once

#include "HostPluginLibrary/ControlEditors/ControlEditor.h"

// One subview per step, in list order; the selected one shows its pressed look.
class CRadioGroupControlEditor : public CControlEditor
{
public:
    void Refresh() override;
    Point GetHotSpot() const override;
    void DrawContents(const Rect* area) override;
    void TrackClick(const EventRecord* event, bool marked) override;
    void ReadDescription(CDescriptionReader& reader) override;

    CPlugInView* GetSelected() const { return selected; }

private:
    CPlugInView* SubviewAt(int32_t index) const;

    CPlugInView* selected = nullptr;
    bool frameFlag = false;
    bool framed = false;
};
