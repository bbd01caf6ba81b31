#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Builtin.h"
#include "Platform/Carbon/Log.h"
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

id StringInitWithUTF8(id self, SEL, const char* text)
{
    // A string whose text cannot be kept for want of memory is freed, as an init that fails frees
    // its object: its caller gets the exception and nothing to release.
    if (CStringState* s = ObjCStateOf<CStringState>(self))
    {
        try
        {
            s->Set(text);
        }
        catch (...)
        {
            objc_release(self);
            throw;
        }
    }
    return self;
}

id StringInit(id self, SEL)
{
    return StringInitWithUTF8(self, nullptr, "");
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

// The text of a string where it is kept, "" for nil or anything else: read without a copy, so
// that comparing names (a window's close removing its observations) allocates nothing.
const std::string& TextOf(id string)
{
    static const std::string none;
    CStringState* s = ObjCStateOf<CStringState>(string);
    return s != nullptr ? s->text : none;
}

BOOL StringIsEqual(id self, SEL, id other)
{
    return other != nullptr && TextOf(self) == TextOf(other) ? YES : NO;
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
    // In the order observations were added, which the list keeps: a post finds its next observer
    // from the last one it called, without a copy of the list.
    unsigned long serial;
};

class CCenterState : public CObjCState
{
public:
    std::recursive_mutex lock;
    std::vector<CObservation> observations;
    unsigned long lastSerial = 0;
};

void CenterAddObserver(id self, SEL, id observer, SEL selector, id name, id object)
{
    CCenterState* c = ObjCStateOf<CCenterState>(self);
    if (c == nullptr || observer == nullptr || selector == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(c->lock);
    c->observations.push_back(CObservation{observer, selector, TextOf(name), name == nullptr, object, c->lastSerial + 1});
    ++c->lastSerial;
}

void CenterRemoveObserverNameObject(id self, SEL, id observer, id name, id object)
{
    CCenterState* c = ObjCStateOf<CCenterState>(self);
    if (c == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(c->lock);
    const std::string& text = TextOf(name);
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

// A new notification with one reference; nil when memory runs out.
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
    // A post allocates nothing but its notification, since a window's close posts one: when that
    // cannot be made for want of memory, the observers are told all the same, with nil in its
    // place (what they hear is the call itself). An observer that runs out of memory has its call
    // dropped, said once, and the post goes on to the next, as a run loop does with its work.
    static std::atomic<bool> said(false);
    const std::unique_ptr<objc_object, void (*)(id)> heldName(objc_retain(name), objc_release);
    const std::unique_ptr<objc_object, void (*)(id)> notification(MakeNotification(name, object), objc_release);
    const std::string& text = TextOf(name);
    unsigned long last = 0, newest = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(c->lock);
        newest = c->lastSerial;
    }
    for (;;)
    {
        // Those removed by an earlier observer during this post are not called any more, and
        // those added meanwhile wait for the next post.
        id observer = nullptr;
        SEL selector = nullptr;
        {
            std::lock_guard<std::recursive_mutex> guard(c->lock);
            auto o = std::upper_bound(c->observations.begin(), c->observations.end(), last,
                                      [](unsigned long serial, const CObservation& it) { return serial < it.serial; });
            for (; o != c->observations.end() && o->serial <= newest; ++o)
                if ((o->anyName || o->name == text) && (o->object == nullptr || o->object == object))
                    break;
            if (o == c->observations.end() || o->serial > newest)
                break;
            last = o->serial;
            observer = o->observer;
            selector = o->selector;
        }
        try
        {
            objc_msgSend<void, id>(observer, selector, notification.get());
        }
        catch (const std::bad_alloc&)
        {
            ReportOutOfMemoryOnce(said, "Out of memory: a notification was not handled by all its observers.");
        }
    }
}

const ObjCMethodEntry centerMethods[] = {
    {"addObserver:selector:name:object:", ObjCImp(CenterAddObserver), "v@:@:@@"},
    {"removeObserver:", ObjCImp(CenterRemoveObserver), "v@:@"},
    {"removeObserver:name:object:", ObjCImp(CenterRemoveObserverNameObject), "v@:@@@"},
    {"postNotificationName:object:", ObjCImp(CenterPost), "v@:@@"},
};


}  // namespace

void ReportOutOfMemoryOnce(std::atomic<bool>& said, const char* text) noexcept
{
    if (said.exchange(true))
        return;
    try
    {
        Platform::Log(text);
    }
    catch (...)
    {
        // Even the report could not be made: it is dropped with what it would have said.
    }
}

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

id NewArrayOf(const std::vector<id>& objects)
{
    // An array that memory did not allow throws, as one that cannot hold them all does: nil would
    // read as a list with nothing in it (a view's subviews, the windows, the screens).
    id array = objc_alloc(NSArrayClass());
    if (array == nullptr)
        throw std::bad_alloc();
    if (CArrayState* a = ObjCStateOf<CArrayState>(array))
    {
        try
        {
            a->objects.reserve(objects.size());
        }
        catch (...)
        {
            objc_release(array);
            throw;
        }
        for (id object : objects)
        {
            a->objects.push_back(object);
            objc_retain(object);
        }
    }
    return array;
}

id NSArray_arrayWithObjects(const std::vector<id>& objects)
{
    return objc_autorelease(NewArrayOf(objects));
}

id NSNotificationCenter_defaultCenter()
{
    // The notification class is made before the centre, whose posts make notifications.
    static id center = [] {
        MakeBuiltin<CNotificationState>("NSNotification", NSObjectClass(), notificationMethods);
        return KeptOnce(objc_alloc(MakeBuiltin<CCenterState>("NSNotificationCenter", NSObjectClass(), centerMethods)));
    }();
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
