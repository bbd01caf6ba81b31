/*
 * Cocoa open and save panels behind one dialog interface. The base class keeps the allowed
 * extensions as a retained NSArray and sends the title straight to the panel. It derives the
 * starting folder and file name from the stored path when a run starts. Show turns on package
 * browsing and lets the subclass run its panel. It then copies the chosen path into a new[]
 * buffer, adding the default extension when the path has no dot. Subclasses create the panel in
 * their constructors and release it in their destructors.
 */
#include "Quarn/GUI/OSX/FileDialog.h"

#include <cstring>
#include <string>

#include "Quarn/Core/FilePath.h"
#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"

namespace Quarn {
namespace GUI {
namespace Dialogs {

CFileDialog::CFileDialog() : panel(nullptr), allowedTypes(nullptr) {}

CFileDialog::~CFileDialog()
{
    objc_release(allowedTypes);
}

void CFileDialog::SetTitle(const char* title)
{
    CAutoreleasePool pool;
    // A null title is sent as nil.
    id text = title != nullptr ? NSString_stringWithUTF8String(title) : nullptr;
    ObjCSend(panel, "setTitle:", text);
}

void CFileDialog::AddFileType(const char*, const char* extension)
{
    if (extension == nullptr)
        return;
    std::vector<id> types;
    // The current extensions are copied out and the new one is appended, since an NSArray cannot
    // grow in place.
    const NSUInteger count = ObjCSend<NSUInteger>(allowedTypes, "count");
    for (NSUInteger i = 0; i < count; ++i)
        types.push_back(ObjCSend<id>(allowedTypes, "objectAtIndex:", i));
    CAutoreleasePool pool;
    types.push_back(NSString_stringWithUTF8String(extension));
    id old = allowedTypes;
    // The new array is retained before the old one is released, so it outlives the autorelease
    // pool.
    allowedTypes = objc_retain(NSArray_arrayWithObjects(types));
    objc_release(old);
}

void CFileDialog::SetDefaultExtension(const char* extension)
{
    defaultExtension = extension != nullptr ? extension : "";
}

void CFileDialog::SetInitialPath(const char* path)
{
    Core::CFilePath normalized(path != nullptr ? path : "");
    normalized.Normalize();
    initialPath = normalized.GetCString();
}

void CFileDialog::GetStart(id& folder, id& fileName) const
{
    std::string folderText, nameText;
    // A set initial folder wins over the initial path, and then no file name is given.
    if (!initialFolder.IsEmpty())
    {
        folderText = initialFolder.GetCString();
    }
    else if (!initialPath.IsEmpty())
    {
        const std::string path = initialPath.GetCString();
        const size_t slash = path.rfind('/');
        // Split after the last slash: "/docs/a.txt" gives folder "/docs/" and name "a.txt". A path
        // with no slash is all file name.
        folderText = slash != std::string::npos ? path.substr(0, slash + 1) : std::string();
        nameText = slash != std::string::npos ? path.substr(slash + 1) : path;
    }
    folder = OSXGUIUtils::ToNSString(folderText.c_str());
    fileName = OSXGUIUtils::ToNSString(nameText.c_str());
}

bool CFileDialog::Show(void*, char** path)
{
    if (path == nullptr)
        return false;
    *path = nullptr;
    CAutoreleasePool pool;
    ObjCSend(panel, "setTreatsFilePackagesAsDirectories:", YES);
    if (!Run())
        return false;
    // The path goes on byte for byte: nothing in it is interpreted.
    const char* chosen = ObjCSend<const char*>(ObjCSend<id>(panel, "filename"), "UTF8String");
    // An empty or missing path counts as no choice, and *path stays null.
    if (chosen == nullptr || *chosen == '\0')
        return false;
    Core::CCharString result(chosen);
    // Any dot counts, even one in a folder name: "/my.dir/report" gets no extension.
    if (!defaultExtension.IsEmpty() && std::strchr(chosen, '.') == nullptr)
    {
        result.Append(".");
        result.Append(defaultExtension.GetCString());
    }
    // The length + 1 below copies the terminating zero as well.
    const size_t length = std::strlen(result.GetCString());
    *path = new char[length + 1];
    std::memcpy(*path, result.GetCString(), length + 1);
    return true;
}

CFileOpenDialog::CFileOpenDialog()
{
    panel = objc_alloc_init(NSOpenPanelClass());
}

CFileOpenDialog::~CFileOpenDialog()
{
    objc_release(panel);
}

bool CFileOpenDialog::Run()
{
    id folderText = nullptr;
    id fileText = nullptr;
    GetStart(folderText, fileText);
    const NSInteger result =
        ObjCSend<NSInteger>(panel, "runModalForDirectory:file:types:", folderText, fileText, allowedTypes);
    objc_release(folderText);
    objc_release(fileText);
    // Only the OK result counts as confirmed; anything else returns false.
    return result == NSOKButton;
}

CFileSaveDialog::CFileSaveDialog()
{
    panel = objc_alloc_init(NSSavePanelClass());
}

CFileSaveDialog::~CFileSaveDialog()
{
    objc_release(panel);
}

bool CFileSaveDialog::Run()
{
    ObjCSend(panel, "setAllowedFileTypes:", allowedTypes);
    id folderText = nullptr;
    id fileText = nullptr;
    GetStart(folderText, fileText);
    const NSInteger result = ObjCSend<NSInteger>(panel, "runModalForDirectory:file:", folderText, fileText);
    objc_release(folderText);
    objc_release(fileText);
    return result == NSOKButton;
}

}  // namespace Dialogs
}  // namespace GUI
}  // namespace Quarn
