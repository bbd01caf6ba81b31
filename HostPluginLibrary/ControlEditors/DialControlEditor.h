#pragma once

#include "HostPluginLibrary/ControlEditors/ControlEditor.h"

// A round knob set by the mouse's angle around its centre: a 288-degree sweep, or the full circle
// when cyclical.
class CDialControlEditor : public CControlEditor
{
public:
    virtual void EraseIndicator(Point inner, Point outer);
    virtual void DrawIndicator(Point inner, Point outer);

    void Refresh() override;
    Point GetHotSpot() const override { return outerPoint; }
    void GetForeColor(RGBColor* out) const override { IndicatorColor(true, out); }
    void Offset(int16_t dh, int16_t dv) override;
    void DrawContents(const Rect* area) override;
    void TrackClick(const EventRecord* event, bool marked) override;
    void ReadDescription(CDescriptionReader& reader) override;

    // The value the mouse at that point gives, from the current value.
    int32_t ValueAtPoint(Point mouse, int32_t current) const;
    Point GetInnerPoint() const { return innerPoint; }

private:
    void ComputePoints(int32_t value, Point* inner, Point* outer) const;

    bool cyclical = false;
    bool reverse = false;
    Point innerPoint = {0, 0};
    Point outerPoint = {0, 0};
};
