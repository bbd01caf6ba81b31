/*
 * Caches decoded images and bitmaps derived from them, keyed by file identity instead of path, and
 * charges each load's account once per cached entry. Every public call takes the recursive lock.
 * It gets or creates the plain image's entry through FindOrDecode, then has Hand check refusals,
 * charge and return a new reference. Masked images and grey or alpha bitmaps live in their own
 * maps, under keys that pair identities with a kind. Paths that cannot be opened are remembered in
 * missing. A failed decode stays cached with a null image until ClearCache(true).
 */
#include "Quarn/Graphics/GraphicResourcesManager.h"

#include <algorithm>
#include <memory>
#include <new>

#include "Quarn/Core/AutoLock.h"
#include "Quarn/Graphics/ImageCatalog.h"

namespace Quarn {
namespace Graphics {

namespace {

// Null and "" both count as no path.
bool IsEmptyPath(const char* path) { return path == nullptr || path[0] == 0; }

// Every hasAlpha out-parameter is optional, so each write goes through this null check.
void SetFlag(bool* flag, bool value)
{
    if (flag != nullptr)
        *flag = value;
}

}  // namespace

size_t CGraphicResourcesManager::CKeyHash::operator()(const CKey& key) const
{
    const CFileIdentityHash hash;
    // The kind is added after multiplying by 4, so the four kinds of one identity pair differ in
    // the low two bits: eAlphaMask adds 3.
    return (hash(key.first) * 31u ^ hash(key.second)) * 4u + size_t(key.kind);
}

CGraphicResourcesManager::~CGraphicResourcesManager() { ClearCache(true); }

void CGraphicResourcesManager::SetMessageLog(Core::IMessageLog* messageLog)
{
    Core::CAutoLock guard(lock);
    log = messageLog;
}

size_t CGraphicResourcesManager::GetDecodeCount() const
{
    Core::CAutoLock guard(lock);
    return decodeCount;
}

void CGraphicResourcesManager::Refuse(CImageLoad* load, CImageLoad::ERefusal why, const char* path)
{
    // Only the first refusal of a load is kept, together with its path; a null load records
    // nothing.
    if (load == nullptr || load->refusal != CImageLoad::eNotRefused)
        return;
    load->refusal = why;
    load->refusedPath = path;
}

bool CGraphicResourcesManager::Charge(CCharged& charged, size_t bytes, const char* path, CImageLoad* load)
{
    // Without an account nothing is charged, and every call succeeds.
    if (load == nullptr || !load->account)
        return true;
    // Accounts that are gone are dropped first, so the list does not keep growing with dead loads.
    charged.erase(std::remove_if(charged.begin(), charged.end(),
                                 [](const std::weak_ptr<Core::CLoadAccount>& account) { return account.expired(); }),
                  charged.end());
    for (const std::weak_ptr<Core::CLoadAccount>& account : charged)
    {
        // An account already charged for this entry pays nothing again: a skin naming a.png twice
        // pays for it once.
        if (account.lock() == load->account)
            return true;
    }
    // On refusal the account is not recorded, so a later call for the same load tries again, and a
    // load with room can still pay.
    if (!load->account->Take(Core::CLoadAccount::eImageBytes, bytes))
    {
        Refuse(load, CImageLoad::eOverAccount, path);
        return false;
    }
    charged.push_back(load->account);
    return true;
}

CGraphicResourcesManager::CImageEntry* CGraphicResourcesManager::FindOrDecode(const char* path, CImageLoad* load,
                                                                              CFileIdentity* identity)
{
    // A known-missing path returns at once, with no file opened and nothing logged again.
    if (missing.count(path) != 0)
        return nullptr;
    // A file decoded already is known by looking its identity up, with no file opened: a skin
    // names the same images many times. Anything else is opened, and known by what was opened.
    CFileIdentity known;
    // This lookup finds only a plain-file entry, under the eFile kind with an empty second
    // identity.
    if (LookUpFileIdentity(path, known))
    {
        auto found = images.find(CKey{known, CFileIdentity(), eFile});
        if (found != images.end())
        {
            *identity = known;
            return &found->second;
        }
    }
    // Each block either reader reads is paid as it is read; a block the account cannot pay stops
    // the read, and the image is refused.
    Platform::CCountedReader::CCharge chargeRead;
    if (load != nullptr && load->account)
    {
        Core::CLoadAccount* account = load->account.get();
        chargeRead = [account](size_t bytes) { return account->Take(Core::CLoadAccount::eBytesRead, bytes); };
    }
    CImageFile file(path, chargeRead);
    // The path goes into missing, so the error is logged only once until ClearCache(true).
    if (!file.IsOpen())
    {
        // Failures are kept too, so that a missing file is not looked for again.
        missing.insert(path);
        if (log != nullptr)
            log->AddMessage(Core::IMessageLog::eError, (std::string("Could not load image ") + path).c_str());
        return nullptr;
    }
    *identity = file.GetIdentity();
    const CKey key{file.GetIdentity(), CFileIdentity(), eFile};
    auto found = images.find(key);
    // This is another name for a file already decoded, found by its opened identity.
    if (found != images.end())
        return &found->second;
    // One the account could not pay to read is left for a load that has room.
    if (file.GetFailure() == eImageFileReadRefused)
    {
        Refuse(load, CImageLoad::eOverAccount, path);
        return nullptr;
    }
    const bool fileTooLarge = file.GetFailure() == eImageFileTooLarge;
    // An entry that is too large is cached undecoded with a null image, and Hand refuses it on
    // every call.
    CImageEntry entry{nullptr, false, file.IsTooLarge() || fileTooLarge, fileTooLarge, false, 0,
                      file.GetDeclaredSize(), file.GetDecodedBytes(), CCharged()};
    // With zero bytes no decode is tried; the entry is cached with a null image and logged as a
    // failure.
    if (!entry.tooLarge && entry.bytes > 0)
    {
        // Weighed before the work: a file that then fails to decode (cut short, damaged) costs
        // what a whole one would, and is not decoded again. One that does not fit is left for a
        // load that has room.
        if (!Charge(entry.charged, entry.bytes, path, load))
            return nullptr;
        // This counts decode attempts, failed ones included.
        ++decodeCount;
        bool alpha = false;
        if (CGImageRef native = file.Decode(&alpha))
        {
            // Memory running out here fails this load only (the file is not marked as one that
            // cannot be loaded), and the decoded image goes.
            try
            {
                entry.image = new CSharedImage(native);
            }
            catch (...)
            {
                CGImageRelease(native);
                throw;
            }
            entry.hasAlpha = alpha;
        }
        else if (file.GetFailure() == eImageFileReadRefused)
        {
            Refuse(load, CImageLoad::eOverAccount, path);
            return nullptr;
        }
    }
    // The stop is stored on the entry so that Hand reports it to each load that gets this image,
    // not only to the one that read it.
    entry.stopped = file.GetFailure() == eImageFileChunkPastEnd;
    entry.claimedChunk = file.GetClaimedChunkLength();
    try
    {
        if (entry.image == nullptr && !entry.tooLarge && log != nullptr)
            log->AddMessage(Core::IMessageLog::eError, (std::string("Could not load image ") + path).c_str());
        // The key was absent, so emplace inserts it. References to unordered_map elements survive
        // later inserts, so the pointer stays valid until ClearCache erases the entry.
        return &images.emplace(key, entry).first->second;
    }
    catch (...)
    {
        // A throwing insert caches nothing, and the new image is deleted here.
        delete entry.image;
        throw;
    }
}

ISharedImage* CGraphicResourcesManager::Hand(CImageEntry& entry, const char* path, bool* hasAlpha, CImageLoad* load)
{
    // Cleared first so that every refusal path leaves it false.
    SetFlag(hasAlpha, false);
    if (entry.tooLarge)
    {
        Refuse(load, entry.fileTooLarge ? CImageLoad::eFileTooLarge : CImageLoad::eTooLarge, path);
        return nullptr;
    }
    // Only the first stopped file of each load is reported.
    if (entry.stopped && load != nullptr && load->stoppedPath.empty())
    {
        load->stoppedPath = path;
        load->claimedChunk = entry.claimedChunk;
    }
    // A failed decode or a refused charge gives null, with hasAlpha still false.
    if (entry.image == nullptr || !Charge(entry.charged, entry.bytes, path, load))
        return nullptr;
    SetFlag(hasAlpha, entry.hasAlpha);
    return entry.image->CreateReference();
}

ISharedImage* CGraphicResourcesManager::GetImage(const char* path, bool* hasAlpha, CImageLoad* load)
{
    Core::CAutoLock guard(lock);
    SetFlag(hasAlpha, false);
    if (IsEmptyPath(path))
        return nullptr;
    CFileIdentity identity;
    CImageEntry* entry = FindOrDecode(path, load, &identity);
    return entry != nullptr ? Hand(*entry, path, hasAlpha, load) : nullptr;
}

ISharedImage* CGraphicResourcesManager::GetImage(const char* path, const char* maskPath, bool* hasAlpha,
                                                 CImageLoad* load)
{
    Core::CAutoLock guard(lock);
    // The plain call locks again, which the recursive lock allows.
    if (IsEmptyPath(maskPath))
        return GetImage(path, hasAlpha, load);
    if (IsEmptyPath(path))
        return nullptr;
    SetFlag(hasAlpha, false);
    CFileIdentity identity, maskIdentity;
    bool alpha = false;
    CImageEntry* entry = FindOrDecode(path, load, &identity);
    // The unique_ptr holds the reference, so each early return below deletes it.
    std::unique_ptr<ISharedImage> result(entry != nullptr ? Hand(*entry, path, &alpha, load) : nullptr);
    if (!result)
        return nullptr;
    CImageEntry* maskEntry = FindOrDecode(maskPath, load, &maskIdentity);
    // The mask's own alpha flag is not needed, so hasAlpha is passed as null.
    std::unique_ptr<ISharedImage> mask(maskEntry != nullptr ? Hand(*maskEntry, maskPath, nullptr, load) : nullptr);
    // Without its mask, the plain image.
    if (!mask)
    {
        SetFlag(hasAlpha, alpha);
        return result.release();
    }
    const CKey key{identity, maskIdentity, eMasked};
    auto found = images.find(key);
    if (found == images.end())
    {
        const Core::C2DSize size = result->GetSize();
        CImageEntry combined{
            nullptr, true, false, false, false, 0, size, size_t(size.width) * size_t(size.height) * 4, CCharged()};
        if (!Charge(combined.charged, combined.bytes, path, load))
            return nullptr;
        std::unique_ptr<ISharedImage> image(CombineImageAndMask(*result, *mask, 0));
        combined.image = image.get();
        found = images.emplace(key, combined).first;
        // Released only after emplace succeeded, so a throwing insert still deletes the combined
        // image.
        image.release();
    }
    return Hand(found->second, path, hasAlpha, load);
}

ISharedBitmap* CGraphicResourcesManager::GetDerivedBitmap(const char* path, EKeyKind kind, CImageLoad* load)
{
    Core::CAutoLock guard(lock);
    if (IsEmptyPath(path))
        return nullptr;
    CFileIdentity identity;
    bool alpha = false;
    CImageEntry* entry = FindOrDecode(path, load, &identity);
    std::unique_ptr<ISharedImage> image(entry != nullptr ? Hand(*entry, path, &alpha, load) : nullptr);
    // An alpha mask of an image without alpha gives null, and the image reference is deleted on
    // return.
    if (!image || (kind == eAlphaMask && !alpha))
        return nullptr;
    const CKey key{identity, CFileIdentity(), kind};
    const Core::C2DSize size = image->GetSize();
    auto found = bitmaps.find(key);
    if (found == bitmaps.end())
    {
        // One byte a pixel, charged before it is drawn.
        CBitmapEntry made{nullptr, size_t(size.width) * size_t(size.height), CCharged()};
        // Bitmaps cost one byte per pixel: 100×50 costs 5000.
        if (!Charge(made.charged, made.bytes, path, load))
            return nullptr;
        // Ours until the cache holds it.
        std::unique_ptr<ISharedBitmap> bitmap;
        if (kind == eAlphaMask)
        {
            bitmap.reset(ExtractAlphaMask(*image));
        }
        else
        {
            std::unique_ptr<CDIBBitmap> grey(new CDIBBitmap(size, 1));
            DrawImageIntoBitmap(*image, *grey, 0, Core::C2DPoint(0, 0));
            bitmap = std::move(grey);
        }
        // A null from ExtractAlphaMask caches nothing.
        if (bitmap == nullptr)
            return nullptr;
        made.bitmap = bitmap.get();
        found = bitmaps.emplace(key, made).first;
        bitmap.release();
    }
    // This is free for the account that just made the bitmap; another load that finds it cached
    // pays here.
    if (!Charge(found->second.charged, found->second.bytes, path, load))
        return nullptr;
    return found->second.bitmap->CreateReference();
}

ISharedBitmap* CGraphicResourcesManager::GetBitmap(const char* path, CImageLoad* load)
{
    return GetDerivedBitmap(path, eGreyBitmap, load);
}

ISharedBitmap* CGraphicResourcesManager::GetAlphaMask(const char* path, CImageLoad* load)
{
    return GetDerivedBitmap(path, eAlphaMask, load);
}

void CGraphicResourcesManager::ClearCache(bool all)
{
    Core::CAutoLock guard(lock);
    for (auto it = bitmaps.begin(); it != bitmaps.end();)
    {
        // A use count of 1 means only the cache's own reference is left.
        if (all || it->second.bitmap->GetUseCount() == 1)
        {
            delete it->second.bitmap;
            it = bitmaps.erase(it);
        }
        else
        {
            ++it;
        }
    }
    for (auto it = images.begin(); it != images.end();)
    {
        ISharedImage* image = it->second.image;
        // Entries with a null image, the failed decodes, go only with all, so those files are not
        // decoded again.
        if (all || (image != nullptr && image->GetUseCount() == 1))
        {
            delete image;
            it = images.erase(it);
        }
        else
        {
            ++it;
        }
    }
    // Missing paths are forgotten only with all, so trimming keeps known-missing files skipped.
    if (all)
        missing.clear();
}

}  // namespace Graphics
}  // namespace Quarn
