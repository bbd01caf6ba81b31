#pragma once

#include "Platform/AppKit/AppKit.h"
#include "Quarn/GUI/Event.h"

namespace Quarn {
namespace GUI {

// The Cocoa message behind an event: the receiving object, the selector and its argument, and
// the way on to the Cocoa superclass (default processing).
class INativeEvent
{
public:
    virtual void CallDefault(Class superclass) = 0;
    virtual id GetObject() = 0;
    virtual SEL GetSelector() = 0;
    virtual id GetNSEvent() = 0;
    virtual void* GetArgumentData() = 0;
    virtual ~INativeEvent() {}
};

namespace Private {

// A message without argument. Default processing sends the selector to the receiver with the
// superclass's implementation, when that class answers it.
class COSXNativeEvent : public virtual IEvent, public virtual INativeEvent
{
public:
    COSXNativeEvent(id object, SEL selector) : object(object), selector(selector) {}

    INativeEvent& GetNativeEvent() override { return *this; }
    void CallDefault(Class superclass) override;
    id GetObject() override { return object; }
    SEL GetSelector() override { return selector; }
    id GetNSEvent() override { return nullptr; }
    void* GetArgumentData() override { return nullptr; }

protected:
    // The superclass's implementation when it answers the selector, else null.
    IMP SuperImplementation(Class superclass) const;

    id object;
    SEL selector;
};

class COSXNativeNSEvent : public COSXNativeEvent
{
public:
    // The argument is kept only when it is an NSEvent.
    COSXNativeNSEvent(id object, SEL selector, id argument);

    void CallDefault(Class superclass) override;
    id GetNSEvent() override { return event; }

private:
    id event;
};

class COSXNativeDrawEvent : public COSXNativeEvent
{
public:
    COSXNativeDrawEvent(id object, SEL selector, NSRect rectangle)
        : COSXNativeEvent(object, selector), rectangle(rectangle)
    {}

    void CallDefault(Class superclass) override;
    void* GetArgumentData() override { return &rectangle; }

private:
    NSRect rectangle;
};

class COSXNativeHitTestEvent : public COSXNativeEvent
{
public:
    COSXNativeHitTestEvent(id object, SEL selector, NSPoint point)
        : COSXNativeEvent(object, selector), point(point), result(nullptr)
    {}

    void CallDefault(Class superclass) override;
    void* GetArgumentData() override { return &point; }
    id GetResult() const { return result; }
    void SetResult(id view) { result = view; }

private:
    NSPoint point;
    id result;
};

class COSXNativeBoolEvent : public COSXNativeEvent
{
public:
    COSXNativeBoolEvent(id object, SEL selector, BOOL value) : COSXNativeEvent(object, selector), value(value) {}

    void CallDefault(Class superclass) override;
    BOOL GetValue() const { return value; }

private:
    BOOL value;
};

class COSXNativeBoolReturnEvent : public COSXNativeEvent
{
public:
    COSXNativeBoolReturnEvent(id object, SEL selector) : COSXNativeEvent(object, selector), result(NO) {}

    void CallDefault(Class superclass) override;
    BOOL GetResult() const { return result; }
    void SetResult(BOOL value) { result = value; }

private:
    BOOL result;
};

class COSXNativeNotificationEvent : public COSXNativeEvent
{
public:
    COSXNativeNotificationEvent(id object, SEL selector, id notification)
        : COSXNativeEvent(object, selector), notification(notification)
    {}

    void CallDefault(Class superclass) override;
    id GetNotification() const { return notification; }

private:
    id notification;
};

// Carried by events without a Cocoa origin: answers nothing and does nothing.
class CDummyEvent : public virtual IEvent, public virtual INativeEvent
{
public:
    INativeEvent& GetNativeEvent() override { return *this; }
    void CallDefault(Class) override {}
    id GetObject() override { return nullptr; }
    SEL GetSelector() override { return nullptr; }
    id GetNSEvent() override { return nullptr; }
    void* GetArgumentData() override { return nullptr; }
};

// An event that hands out a native event it does not own.
class CEvent : public virtual IEvent
{
public:
    explicit CEvent(INativeEvent* native) : native(native) {}

    INativeEvent& GetNativeEvent() override { return *native; }

private:
    INativeEvent* native;
};

}  // namespace Private
}  // namespace GUI
}  // namespace Quarn
