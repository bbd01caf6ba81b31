#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Value.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/Color.h"
#include "Quarn/Graphics/DrawSurface.h"

namespace Quarn {
namespace Graphics {

class IFont;

// Shows one observable text in its own font, colour and format, on a filled background unless
// transparent, and can size itself to the text.
class CTextDrawer : public C2DGraphicsBase
{
public:
    // The text is borrowed and must outlive the drawer.
    explicit CTextDrawer(Core::TIConstValue<const char*>& text);
    ~CTextDrawer() override;

    void Draw(IDrawSurface& surface, const ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return transparent; }

    IFont* GetFont() { return font; }
    void SetFont(const IFont& newFont);
    const CColor& GetTextColor() const { return textColor; }
    void SetTextColor(const CColor& color) { SetAndRedraw(textColor, color); }
    void SetBackgroundColor(const CColor& color) { SetAndRedraw(backgroundColor, color); }
    void SetTransparent(bool value) { SetAndRedraw(transparent, value); }
    CTextFormat GetTextFormat() const { return format; }
    void SetTextFormat(const CTextFormat& newFormat);
    void SetAutoSize(bool autoWidth, bool autoHeight);
    void SetAutoSizeBoth(bool value) { SetAutoSize(value, value); }
    const char* GetText() const { return text->GetValue(); }
    // The text's extent with the drawer's font and format; a temporary surface without one.
    Core::C2DSize GetTextExtent(int width, IDrawSurface* surface);
    void UpdateAutoSize();

private:
    void OnTextChanged();

    Core::TIConstValue<const char*>* text;
    IFont* font;
    CTextFormat format;
    CColor textColor;
    CColor backgroundColor;
    bool transparent;
    bool autoWidth;
    bool autoHeight;
    Core::TCommand<CTextDrawer> textListener;
};

}  // namespace Graphics
}  // namespace Quarn
