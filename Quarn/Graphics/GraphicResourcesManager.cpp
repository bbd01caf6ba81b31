#include "Quarn/Graphics/GraphicResourcesManager.h"

#include <memory>

#include "Quarn/Core/AutoLock.h"
#include "Quarn/Graphics/ImageCatalog.h"
#include "Quarn/Graphics/ImageFile.h"

namespace Quarn {
namespace Graphics {

namespace {

bool IsEmptyPath(const char* path) { return path == nullptr || path[0] == 0; }

void SetFlag(bool* flag, bool value)
{
    if (flag != nullptr)
        *flag = value;
}

}  // namespace

CGraphicResourcesManager::~CGraphicResourcesManager() { ClearCache(true); }

void CGraphicResourcesManager::SetMessageLog(Core::IMessageLog* messageLog)
{
    Core::CAutoLock guard(lock);
    log = messageLog;
}

ISharedImage* CGraphicResourcesManager::GetImage(const char* path, bool* hasAlpha)
{
    Core::CAutoLock guard(lock);
    SetFlag(hasAlpha, false);
    if (IsEmptyPath(path))
        return nullptr;
    auto found = images.find(path);
    if (found != images.end())
    {
        SetFlag(hasAlpha, found->second.hasAlpha);
        return found->second.image != nullptr ? found->second.image->CreateReference() : nullptr;
    }
    bool alpha = false;
    CGImageRef native = LoadImageFile(path, &alpha);
    ISharedImage* result = nullptr;
    if (native != nullptr)
    {
        result = new CSharedImage(native);
    }
    else
    {
        alpha = false;
        if (log != nullptr)
            log->AddMessage(Core::IMessageLog::eError, (std::string("Could not load image ") + path).c_str());
    }
    // Failures are kept too, so that a missing file is not read again.
    images[path] = CImageEntry{result != nullptr ? result->CreateReference() : nullptr, alpha};
    SetFlag(hasAlpha, alpha);
    return result;
}

ISharedImage* CGraphicResourcesManager::GetImage(const char* path, const char* maskPath, bool* hasAlpha)
{
    Core::CAutoLock guard(lock);
    if (IsEmptyPath(maskPath))
        return GetImage(path, hasAlpha);
    if (IsEmptyPath(path))
        return nullptr;
    const std::string key = std::string(path) + "<+>" + maskPath;
    auto found = images.find(key);
    if (found != images.end())
    {
        SetFlag(hasAlpha, found->second.hasAlpha);
        return found->second.image != nullptr ? found->second.image->CreateReference() : nullptr;
    }
    bool alpha = false, maskMissing = false;
    ISharedImage* result = GetImage(path, &alpha);
    if (result != nullptr)
    {
        std::unique_ptr<ISharedImage> mask(GetImage(maskPath, nullptr));
        if (mask)
        {
            ISharedImage* combined = CombineImageAndMask(*result, *mask, 0);
            alpha = true;
            delete result;
            result = combined;
        }
        else
        {
            maskMissing = true;
        }
    }
    // A missing mask is looked for again next time; the plain image is cached under its path.
    if (!maskMissing)
        images[key] = CImageEntry{result != nullptr ? result->CreateReference() : nullptr, alpha};
    SetFlag(hasAlpha, alpha);
    return result;
}

ISharedBitmap* CGraphicResourcesManager::GetBitmap(const char* path)
{
    Core::CAutoLock guard(lock);
    if (IsEmptyPath(path))
        return nullptr;
    auto found = bitmaps.find(path);
    if (found != bitmaps.end())
        return found->second->CreateReference();
    std::unique_ptr<ISharedImage> image(GetImage(path, nullptr));
    if (!image)
        return nullptr;
    CDIBBitmap* bitmap = new CDIBBitmap(image->GetSize(), 1);
    DrawImageIntoBitmap(*image, *bitmap, 0, Core::C2DPoint(0, 0));
    bitmaps[path] = bitmap->CreateReference();
    return bitmap;
}

ISharedBitmap* CGraphicResourcesManager::GetAlphaMask(const char* path)
{
    Core::CAutoLock guard(lock);
    if (IsEmptyPath(path))
        return nullptr;
    const std::string key = std::string(path) + ":alpha";
    auto found = bitmaps.find(key);
    if (found != bitmaps.end())
        return found->second->CreateReference();
    bool alpha = false;
    std::unique_ptr<ISharedImage> image(GetImage(path, &alpha));
    ISharedBitmap* result = image && alpha ? ExtractAlphaMask(*image) : nullptr;
    if (result != nullptr)
        bitmaps[key] = result->CreateReference();
    return result;
}

void CGraphicResourcesManager::ClearCache(bool all)
{
    Core::CAutoLock guard(lock);
    for (auto it = bitmaps.begin(); it != bitmaps.end();)
    {
        if (all || it->second->GetUseCount() == 1)
        {
            delete it->second;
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
}

}  // namespace Graphics
}  // namespace Quarn
