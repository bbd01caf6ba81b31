#pragma once

#include "Quarn/Graphics/FontManager.h"
#include "Quarn/Graphics/GraphicResourcesManager.h"
#include "Quarn/GUI/Cursor.h"

namespace Quarn {
namespace GUI {

// The process-wide access to the GUI's resources: cursors, the font manager and the caches a
// skin fills.
class CResourcesManager
{
public:
    static CResourcesManager& Instance();
    virtual ~CResourcesManager();

    CResourcesManager(const CResourcesManager&) = delete;
    CResourcesManager& operator=(const CResourcesManager&) = delete;

    // The system cursor of a cursor identifier (the arrow for an unknown one); the caller owns
    // it. Null when the system gives none.
    ICursor* CreateCursor(int identifier);
    // Named cursors are not available on this platform: always null.
    ICursor* CreateCursor(const char* name);
    Graphics::CFontManager& GetFontManager();
    Graphics::CGraphicResourcesManager& GetGraphicResourcesManager() { return graphicResources; }
    // Any thread: a skin window clears the caches when it goes, which may be on a host's thread
    // that deletes an instance.
    void ClearCaches(bool all);

private:
    CResourcesManager() = default;

    Graphics::CGraphicResourcesManager graphicResources;
};

}  // namespace GUI
}  // namespace Quarn
