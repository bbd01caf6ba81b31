#pragma once

#include "HostPluginLibrary/ControlEditors/ControlEditor.h"

// A groove with a plate-like thumb dragged along it: vertical when taller than wide.
class CSliderControlEditor : public CControlEditor
{
public:
    virtual void GetThumbRect(Rect* out) const;
    // How much finer the thumb moves with the Command key held.
    virtual int32_t FineFactor() const { return 6; }

    void OpenRoot() override;
    void Refresh() override;
    Point GetHotSpot() const override;
    void EraseBackground(const Rect* area) override;
    void DrawContents(const Rect* area) override;
    void TrackClick(const EventRecord* event, bool marked) override;
    void ReadDescription(CDescriptionReader& reader) override;

    bool IsVertical() const;
    int32_t GetTravel() const;
    CCustomView* GetThumb() const { return thumb; }

private:
    int32_t ThumbLength() const;

    bool reverse = false;
    CCustomView* thumb = nullptr;  // a subview
};
