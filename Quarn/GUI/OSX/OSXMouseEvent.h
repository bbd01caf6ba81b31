#pragma once

#include "Quarn/GUI/OSX/OSXNativeEvent.h"

namespace Quarn {
namespace GUI {
namespace Private {

// The framework's events over a Cocoa message; none owns the native event it reads.

class COSXMouseEvent : public virtual IMouseEvent
{
public:
    COSXMouseEvent(COSXNativeNSEvent* native, bool leftDown, bool thirdDown, bool rightDown)
        : native(native), rightDown(rightDown), leftDown(leftDown), thirdDown(thirdDown)
    {}

    INativeEvent& GetNativeEvent() override { return *native; }
    // The event's window location in the receiving view's top-left coordinates; (0, 0) without
    // an NSEvent or when the receiver is not a view.
    Core::C2DPoint GetPosition() const override;
    bool IsModifierDown(int kind) const override;
    bool IsButtonDown(int button) const override;
    bool IsAnyButtonDown() const override;

private:
    COSXNativeNSEvent* native;
    bool rightDown;
    bool leftDown;
    bool thirdDown;
};

class COSXMouseWheelEvent : public virtual IMouseWheelEvent
{
public:
    explicit COSXMouseWheelEvent(COSXNativeNSEvent* native) : native(native) {}

    INativeEvent& GetNativeEvent() override { return *native; }
    int GetDelta() const override;
    bool IsModifierDown(int kind) const override;

private:
    COSXNativeNSEvent* native;
};

class COSXKeyEvent : public virtual IKeyEvent
{
public:
    explicit COSXKeyEvent(COSXNativeNSEvent* native) : native(native) {}

    INativeEvent& GetNativeEvent() override { return *native; }
    int GetKeyCode() const override;
    int GetCharacter() const override;
    bool IsModifierDown(int kind) const override;
    bool IsValid() const override { return true; }

private:
    COSXNativeNSEvent* native;
};

// A Shift or Option change, reported as a key of its own.
class COSXModifierKeyEvent : public virtual IKeyEvent
{
public:
    COSXModifierKeyEvent(COSXNativeNSEvent* native, int keyCode) : native(native), keyCode(keyCode) {}

    INativeEvent& GetNativeEvent() override { return dummy; }
    int GetKeyCode() const override { return keyCode; }
    int GetCharacter() const override { return -1; }
    bool IsModifierDown(int kind) const override;
    bool IsValid() const override { return true; }

private:
    COSXNativeNSEvent* native;
    CDummyEvent dummy;
    int keyCode;
};

class COSXPositionEvent : public virtual IPositionEvent
{
public:
    explicit COSXPositionEvent(const Core::C2DPoint& point) : point(point) {}

    INativeEvent& GetNativeEvent() override { return dummy; }
    // The point is kept, but its only maker passes a frame origin in Cocoa coordinates, so the
    // event reports no position of its own.
    Core::C2DPoint GetPosition() const override { return Core::C2DPoint(0, 0); }

private:
    CDummyEvent dummy;
    Core::C2DPoint point;
};

class COSXSizeEvent : public virtual ISizeEvent
{
public:
    explicit COSXSizeEvent(const Core::C2DSize& size) : size(size) {}

    INativeEvent& GetNativeEvent() override { return dummy; }
    Core::C2DSize GetSize() const override { return size; }

private:
    CDummyEvent dummy;
    Core::C2DSize size;
};

class COSXOpenEvent : public virtual IWindowCreateEvent
{
public:
    explicit COSXOpenEvent(const Core::C2DRectangle& rectangle) : rectangle(rectangle) {}

    INativeEvent& GetNativeEvent() override { return dummy; }
    Core::C2DRectangle GetRectangle() const { return rectangle; }

private:
    CDummyEvent dummy;
    Core::C2DRectangle rectangle;
};

class COSXEnableEvent : public virtual IEnableEvent
{
public:
    explicit COSXEnableEvent(COSXNativeBoolEvent* native) : native(native) {}

    INativeEvent& GetNativeEvent() override { return *native; }
    bool IsEnabled() const override { return native->GetValue() != NO; }

private:
    COSXNativeBoolEvent* native;
};

}  // namespace Private
}  // namespace GUI
}  // namespace Quarn
