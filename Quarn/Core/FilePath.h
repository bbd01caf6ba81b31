#pragma once

#include "Quarn/Core/CharString.h"

namespace Quarn {
namespace Core {

// A path string with '/' as separator. Operations that hand out text return a new[] string
// that the caller frees with delete[].
class CFilePath : public CCharString
{
public:
    CFilePath() = default;
    CFilePath(const char* text);
    CFilePath(const CFilePath& other) = default;
    CFilePath& operator=(const CFilePath& other) = default;
    CFilePath& operator=(const char* text);

    // Appends "/" unless the path is empty or already ends with one, then name.
    void AppendComponent(const char* name);
    // Inserts text before the extension of the last path component; unchanged without one.
    void InsertBeforeExtension(const char* text);
    // Backslashes become '/', and runs of '/' collapse into one.
    void Normalize();

    char* GetFileName() const;
    char* GetFolder() const;
    // From the last '.' of the last path component (included); empty when it has none.
    char* GetExtension() const;
    char* GetFileNameWithoutExtension() const;

    // Normalises the path; when it lies below baseFolder, the folder part is removed.
    bool MakeRelative(const char* baseFolder);
    // A relative path is put below the normalised baseFolder; an absolute one stays.
    bool MakeAbsolute(const char* baseFolder);

    static bool CreateFolder(const char* path);
    static bool FileExists(const char* path);
};

}  // namespace Core
}  // namespace Quarn
