/*
 * A single instance, built on first use, hands out cursors that wrap native handles. It forwards
 * to the font manager's own instance and owns the graphic resources cache.
 */
#include "Quarn/GUI/ResourcesManager.h"

#include "Platform/ObjC/Object.h"
#include "Quarn/GUI/OSX/OSXNative.h"

namespace Quarn {
namespace GUI {

CResourcesManager& CResourcesManager::Instance()
{
    static CResourcesManager instance;
    return instance;
}

CResourcesManager::~CResourcesManager()
{
    // The instance is destroyed at exit, clearing the caches with all set to false.
    ClearCaches(false);
}

ICursor* CResourcesManager::CreateCursor(int identifier)
{
    void* native = OSXGUIUtils::GetSystemCursor(identifier);
    // A null native handle yields null; otherwise the caller owns the new CCursor.
    return native != nullptr ? new CCursor(native) : nullptr;
}

ICursor* CResourcesManager::CreateCursor(const char* name)
{
    void* native = OSXGUIUtils::LoadCursor(name);
    return native != nullptr ? new CCursor(native) : nullptr;
}

Graphics::CFontManager& CResourcesManager::GetFontManager()
{
    return Graphics::CFontManager::Instance();
}

void CResourcesManager::ClearCaches(bool all)
{
    graphicResources.ClearCache(all);
}

}  // namespace GUI
}  // namespace Quarn
