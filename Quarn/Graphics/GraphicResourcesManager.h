#pragma once

#include <string>
#include <unordered_map>

#include "Quarn/Core/MessageLog.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/Image.h"
#include "Quarn/System/CriticalSection.h"

namespace Quarn {
namespace Graphics {

// Loads each image file of the skins once and hands out references to it, with grey bitmaps of
// mouse-mask files and alpha masks. Every result is a new reference the caller deletes; the
// caches keep one reference each. Paths are keys as given.
//
// Skins load on the GUI thread, but a skin window trims the caches when it goes, and a host may
// delete an instance (and its editor) on a thread of its own: every operation holds the lock.
class CGraphicResourcesManager
{
public:
    CGraphicResourcesManager() : log(nullptr) {}
    virtual ~CGraphicResourcesManager();

    CGraphicResourcesManager(const CGraphicResourcesManager&) = delete;
    CGraphicResourcesManager& operator=(const CGraphicResourcesManager&) = delete;

    ISharedImage* GetImage(const char* path, bool* hasAlpha);
    // The image with the grey level of the mask image as its alpha; the plain image when the
    // mask path is empty or its file cannot be loaded.
    ISharedImage* GetImage(const char* path, const char* maskPath, bool* hasAlpha);
    // The image drawn into an 8-bit grey bitmap.
    ISharedBitmap* GetBitmap(const char* path);
    // The image's alpha as an 8-bit grey bitmap; null for an image without alpha.
    ISharedBitmap* GetAlphaMask(const char* path);
    // all: everything, failures included; otherwise only what no caller uses any more.
    void ClearCache(bool all);

    // Where a file that cannot be loaded is reported, once per path until the cache is emptied
    // (null: nowhere).
    void SetMessageLog(Core::IMessageLog* messageLog);

private:
    struct CImageEntry
    {
        ISharedImage* image;  // null: the file could not be loaded
        bool hasAlpha;
    };

    std::unordered_map<std::string, ISharedBitmap*> bitmaps;
    std::unordered_map<std::string, CImageEntry> images;
    Core::IMessageLog* log;
    // Recursive: the combined image and the bitmaps are made from the plain image's entry.
    System::CCriticalSection lock;
};

}  // namespace Graphics
}  // namespace Quarn
