#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Builtin.h"
#include "Platform/Folders/PreferencesFolder.h"

namespace {

// Strings ---------------------------------------------------------------------------------------

class CStringState : public CObjCState
{
public:
    std::string text;
    std::u16string units;

    void Set(const char* utf8)
    {
        text = utf8 != nullptr ? utf8 : "";
        units.clear();
        for (size_t i = 0; i < text.size();)
        {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            size_t length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            uint32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
            if ((c >= 0x80 && c < 0xC0) || i + length > text.size())
                code = 0xFFFD, length = 1;
            for (size_t k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += length;
            if (code >= 0x10000)
            {
                code -= 0x10000;
                units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
                units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
            }
            else
                units.push_back(static_cast<char16_t>(code));
        }
    }
};

id StringInit(id self, SEL)
{
    if (CStringState* s = ObjCStateOf<CStringState>(self))
        s->Set("");
    return self;
}

id StringInitWithUTF8(id self, SEL, const char* text)
{
    if (CStringState* s = ObjCStateOf<CStringState>(self))
        s->Set(text);
    return self;
}

const char* StringUTF8(id self, SEL)
{
    CStringState* s = ObjCStateOf<CStringState>(self);
    return s != nullptr ? s->text.c_str() : "";
}

NSUInteger StringLength(id self, SEL)
{
    CStringState* s = ObjCStateOf<CStringState>(self);
    return s != nullptr ? s->units.size() : 0;
}

unichar StringCharacterAt(id self, SEL, NSUInteger index)
{
    CStringState* s = ObjCStateOf<CStringState>(self);
    return s != nullptr && index < s->units.size() ? static_cast<unichar>(s->units[index]) : 0;
}

BOOL StringIsEqual(id self, SEL, id other)
{
    return NSStringToStd(self) == NSStringToStd(other) && other != nullptr ? YES : NO;
}

const ObjCMethodEntry stringMethods[] = {
    {"init", ObjCImp(StringInit), "@@:"},
    {"initWithUTF8String:", ObjCImp(StringInitWithUTF8), "@@:*"},
    {"UTF8String", ObjCImp(StringUTF8), "*@:"},
    {"length", ObjCImp(StringLength), "Q@:"},
    {"characterAtIndex:", ObjCImp(StringCharacterAt), "S@:Q"},
    {"isEqualToString:", ObjCImp(StringIsEqual), "c@:@"},
    {"isEqual:", ObjCImp(StringIsEqual), "c@:@"},
};

// Arrays ----------------------------------------------------------------------------------------

class CArrayState : public CObjCState
{
public:
    std::vector<id> objects;
    ~CArrayState() override
    {
        for (id object : objects)
            objc_release(object);
    }
};

NSUInteger ArrayCount(id self, SEL)
{
    CArrayState* a = ObjCStateOf<CArrayState>(self);
    return a != nullptr ? a->objects.size() : 0;
}

id ArrayObjectAt(id self, SEL, NSUInteger index)
{
    CArrayState* a = ObjCStateOf<CArrayState>(self);
    return a != nullptr && index < a->objects.size() ? a->objects[index] : nullptr;
}

const ObjCMethodEntry arrayMethods[] = {
    {"count", ObjCImp(ArrayCount), "Q@:"},
    {"objectAtIndex:", ObjCImp(ArrayObjectAt), "@@:Q"},
};

// Notifications ---------------------------------------------------------------------------------

class CNotificationState : public CObjCState
{
public:
    id name = nullptr;
    id object = nullptr;  // not retained, as the sender outlives the delivery
    ~CNotificationState() override { objc_release(name); }
};

id NotificationName(id self, SEL)
{
    CNotificationState* n = ObjCStateOf<CNotificationState>(self);
    return n != nullptr ? n->name : nullptr;
}

id NotificationObject(id self, SEL)
{
    CNotificationState* n = ObjCStateOf<CNotificationState>(self);
    return n != nullptr ? n->object : nullptr;
}

const ObjCMethodEntry notificationMethods[] = {
    {"name", ObjCImp(NotificationName), "@@:"},
    {"object", ObjCImp(NotificationObject), "@@:"},
};

struct CObservation
{
    id observer;
    SEL selector;
    std::string name;  // empty: every name
    bool anyName;
    id object;
};

class CCenterState : public CObjCState
{
public:
    std::recursive_mutex lock;
    std::vector<CObservation> observations;
};

void CenterAddObserver(id self, SEL, id observer, SEL selector, id name, id object)
{
    CCenterState* c = ObjCStateOf<CCenterState>(self);
    if (c == nullptr || observer == nullptr || selector == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(c->lock);
    c->observations.push_back(CObservation{observer, selector, NSStringToStd(name), name == nullptr, object});
}

void CenterRemoveObserverNameObject(id self, SEL, id observer, id name, id object)
{
    CCenterState* c = ObjCStateOf<CCenterState>(self);
    if (c == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(c->lock);
    const std::string text = name != nullptr ? NSStringToStd(name) : std::string();
    // Removed in place, which allocates nothing: a view's teardown removes its observations.
    c->observations.erase(std::remove_if(c->observations.begin(), c->observations.end(),
                                         [&](const CObservation& o) {
                                             return o.observer == observer && (name == nullptr || o.name == text) &&
                                                    (object == nullptr || o.object == object);
                                         }),
                          c->observations.end());
}

void CenterRemoveObserver(id self, SEL selector, id observer)
{
    CenterRemoveObserverNameObject(self, selector, observer, nullptr, nullptr);
}

// A new notification with one reference.
id MakeNotification(id name, id object)
{
    id notification = objc_alloc(BuiltinClass("NSNotification"));
    if (CNotificationState* n = ObjCStateOf<CNotificationState>(notification))
    {
        n->name = objc_retain(name);
        n->object = object;
    }
    return notification;
}

void CenterPost(id self, SEL, id name, id object)
{
    CCenterState* c = ObjCStateOf<CCenterState>(self);
    if (c == nullptr || name == nullptr)
        return;
    const std::string text = NSStringToStd(name);
    std::vector<CObservation> matching;
    {
        std::lock_guard<std::recursive_mutex> guard(c->lock);
        for (const CObservation& o : c->observations)
            if ((o.anyName || o.name == text) && (o.object == nullptr || o.object == object))
                matching.push_back(o);
    }
    // Let go of however the post ends, an observer running out of memory included.
    std::unique_ptr<objc_object, void (*)(id)> notification(MakeNotification(name, object),
                                                            [](id held) { objc_release(held); });
    for (const CObservation& o : matching)
    {
        // An observer removed by an earlier one during this post is not called any more.
        bool still = false;
        {
            std::lock_guard<std::recursive_mutex> guard(c->lock);
            for (const CObservation& current : c->observations)
                still = still || (current.observer == o.observer && current.selector == o.selector);
        }
        if (still)
            objc_msgSend<void, id>(o.observer, o.selector, notification.get());
    }
}

const ObjCMethodEntry centerMethods[] = {
    {"addObserver:selector:name:object:", ObjCImp(CenterAddObserver), "v@:@:@@"},
    {"removeObserver:", ObjCImp(CenterRemoveObserver), "v@:@"},
    {"removeObserver:name:object:", ObjCImp(CenterRemoveObserverNameObject), "v@:@@@"},
    {"postNotificationName:object:", ObjCImp(CenterPost), "v@:@@"},
};

id ConstantString(const char* text)
{
    return objc_retain(NSString_stringWithUTF8String(text));
}

}  // namespace

Class NSStringClass()
{
    static Class cls = MakeBuiltin<CStringState>("NSString", NSObjectClass(), stringMethods);
    return cls;
}

Class NSArrayClass()
{
    static Class cls = MakeBuiltin<CArrayState>("NSArray", NSObjectClass(), arrayMethods);
    return cls;
}

id NSString_stringWithUTF8String(const char* text)
{
    return objc_autorelease(ObjCSend<id>(objc_alloc(NSStringClass()), "initWithUTF8String:", text));
}

std::string NSStringToStd(id string)
{
    if (CStringState* s = ObjCStateOf<CStringState>(string))
        return s->text;
    return std::string();
}

id NSArray_arrayWithObjects(const std::vector<id>& objects)
{
    id array = objc_alloc(NSArrayClass());
    if (CArrayState* a = ObjCStateOf<CArrayState>(array))
    {
        // An array that cannot hold them all for want of memory goes with those it took.
        try
        {
            for (id object : objects)
            {
                a->objects.push_back(object);
                objc_retain(object);
            }
        }
        catch (...)
        {
            objc_release(array);
            throw;
        }
    }
    return objc_autorelease(array);
}

id NSNotificationCenter_defaultCenter()
{
    static Class notificationClass = MakeBuiltin<CNotificationState>("NSNotification", NSObjectClass(),
                                                                     notificationMethods);
    static Class centerClass = MakeBuiltin<CCenterState>("NSNotificationCenter", NSObjectClass(), centerMethods);
    static id center = notificationClass != nullptr ? objc_alloc(centerClass) : nullptr;
    return center;
}

id NSViewFrameDidChangeNotification()
{
    static id name = ConstantString("NSViewFrameDidChangeNotification");
    return name;
}

id NSWindowDidResizeNotification()
{
    static id name = ConstantString("NSWindowDidResizeNotification");
    return name;
}

id NSWindowWillCloseNotification()
{
    static id name = ConstantString("NSWindowWillCloseNotification");
    return name;
}

id NSWindowDidBecomeKeyNotification()
{
    static id name = ConstantString("NSWindowDidBecomeKeyNotification");
    return name;
}

id NSWindowDidResignKeyNotification()
{
    static id name = ConstantString("NSWindowDidResignKeyNotification");
    return name;
}

id NSSearchPathForDirectoriesInDomains(NSUInteger directory, NSUInteger domains, BOOL)
{
    std::vector<id> paths;
    std::string folder;
    if (directory == NSLibraryDirectory && (domains & NSUserDomainMask) != 0 &&
        Quarn::System::GetUserLibraryFolder(folder))
        paths.push_back(NSString_stringWithUTF8String(folder.c_str()));
    return NSArray_arrayWithObjects(paths);
}

id NSNotification_create(id name, id object)
{
    NSNotificationCenter_defaultCenter();
    return objc_autorelease(MakeNotification(name, object));
}

id NSControlTextDidBeginEditingNotification()
{
    static id name = ConstantString("NSControlTextDidBeginEditingNotification");
    return name;
}

id NSControlTextDidChangeNotification()
{
    static id name = ConstantString("NSControlTextDidChangeNotification");
    return name;
}

id NSControlTextDidEndEditingNotification()
{
    static id name = ConstantString("NSControlTextDidEndEditingNotification");
    return name;
}
