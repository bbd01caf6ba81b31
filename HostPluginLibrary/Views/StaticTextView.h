#pragma once

#include <string>

#include "HostPluginLibrary/Views/CustomView.h"

// A text drawn in the dialog's small font (3, 9, plain): wrapped with TextEdit in a box of at least
// one line, otherwise its first line on a line box that starts 2 pixels above the box.
class CStaticTextView : public CCustomView
{
public:
    virtual int16_t GetFont() const { return 3; }
    virtual int16_t GetSize() const { return 9; }
    virtual int16_t GetFace() const { return normal; }
    // Narrows a rectangle to the text area, centred on an 11-pixel line.
    virtual void GetTextRect(Rect* inOut) const;
    virtual void DrawStaticText(const Rect* area);
    virtual void DrawTextBox(const char* text, int16_t length, const Rect* box, int16_t justification);

    void GetForeColor(RGBColor* out) const override;
    void DrawContents(const Rect* area) override;
    void ReadDescription(CDescriptionReader& reader) override;

    void SetText(ConstStr255Param text);
    void SetText(const char* text);
    const std::string& GetText() const { return text; }
    int16_t GetJustification() const { return justification; }

private:
    std::string text;  // up to 255 characters
    int16_t justification = teFlushDefault;
};
