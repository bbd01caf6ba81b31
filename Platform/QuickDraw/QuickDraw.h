#pragma once

// The classic drawing calls of the host library's own views: QuickDraw ports, regions, colours,
// pens, shapes, text and pictures, the screen devices, the Control Manager, TextEdit and icon
// plotting. Each call is recorded with its arguments (Platform/QuickDraw/Recorder.h); ports draw
// into a software bitmap where that is simple (rectangles, ovals, lines, erasing, scrolling);
// text, pictures, icons and controls are recorded only.

#include <cstdint>

#include "Platform/Carbon/Carbon.h"

extern "C" {

struct RGBColor
{
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

struct Pattern
{
    uint8_t pat[8];
};

struct FontInfo
{
    int16_t ascent;
    int16_t descent;
    int16_t widMax;
    int16_t leading;
};

typedef GrafPtr CGrafPtr;
typedef struct OpaqueWindowPtr* WindowRef;
typedef struct OpaqueRgnHandle* RgnHandle;
typedef struct OpaquePixPatHandle* PixPatHandle;
typedef struct OpaquePolyHandle* PolyHandle;
typedef struct OpaqueGDHandle* GDHandle;
typedef Handle PicHandle;
typedef struct OpaqueControlRef* ControlRef;
typedef struct OpaqueTEHandle* TEHandle;
typedef int16_t ControlPartCode;

enum
{
    srcCopy = 0,
    srcOr = 1,
    patCopy = 8,
    normal = 0,
    bold = 1,
    teFlushDefault = 0,
    teCenter = 1,
    teFlushRight = -1,
    teFlushLeft = -2
};

// Ports.
void GetPort(GrafPtr* port);
int16_t GetPortTextFont(CGrafPtr port);
int16_t GetPortTextSize(CGrafPtr port);
int16_t GetPortTextFace(CGrafPtr port);
int16_t GetPortTextMode(CGrafPtr port);
void SetPort(GrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);
WindowRef GetWindowFromPort(CGrafPtr port);
void SetOrigin(int16_t h, int16_t v);
void GlobalToLocal(Point* point);
void LocalToGlobal(Point* point);
void InvalWindowRect(WindowRef window, const Rect* bounds);

// Regions (here: unions of rectangles).
RgnHandle NewRgn(void);
void DisposeRgn(RgnHandle region);
void GetClip(RgnHandle region);
void SetClip(RgnHandle region);
void ClipRect(const Rect* rect);
void RectRgn(RgnHandle region, const Rect* rect);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle result);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle result);
Boolean EmptyRgn(RgnHandle region);
Rect* GetRegionBounds(RgnHandle region, Rect* bounds);
RgnHandle GetGrayRgn(void);

// Rectangle and point arithmetic (not recorded).
Boolean SectRect(const Rect* a, const Rect* b, Rect* result);
void UnionRect(const Rect* a, const Rect* b, Rect* result);
Boolean EmptyRect(const Rect* rect);
Boolean PtInRect(Point point, const Rect* rect);
void OffsetRect(Rect* rect, int16_t dh, int16_t dv);
void InsetRect(Rect* rect, int16_t dh, int16_t dv);
int16_t PtToAngle(const Rect* rect, Point point, int16_t* angle);

// Colours, pens and patterns.
void RGBForeColor(const RGBColor* colour);
void RGBBackColor(const RGBColor* colour);
void GetForeColor(RGBColor* colour);
void GetBackColor(RGBColor* colour);
void PenMode(int16_t mode);
void PenSize(int16_t width, int16_t height);
void PenNormal(void);
void TextMode(int16_t mode);
void BackPat(const Pattern* pattern);
void BackPixPat(PixPatHandle pattern);
PixPatHandle GetPortBackPixPat(CGrafPtr port, PixPatHandle into);
Pattern* GetQDGlobalsWhite(Pattern* pattern);
Pattern* GetQDGlobalsBlack(Pattern* pattern);
PixPatHandle NewPixPat(void);
PixPatHandle GetPixPat(int16_t id);  // from the current resource files' 'ppat'
void DisposePixPat(PixPatHandle pattern);

// Drawing.
void MoveTo(int16_t h, int16_t v);
void LineTo(int16_t h, int16_t v);
void PaintRect(const Rect* rect);
void EraseRect(const Rect* rect);
void FrameRect(const Rect* rect);
void PaintOval(const Rect* rect);
void EraseOval(const Rect* rect);
void FrameOval(const Rect* rect);
PolyHandle OpenPoly(void);
void ClosePoly(void);
void KillPoly(PolyHandle polygon);
void FillPoly(PolyHandle polygon, const Pattern* pattern);
void ScrollRect(const Rect* rect, int16_t dh, int16_t dv, RgnHandle updateRegion);
void DrawPicture(PicHandle picture, const Rect* destination);
OSErr PlotIcon(const Rect* rect, Handle icon);

// Text: every character is 6 pixels wide; ascent 9, descent 2, leading 1 at any size.
void TextFont(int16_t font);
void TextSize(int16_t size);
void TextFace(int16_t face);
void GetFontInfo(FontInfo* info);
int16_t TextWidth(const void* text, int16_t first, int16_t count);
int16_t StringWidth(ConstStr255Param text);
void DrawText(const void* text, int16_t first, int16_t count);
void DrawString(ConstStr255Param text);
void GetIndString(Str255 text, int16_t listID, int16_t index);

// Screen devices: one main device over the screen rectangle the test sets (1024 x 768 at first).
GDHandle GetDeviceList(void);
GDHandle GetNextDevice(GDHandle device);
Rect GetDeviceRect(GDHandle device);

// Controls.
ControlRef NewControl(WindowRef window, const Rect* bounds, ConstStr255Param title, Boolean visible,
                      int16_t value, int16_t minimum, int16_t maximum, int16_t procID, intptr_t reference);
ControlRef GetNewControl(int16_t resourceID, WindowRef window);
void DisposeControl(ControlRef control);
void ShowControl(ControlRef control);
void Draw1Control(ControlRef control);
ControlPartCode TrackControl(ControlRef control, Point start, void* action);
void MoveControl(ControlRef control, int16_t h, int16_t v);
Rect* GetControlBounds(ControlRef control, Rect* bounds);

// TextEdit.
void TETextBox(const void* text, long length, const Rect* box, int16_t justification);
TEHandle TENew(const Rect* destination, const Rect* view);
void TEDispose(TEHandle record);
void TESetText(const void* text, long length, TEHandle record);
void TESetSelect(long start, long end, TEHandle record);
void TESetAlignment(int16_t justification, TEHandle record);
void TEActivate(TEHandle record);
void TEDeactivate(TEHandle record);
void TEKey(int16_t key, TEHandle record);
void TEClick(Point where, Boolean extend, TEHandle record);
void TEIdle(TEHandle record);
void TEUpdate(const Rect* area, TEHandle record);
// The record's text; the handle's size is the text's length.
Handle TEGetText(TEHandle record);

}  // extern "C"
