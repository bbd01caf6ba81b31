/*
 * Draws a view's text in a box with QuickDraw and TextEdit, and takes its text and justification
 * from a parsed description. DrawContents erases the area and then draws the text. DrawStaticText
 * saves the port's font, size, face, mode and colours, sets the view's own, calls DrawTextBox and
 * then restores them. DrawTextBox wraps the text when the box is at least one line tall; otherwise
 * it draws only the first line, and only if the box is at most 2 pixels short of a line. SetText
 * stores at most 255 characters and asks for a redraw only when the text changes.
 */
#include "HostPluginLibrary/Views/StaticTextView.h"

#include <algorithm>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

void CStaticTextView::GetTextRect(Rect* inOut) const
{
    if (!inOut)
    {
        return;
    }
    // The rectangle is inset 3 at the top and bottom, 1 on the left and 3 on the right. Example:
    // top 0, bottom 30 gives 3..27, a height of 24. That is shifted down by (24 - 11) / 2 + 1 = 7
    // to 10..34, and then the top is raised by 2 to 8.
    Rect r = {static_cast<int16_t>(inOut->top + 3), static_cast<int16_t>(inOut->left + 1),
              static_cast<int16_t>(inOut->bottom - 3), static_cast<int16_t>(inOut->right - 3)};
    int height = r.bottom - r.top;
    if (height > 11)
    {
        OffsetRect(&r, 0, static_cast<int16_t>((height - 11) / 2 + 1));
    }
    r.top = static_cast<int16_t>(r.top - 2);
    *inOut = r;
}

void CStaticTextView::GetForeColor(RGBColor* out) const
{
    // A text whose parent is disabled does not take the host's highlight colour.
    bool parentEnabled = GetParent() && GetParent()->IsEnabled();
    IndicatorColor(parentEnabled, out);
}

void CStaticTextView::DrawContents(const Rect* area)
{
    // Erasing comes first because the text is drawn in srcOr mode, which only adds glyph pixels,
    // so earlier text would otherwise stay visible.
    EraseBackground(area);
    DrawStaticText(area);
}

void CStaticTextView::DrawStaticText(const Rect*)
{
    // The port is shared with other drawing, so every text and colour setting changed below is
    // saved here and put back after the text is drawn.
    GrafPtr current = nullptr;
    ::GetPort(&current);
    RGBColor savedFore, savedBack;
    ::GetForeColor(&savedFore);
    ::GetBackColor(&savedBack);
    int16_t savedFont = GetPortTextFont(current), savedSize = GetPortTextSize(current);
    int16_t savedFace = GetPortTextFace(current), savedMode = GetPortTextMode(current);

    Rect box = GetRect();
    InsetRect(&box, 3, 3);
    RGBColor colour;
    // These unqualified calls reach the view's own colour methods, unlike the ::GetForeColor and
    // ::GetBackColor calls above, which read the port.
    GetBackColor(&colour);
    RGBBackColor(&colour);
    GetForeColor(&colour);
    RGBForeColor(&colour);
    TextFont(GetFont());
    TextSize(GetSize());
    TextFace(GetFace());
    TextMode(srcOr);
    // The text is held to 255 characters, so its size always fits the int16_t length.
    DrawTextBox(text.data(), static_cast<int16_t>(text.size()), &box, justification);

    TextFont(savedFont);
    TextSize(savedSize);
    TextFace(savedFace);
    TextMode(savedMode);
    RGBForeColor(&savedFore);
    RGBBackColor(&savedBack);
}

void CStaticTextView::DrawTextBox(const char* textData, int16_t length, const Rect* box, int16_t justify)
{
    if (!box)
    {
        return;
    }
    FontInfo info;
    GetFontInfo(&info);
    int lineHeight = info.ascent + info.descent + info.leading;
    int boxHeight = box->bottom - box->top;
    // With a line height of 12, a box of 12 or more is wrapped by TETextBox. A box of 10 or 11
    // gets the single-line path below, and a box of 9 or less draws nothing.
    if (boxHeight >= lineHeight)
    {
        TETextBox(textData, length, box, justify);
        return;
    }
    if (boxHeight + 2 < lineHeight)
    {
        return;
    }
    // Only the first line is drawn: count stops at the first carriage return or line feed.
    int count = 0;
    while (count < length && textData[count] != '\r' && textData[count] != '\n')
    {
        ++count;
    }
    if (count < length)
    {
        ++count;  // the line break belongs to the line
    }
    int boxWidth = box->right - box->left;
    // Characters are dropped from the end until the line fits the box width; if none fit, nothing
    // is drawn.
    while (count > 0 && TextWidth(textData, 0, static_cast<int16_t>(count)) > boxWidth)
    {
        --count;
    }
    if (count == 0)
    {
        return;
    }
    // The line box starts 2 pixels above the box and is one full line tall, so it can reach past
    // the bottom of a box that is up to 2 pixels short. It is erased before drawing.
    Rect lineBox = {static_cast<int16_t>(box->top - 2), box->left, static_cast<int16_t>(box->top - 2 + lineHeight),
                    box->right};
    EraseRect(&lineBox);
    int width = TextWidth(textData, 0, static_cast<int16_t>(count));
    int h = box->left;
    if (justify == teFlushRight)
    {
        h = box->right - width;
    }
    else if (justify == teCenter)
    {
        // Example: a box width of 100 and a text width of 40 start the text 30 pixels in from the
        // left.
        h = box->left + (boxWidth - width) / 2;
    }
    ::MoveTo(static_cast<int16_t>(h), static_cast<int16_t>(lineBox.bottom - info.descent));
    DrawText(textData, 0, static_cast<int16_t>(count));
}

void CStaticTextView::ReadDescription(CDescriptionReader& reader)
{
    // The base class reads its groups first; this view then takes the next group, and NextGroup
    // throws when none is left.
    CCustomView::ReadDescription(reader);
    for (const SParseNode* node = reader.NextGroup(); node; node = node->next)
    {
        // Justification keywords can appear anywhere in the group, and the last one wins.
        if (IsKeyword(node, kKeyLeft))
        {
            justification = teFlushLeft;
        }
        else if (IsKeyword(node, kKeyRight))
        {
            justification = teFlushRight;
        }
        else if (IsKeyword(node, kKeyCenter))
        {
            justification = teCenter;
        }
        else if (IsKeyword(node, kKeyDefault))
        {
            justification = teFlushDefault;
        }
        else
        {
            // Any other element must be a string or Expect throws; all strings are joined in
            // order, and the result is cut to 255 characters.
            Expect(node, kNodeString);
            text += StringOf(node);
            if (text.size() > 255)
            {
                text.resize(255);
            }
        }
    }
}

void CStaticTextView::SetText(ConstStr255Param newText)
{
    if (!newText)
    {
        return;
    }
    // The parameter is a length-prefixed string: byte 0 is the count, and the characters follow
    // it.
    std::string value(reinterpret_cast<const char*>(newText + 1), newText[0]);
    // Setting the same text again causes no redraw.
    if (value == text)
    {
        return;
    }
    text = value;
    // A redraw is asked for only when the view has a port. The parent updates the view's rectangle
    // when there is a parent, otherwise the view updates itself.
    if (GetPort())
    {
        CViewFocus focus(*this, nullptr);
        Rect bounds = GetRect();
        if (GetParent())
        {
            GetParent()->Update(&bounds);
        }
        else
        {
            Update(&bounds);
        }
    }
}

void CStaticTextView::SetText(const char* newText)
{
    Str255 pascal;
    // A null pointer becomes an empty text, and a longer text is cut to 255 characters, which is
    // what a length byte can count.
    size_t length = newText ? std::min<size_t>(std::char_traits<char>::length(newText), 255) : 0;
    pascal[0] = static_cast<unsigned char>(length);
    std::copy(newText, newText + length, pascal + 1);
    SetText(pascal);
}
