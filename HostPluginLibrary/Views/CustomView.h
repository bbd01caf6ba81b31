#pragma once

#include "HostPluginLibrary/Views/PlugInView.h"

class CDescriptionReader;

// The library's look: bevelled plates in a fixed set of colour schemes on two shared background
// patterns (the bundle's 'ppat' 1001 and 1002), and the reading of a view's description. The base
// of every concrete view.
class CCustomView : public CPlugInView
{
public:
    CCustomView();
    ~CCustomView() override;

    // Reads the first argument group: the view's id, then "plate", "inversePlate" or a scheme.
    virtual void ReadDescription(CDescriptionReader& reader);
    virtual void SetAppearance(bool plate, int16_t scheme, int16_t grips);
    // 1 while pressed; the scheme of the host's highlight colour while the host highlights the
    // control behind the view; otherwise the view's own.
    virtual int16_t GetScheme() const;
    virtual void DrawPlate(const Rect* area);

    void GetBackColor(RGBColor* out) const override;
    PixPatHandle GetBackPattern() const override;
    void EraseBackground(const Rect* area) override;

    // The colour of indicators and value texts: with hostHighlight, colour 4 of the host's
    // highlight scheme while the host highlights the control and the view is pressed; otherwise
    // the pressed blue for scheme 1, a dark blue for scheme 4, else the fore colour.
    void IndicatorColor(bool hostHighlight, RGBColor* out) const;

    bool IsPlate() const { return plate; }
    bool IsInversePlate() const { return inversePlate; }

    // Colour c (0 lightest to 5 darkest) of a scheme (0 to 6).
    static const RGBColor& SchemeColor(int16_t scheme, int c);
    // The scheme of a host highlight colour (0 red, 1 blue, 2 green, 3 yellow); -1 for others.
    static int16_t SchemeOfHighlight(int16_t colour);
    static PixPatHandle GetSharedPattern(int which);  // 0: 'ppat' 1001, 1: 1002
    static int GetSharedPatternUses();

private:
    void LoadSharedPatterns();

    int16_t scheme = 0;
    bool plate = false;
    bool inversePlate = false;
    int16_t grips = 0;
    bool holdsPatternUse = false;
};
