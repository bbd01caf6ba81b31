/*
 * Implements NSSavePanel and NSOpenPanel, with the open panel as a stateless subclass that uses
 * the save panel's state. Running a panel sends a modal request with title, directory, file name
 * and types to the application, which is expected to report the choice through SetPanelFilename.
 * The result is OK only when a file was chosen and, for an open panel, its extension is in the
 * given list. Otherwise it is Cancel, and filename answers nil.
 */
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ControlState.h"

namespace {

class CSavePanelState : public CObjCState
{
public:
    CStringSlot title;
    std::vector<std::string> allowedTypes;  // empty: every type
    bool treatsPackagesAsDirectories = false;
    // True only while a path reported by SetPanelFilename stands as the confirmed choice; filename
    // answers nil otherwise.
    bool chosen = false;
    CStringSlot filename;
};

CSavePanelState* Panel(id self)
{
    return ObjCStateOf<CSavePanelState>(self);
}

// Converts each element of the array to a std::string, keeping the order.
std::vector<std::string> Strings(id array)
{
    std::vector<std::string> strings;
    const NSUInteger count = ObjCSend<NSUInteger>(array, "count");
    for (NSUInteger i = 0; i < count; ++i)
        strings.push_back(NSStringToStd(ObjCSend<id>(array, "objectAtIndex:", i)));
    return strings;
}

// An empty list allows every path. Otherwise the extension after the last dot of the last path
// component must equal a listed type exactly, case included: "/a/b.txt" matches "txt", "x.TXT"
// does not, and "/a.d/b" has no extension.
bool HasAllowedType(const std::string& path, const std::vector<std::string>& types)
{
    if (types.empty())
        return true;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string extension = path.substr(dot + 1);
    for (const std::string& type : types)
        if (type == extension)
            return true;
    return false;
}

void SetTitle(id self, SEL, id title)
{
    if (CSavePanelState* p = Panel(self))
        p->title.Set(title);
}

id Title(id self, SEL)
{
    CSavePanelState* p = Panel(self);
    return p != nullptr ? p->title.Get() : nullptr;
}

void SetAllowedFileTypes(id self, SEL, id types)
{
    if (CSavePanelState* p = Panel(self))
        p->allowedTypes = Strings(types);
}

void SetTreatsPackages(id self, SEL, BOOL value)
{
    if (CSavePanelState* p = Panel(self))
        p->treatsPackagesAsDirectories = value != NO;
}

id Filename(id self, SEL)
{
    CSavePanelState* p = Panel(self);
    return p != nullptr && p->chosen ? p->filename.Get() : nullptr;
}

// Clears any earlier choice, retains the panel through the modal request and fetches the state
// again afterwards. The answer is reduced to OK or Cancel: an open panel answered OK with
// "notes.md" and types {"txt"} becomes Cancel, and the choice is cleared.
NSInteger Run(id self, AppKitDriver::CModalRequest::EKind kind, id directory, id file,
              const std::vector<std::string>& types)
{
    CSavePanelState* p = Panel(self);
    if (p == nullptr)
        return NSCancelButton;
    p->chosen = false;
    AppKitDriver::CModalRequest request;
    request.kind = kind;
    request.object = self;
    request.messageText = p->title.text;
    request.directory = NSStringToStd(directory);
    request.fileName = NSStringToStd(file);
    request.allowedTypes = types;
    objc_retain(self);
    NSInteger answer = ApplicationAnswerModal(request, NSCancelButton);
    // A panel confirms only with a file chosen, of an allowed type when it opens one.
    if ((p = Panel(self)) == nullptr || !p->chosen ||
        (kind == AppKitDriver::CModalRequest::eOpenPanel && !HasAllowedType(p->filename.text, types)))
        answer = NSCancelButton;
    if (answer != NSOKButton && p != nullptr)
        p->chosen = false;
    objc_release(self);
    return answer == NSOKButton ? NSOKButton : NSCancelButton;
}

NSInteger RunSave(id self, SEL, id directory, id file)
{
    CSavePanelState* p = Panel(self);
    // The save panel's allowed types only go into the request; its answer is not checked against
    // them.
    return Run(self, AppKitDriver::CModalRequest::eSavePanel, directory, file,
               p != nullptr ? p->allowedTypes : std::vector<std::string>());
}

NSInteger RunOpen(id self, SEL, id directory, id file, id types)
{
    // Takes the types from the argument, not from setAllowedFileTypes:.
    return Run(self, AppKitDriver::CModalRequest::eOpenPanel, directory, file, Strings(types));
}

id PanelInit(id self, SEL)
{
    return self;
}

const ObjCMethodEntry savePanelMethods[] = {
    {"init", ObjCImp(PanelInit), "@@:"},
    {"setTitle:", ObjCImp(SetTitle), "v@:@"},
    {"title", ObjCImp(Title), "@@:"},
    {"setAllowedFileTypes:", ObjCImp(SetAllowedFileTypes), "v@:@"},
    {"setTreatsFilePackagesAsDirectories:", ObjCImp(SetTreatsPackages), "v@:c"},
    {"filename", ObjCImp(Filename), "@@:"},
    {"runModalForDirectory:file:", ObjCImp(RunSave), "q@:@@"},
};

const ObjCMethodEntry openPanelMethods[] = {
    {"runModalForDirectory:file:types:", ObjCImp(RunOpen), "q@:@@@"},
};

}  // namespace

Class NSSavePanelClass()
{
    static Class cls = MakeBuiltin<CSavePanelState>("NSSavePanel", NSObjectClass(), savePanelMethods);
    return cls;
}

Class NSOpenPanelClass()
{
    static Class cls = MakeBuiltinStateless("NSOpenPanel", NSSavePanelClass(), openPanelMethods);
    return cls;
}

namespace AppKitDriver {

void SetPanelFilename(id panel, const char* path)
{
    if (CSavePanelState* p = Panel(panel))
    {
        // A null path leaves an empty name and marks nothing as chosen.
        p->filename.SetText(path != nullptr ? path : "");
        p->chosen = path != nullptr;
    }
}

}  // namespace AppKitDriver
