#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Quarn/Core/LoadAccount.h"
#include "Quarn/Core/MessageLog.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/Image.h"
#include "Quarn/Graphics/ImageFile.h"
#include "Quarn/System/CriticalSection.h"

namespace Quarn {
namespace Graphics {

// What one load (a skin and the collection items it makes later) takes its images for: the
// account their decoded bytes are charged to, and what refused one.
struct CImageLoad
{
    enum ERefusal
    {
        eNotRefused,
        eTooLarge,      // the file declares more than one image may decode to
        eFileTooLarge,  // the file is larger than one image may decode to (not read)
        eOverAccount    // the account had not enough left (it is spent)
    };

    explicit CImageLoad(Core::CLoadAccountPtr account = nullptr) : account(std::move(account)) {}

    Core::CLoadAccountPtr account;  // null: nothing is charged
    // The first refusal, with the file's name.
    ERefusal refusal = eNotRefused;
    std::string refusedPath;
    // The first file a reader stopped at a chunk claiming more than the file has left, and the
    // length it claimed: the load goes on without that image.
    std::string stoppedPath;
    uint64_t claimedChunk = 0;
};

// Loads each image file of the skins once and hands out references to it, with grey bitmaps of
// mouse-mask files and alpha masks. Every result is a new reference the caller deletes; the
// caches keep one reference each.
//
// Files are keys by what they are (device, inode, size and time of change, taken from the
// descriptor that is read), not by their names: a skin naming one file as "./a.png", "d/../a.png"
// and through a link gets it decoded once. A file declaring more than kMaxImageFileBytes decoded
// is refused from its header, a file larger than that from its size, unread. With a load, each
// image and each bitmap made from one is charged to the load's account once, before it is decoded
// or made (an image already decoded for another load costs this one too, as the memory it keeps is
// this load's as well); one that does not fit is refused and the account is spent. Whatever is
// read of a file is paid as bytes read as it is read, each time it is read (an image found
// decoded already is not read again). Memory running out throws std::bad_alloc and caches nothing
// of that call: unlike a file that cannot be loaded, the file is read again by the next call.
//
// Skins load on the GUI thread, but a skin window trims the caches when it goes, and a host may
// delete an instance (and its editor) on a thread of its own: every operation holds the lock.
class CGraphicResourcesManager
{
public:
    CGraphicResourcesManager() : log(nullptr), decodeCount(0) {}
    virtual ~CGraphicResourcesManager();

    CGraphicResourcesManager(const CGraphicResourcesManager&) = delete;
    CGraphicResourcesManager& operator=(const CGraphicResourcesManager&) = delete;

    ISharedImage* GetImage(const char* path, bool* hasAlpha, CImageLoad* load = nullptr);
    // The image with the grey level of the mask image as its alpha; the plain image when the
    // mask path is empty or its file cannot be loaded. An empty path with a mask gives null and
    // leaves *hasAlpha as it was.
    ISharedImage* GetImage(const char* path, const char* maskPath, bool* hasAlpha, CImageLoad* load = nullptr);
    // The image drawn into an 8-bit grey bitmap.
    ISharedBitmap* GetBitmap(const char* path, CImageLoad* load = nullptr);
    // The image's alpha as an 8-bit grey bitmap; null for an image without alpha.
    ISharedBitmap* GetAlphaMask(const char* path, CImageLoad* load = nullptr);
    // all: everything, failures included; otherwise only what no caller uses any more.
    void ClearCache(bool all);

    // Where a file that cannot be loaded is reported, once per path until the cache is emptied
    // (null: nowhere).
    void SetMessageLog(Core::IMessageLog* messageLog);
    // Files decoded since the manager was made.
    size_t GetDecodeCount() const;

private:
    typedef std::vector<std::weak_ptr<Core::CLoadAccount>> CCharged;
    struct CImageEntry
    {
        ISharedImage* image;  // null: the file could not be loaded
        bool hasAlpha;
        bool tooLarge;        // declared too large, or a file too large
        bool fileTooLarge;
        bool stopped;           // a chunk claiming more than the file had left stopped the reader
        uint64_t claimedChunk;  // and the length it claimed
        Core::C2DSize size;  // declared
        size_t bytes;        // decoded
        CCharged charged;    // the accounts it was charged to
    };
    struct CBitmapEntry
    {
        ISharedBitmap* bitmap;
        size_t bytes;
        CCharged charged;
    };
    // An image and its mask, or a file and what is made of it.
    struct CKey
    {
        CFileIdentity first;
        CFileIdentity second;
        int kind;
        bool operator==(const CKey& other) const
        {
            return first == other.first && second == other.second && kind == other.kind;
        }
    };
    struct CKeyHash
    {
        size_t operator()(const CKey& key) const;
    };
    enum EKeyKind
    {
        eFile,
        eMasked,
        eGreyBitmap,
        eAlphaMask
    };

    // The plain image's entry, decoded if it is new; null when the file cannot be opened.
    CImageEntry* FindOrDecode(const char* path, CImageLoad* load, CFileIdentity* identity);
    ISharedImage* Hand(CImageEntry& entry, const char* path, bool* hasAlpha, CImageLoad* load);
    // Takes bytes from the load's account unless it was charged for this entry already.
    static bool Charge(CCharged& charged, size_t bytes, const char* path, CImageLoad* load);
    static void Refuse(CImageLoad* load, CImageLoad::ERefusal why, const char* path);
    ISharedBitmap* GetDerivedBitmap(const char* path, EKeyKind kind, CImageLoad* load);

    std::unordered_map<CKey, CBitmapEntry, CKeyHash> bitmaps;
    std::unordered_map<CKey, CImageEntry, CKeyHash> images;
    // Names that could not be opened: not looked at again until the cache is emptied.
    std::unordered_set<std::string> missing;
    Core::IMessageLog* log;
    size_t decodeCount;
    // Recursive: the combined image and the bitmaps are made from the plain image's entry.
    mutable System::CCriticalSection lock;
};

}  // namespace Graphics
}  // namespace Quarn
