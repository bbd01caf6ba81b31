/*
 * Provides test doubles for the viewer tests: CRecordingSurface turns each drawing call it
 * receives into a CCall appended to its public calls list, and CFunction and CBinaryFunction route
 * GetValue to a stored lambda. Integer-coordinate drawing is converted to float points and flagged
 * whole, while float drawing is stored as given and flagged not whole. Each line or point record
 * copies the pen colour current at that moment, so SetPenColor must come before the drawing it
 * should colour. Text positions and boxes are shifted by the origin built up through Translate;
 * lines, points and images are stored untranslated. Tests read the record back through the public
 * fields or through Of.
 */
#pragma once

// A drawing surface that records what the viewers draw, and function objects made of lambdas,
// for the viewer tests.

#include <functional>
#include <string>
#include <vector>

#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Math/Function.h"

namespace ViewerTest {

// One drawing call: its kind and its points (whole-pixel calls give whole floats).
struct CCall
{
    std::string kind;  // "line", "polyline", "point", "points", "text", "bitmap", "image", "pen"
    std::vector<Quarn::Core::C2DFloatPoint> points;
    std::string text;
    // Copied from the current pen by Add; text, image and bitmap records leave it
    // default-constructed.
    Quarn::Graphics::CColor color;
    // Only the float overloads of lines, polylines, points and point lists set this to false; pen,
    // text, image and bitmap records keep true.
    bool whole = true;
    // Of a bitmap or an image; the box of a text drawn in one.
    Quarn::Core::C2DRectangle source, destination;
};

// Drawing calls with nothing worth checking here (rectangles, fills, brush, font, layers, tiled
// images, point-and-size bitmaps, clipping) do nothing, and its queries return null or
// default-constructed values.
class CRecordingSurface : public virtual Quarn::Graphics::IDrawSurface
{
public:
    typedef Quarn::Core::C2DPoint P;
    typedef Quarn::Core::C2DFloatPoint F;

    CGContextRef GetNativeContext() override { return nullptr; }
    // The pen is stored before Add, so the recorded "pen" entry carries the new colour and no
    // points.
    void SetPenColor(const Quarn::Graphics::CColor& c) override
    {
        pen = c;
        Add("pen", {}, true);
    }
    void SetPenStyle(int s) override { style = s; }
    void DrawLine(const P& a, const P& b) override { Add("line", {ToF(a), ToF(b)}, true); }
    // Converts each of the n points in order; an n of zero or less records a polyline with no
    // points.
    void DrawPolyline(const P* p, int n) override
    {
        std::vector<F> v;
        for (int i = 0; i < n; ++i)
            v.push_back(ToF(p[i]));
        Add("polyline", v, true);
    }
    void DrawPoint(const P& p) override { Add("point", {ToF(p)}, true); }
    void DrawPoints(const P* p, int n) override
    {
        std::vector<F> points;
        for (int i = 0; i < n; ++i)
            points.push_back(ToF(p[i]));
        Add("points", points, true);
    }
    void DrawRectangle(const Quarn::Core::C2DRectangle&) override {}
    // Float overloads keep the coordinates exact and mark the record not whole, so a test can tell
    // which overload a viewer chose.
    void DrawLine(const F& a, const F& b) override { Add("line", {a, b}, false); }
    void DrawPolyline(const F* p, int n) override { Add("polyline", std::vector<F>(p, p + n), false); }
    void DrawPoint(const F& p) override { Add("point", {p}, false); }
    void DrawPoints(const F* p, int n) override { Add("points", std::vector<F>(p, p + n), false); }
    void SetBrushColor(const Quarn::Graphics::CColor&) override {}
    void FillRectangle(const Quarn::Core::C2DRectangle&) override {}
    // Point-and-size image calls become rectangles of the same size z at source s and destination
    // d; the alpha byte of the next overload is dropped.
    void DrawImage(const Quarn::Graphics::IImage&, const P& s, const P& d, const Quarn::Core::C2DSize& z) override
    {
        Image(Quarn::Core::C2DRectangle(s, z), Quarn::Core::C2DRectangle(d, z));
    }
    void DrawImage(const Quarn::Graphics::IImage&, const P& s, const P& d, const Quarn::Core::C2DSize& z,
                   unsigned char) override
    {
        Image(Quarn::Core::C2DRectangle(s, z), Quarn::Core::C2DRectangle(d, z));
    }
    void DrawImage(const Quarn::Graphics::IImage&, const Quarn::Core::C2DRectangle& s,
                   const Quarn::Core::C2DRectangle& d) override
    {
        Image(s, d);
    }
    void DrawBitmap(const Quarn::Graphics::IBitmap&, const P&, const P&, const Quarn::Core::C2DSize&) override {}
    void DrawBitmap(const Quarn::Graphics::IBitmap&, const P&, const P&, const Quarn::Core::C2DSize&, unsigned char) override {}
    // Only the rectangle overload of DrawBitmap is recorded; it also keeps the address of the last
    // bitmap drawn, which the surface does not own.
    void DrawBitmap(const Quarn::Graphics::IBitmap& b, const Quarn::Core::C2DRectangle& s,
                    const Quarn::Core::C2DRectangle& d) override
    {
        CCall call;
        call.kind = "bitmap";
        call.source = s;
        call.destination = d;
        calls.push_back(call);
        bitmap = &b;
    }
    void DrawImageLayer(const Quarn::Graphics::IImage&, const P&) override {}
    void DrawImageLayer(const Quarn::Graphics::IImage&, const P&, unsigned char) override {}
    void DrawImageLayer(const Quarn::Graphics::IImage&, const Quarn::Core::C2DRectangle&) override {}
    void DrawTiledImage(const Quarn::Graphics::IImage&, const Quarn::Core::C2DRectangle&, const P&,
                        unsigned char) override {}
    void DrawText(const char* t, const P& p) override { Text(t, p); }
    // Records the text at r's corner, then sets its destination box to r moved by the origin with
    // its size unchanged: after Translate((5, 3)), a 40 × 12 box at (10, 10) is stored at (15,
    // 13), still 40 × 12.
    void DrawText(const char* t, const Quarn::Core::C2DRectangle& r, const Quarn::Graphics::CTextFormat&) override
    {
        Text(t, r.position);
        calls.back().destination = Quarn::Core::C2DRectangle(P(r.position.x + origin.x, r.position.y + origin.y), r.size);
    }
    void SetFont(const Quarn::Graphics::IFont&) override {}
    void SetTransparentBackground(bool t) override { transparent = t; }
    // Both text-extent queries return a default-constructed size whatever the text.
    Quarn::Core::C2DSize GetTextExtent(const char*) override { return Quarn::Core::C2DSize(); }
    Quarn::Core::C2DSize GetTextExtent(const char*, const Quarn::Graphics::CTextFormat&, int) override
    {
        return Quarn::Core::C2DSize();
    }
    // Offsets add up: Translate((5, 3)) then Translate((-2, 1)) leaves the origin at (3, 4); only
    // text records use it.
    void Translate(const P& o) override
    {
        origin.x += o.x;
        origin.y += o.y;
    }
    P GetOrigin() override { return origin; }
    Quarn::Core::C2DRectangle GetClipRectangle() override { return Quarn::Core::C2DRectangle(); }
    void ClipToRectangle(const Quarn::Core::C2DRectangle&) override {}
    // Only counts nesting, and neither call saves or restores pen, origin or style; a viewer that
    // pairs its calls leaves saves back at 0.
    void SaveState() override { ++saves; }
    void RestoreState() override { --saves; }
    Quarn::Graphics::IBitmap* GetBitmap() override { return nullptr; }
    const Quarn::Graphics::IBitmap* GetBitmap() const override { return nullptr; }

    // Copies out the records of one kind in the order they were made; a kind never recorded gives
    // an empty vector.
    std::vector<CCall> Of(const std::string& kind) const
    {
        std::vector<CCall> found;
        for (const CCall& c : calls)
            if (c.kind == kind)
                found.push_back(c);
        return found;
    }

    // Every recorded call in order, public so tests can read or clear it directly.
    std::vector<CCall> calls;
    Quarn::Graphics::CColor pen;
    int style = 0;
    bool transparent = false;
    int saves = 0;
    P origin;
    // Last bitmap passed to the rectangle DrawBitmap; null until that is called.
    const Quarn::Graphics::IBitmap* bitmap = nullptr;

private:
    static F ToF(const P& p) { return F(float(p.x), float(p.y)); }
    // The colour comes from the current pen, so a line drawn before any SetPenColor gets the pen's
    // default-constructed colour.
    void Add(const char* kind, const std::vector<F>& points, bool whole)
    {
        CCall call;
        call.kind = kind;
        call.points = points;
        call.whole = whole;
        call.color = pen;
        calls.push_back(call);
    }
    void Image(const Quarn::Core::C2DRectangle& s, const Quarn::Core::C2DRectangle& d)
    {
        CCall call;
        call.kind = "image";
        call.source = s;
        call.destination = d;
        calls.push_back(call);
    }
    // Shifts the position by the origin at the moment of drawing; a later Translate does not
    // change the record.
    void Text(const char* t, const P& p)
    {
        CCall call;
        call.kind = "text";
        call.text = t;
        call.points.push_back(F(float(p.x + origin.x), float(p.y + origin.y)));
        calls.push_back(call);
    }
};

// A one-variable function made of a lambda.
class CFunction : public Quarn::Math::IFunction
{
public:
    explicit CFunction(std::function<float(float)> f) : f(std::move(f)) {}
    float GetValue(float x) const override { return f(x); }
    // The clone holds a copy of the std::function, so it runs a copy of the same lambda; anything
    // captured by reference is still shared.
    Quarn::Math::IFunction* Clone() const override { return new CFunction(f); }
    const char* GetTypeId() const override { return "TestFunction"; }
    // Both serialization calls report success without reading or writing anything.
    bool Serialize(Quarn::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Quarn::Serialization::IReadDataStream&) override { return true; }

private:
    std::function<float(float)> f;
};

// A two-variable function made of a lambda that counts how often it is evaluated.
class CBinaryFunction : public Quarn::Math::IBinaryFunction
{
public:
    explicit CBinaryFunction(std::function<float(float, float)> f) : f(std::move(f)) {}
    float GetValue(float x, float y) const override
    {
        // calls is mutable so that the const GetValue can still count evaluations.
        ++calls;
        return f(x, y);
    }
    // The clone starts its own count at zero; evaluations of the clone are not added to this
    // object's calls.
    Quarn::Math::IBinaryFunction* Clone() const override { return new CBinaryFunction(f); }
    const char* GetTypeId() const override { return "TestBinaryFunction"; }
    bool Serialize(Quarn::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Quarn::Serialization::IReadDataStream&) override { return true; }

    mutable int calls = 0;

private:
    std::function<float(float, float)> f;
};

}  // namespace ViewerTest
