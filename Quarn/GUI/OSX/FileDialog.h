#pragma once

#include "Platform/AppKit/AppKit.h"
#include "Quarn/Core/CharString.h"

namespace Quarn {
namespace GUI {
namespace Dialogs {

// A modal file panel: what the caller sets, and the run that hands back the chosen path.
class CFileDialog
{
public:
    CFileDialog();
    virtual ~CFileDialog();

    // True when the user confirmed.
    virtual bool Run() = 0;

    void SetTitle(const char* title);
    // The description is not shown on this platform; a null extension adds nothing.
    void AddFileType(const char* description, const char* extension);
    void SetDefaultExtension(const char* extension);
    void SetInitialPath(const char* path);
    // Runs the panel application-modal (the owner is not used). On success *path is a new[]
    // string the caller deletes: the chosen path as the panel gave it, with "." and the default
    // extension appended when it holds no dot at all; null otherwise.
    bool Show(void* owner, char** path);

protected:
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // The folder and the file name the panel starts with, as new strings the caller releases.
    void GetStart(id& folder, id& fileName) const;

    id panel;
    id allowedTypes;
    Core::CCharString initialFolder;
    Core::CCharString initialPath;
    Core::CCharString defaultExtension;
};

class CFileOpenDialog : public CFileDialog
{
public:
    CFileOpenDialog();
    ~CFileOpenDialog() override;
    bool Run() override;
};

class CFileSaveDialog : public CFileDialog
{
public:
    CFileSaveDialog();
    ~CFileSaveDialog() override;
    bool Run() override;
};

}  // namespace Dialogs
}  // namespace GUI
}  // namespace Quarn
