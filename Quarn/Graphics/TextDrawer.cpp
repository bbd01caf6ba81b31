/*
 * Draws one observable text in its own font, colours and format, and keeps the drawer's size
 * fitted to the text on either axis when asked. The constructor subscribes to the text's change
 * event, and any change of text, font or format requests a redraw and reruns UpdateAutoSize. The
 * destructor unsubscribes and deletes the font clone the drawer owns.
 */
#include "Quarn/Graphics/TextDrawer.h"

#include "Quarn/Graphics/Font.h"

namespace Quarn {
namespace Graphics {

CTextDrawer::CTextDrawer(Core::TIConstValue<const char*>& text)
    : text(&text),
      font(CFont::GetDefaultFont()->Clone()),
      transparent(false),
      autoWidth(true),
      autoHeight(true),
      textListener(this, &CTextDrawer::OnTextChanged)
{
    // A constructor that throws runs no destructor: its font and its listener go here.
    try
    {
        text.GetValueChangedEvent().AddListener(textListener);
        UpdateAutoSize();
    }
    catch (...)
    {
        text.GetValueChangedEvent().RemoveListener(&textListener);
        delete font;
        throw;
    }
}

CTextDrawer::~CTextDrawer()
{
    text->GetValueChangedEvent().RemoveListener(&textListener);
    delete font;
}

void CTextDrawer::Draw(IDrawSurface& surface, const ISimple2DRegion*)
{
    // The region is ignored: the background and the text always cover the whole drawer.
    const Core::C2DRectangle whole(0, 0, GetSize().width, GetSize().height);
    // Saved and restored around the pen, font and brush changes so they do not carry over to
    // whatever draws next.
    surface.SaveState();
    surface.SetPenColor(textColor);
    surface.SetTransparentBackground(transparent);
    surface.SetFont(*font);
    if (!transparent)
    {
        surface.SetBrushColor(backgroundColor);
        surface.FillRectangle(whole);
    }
    surface.DrawText(text->GetValue(), whole, format);
    surface.RestoreState();
}

void CTextDrawer::SetFont(const IFont& newFont)
{
    // Cloned before the old font is deleted, so a throwing Clone leaves the drawer with its
    // previous font.
    IFont* copy = newFont.Clone();
    delete font;
    font = copy;
    NotifyRedraw();
    UpdateAutoSize();
}

void CTextDrawer::SetTextFormat(const CTextFormat& newFormat)
{
    format = newFormat;
    NotifyRedraw();
    UpdateAutoSize();
}

void CTextDrawer::SetAutoSize(bool width, bool height)
{
    // An unchanged setting returns early and triggers no resize.
    if (width == autoWidth && height == autoHeight)
        return;
    autoWidth = width;
    autoHeight = height;
    UpdateAutoSize();
}

Core::C2DSize CTextDrawer::GetTextExtent(int width, IDrawSurface* surface)
{
    return Graphics::GetTextExtent(text->GetValue(), format, width, font, surface);
}

void CTextDrawer::UpdateAutoSize()
{
    if (!autoWidth && !autoHeight)
        return;
    // A fixed axis keeps its current size: with only height automatic, the text is measured within
    // the current width, and the result takes that width back.
    Core::C2DSize extent = GetTextExtent(autoWidth ? 0 : GetSize().width, nullptr);
    if (!autoHeight)
        extent.height = GetSize().height;
    if (!autoWidth)
        extent.width = GetSize().width;
    SetSize(extent);
}

void CTextDrawer::OnTextChanged()
{
    NotifyRedraw();
    UpdateAutoSize();
}

}  // namespace Graphics
}  // namespace Quarn
