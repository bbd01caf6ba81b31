#include "Quarn/SkinEngine/WidgetElements.h"

#include <mutex>

#include "Quarn/SkinEngine/TextAndViewerElements.h"
#include "Quarn/SkinEngine/ValueWidgetElements.h"
#include "Quarn/SkinEngine/View3DElements.h"
#include "Quarn/SkinEngine/XYWidgetElements.h"

namespace Quarn {
namespace SkinEngine {

void RegisterWidgetElementBuilders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // One call per widget family, each registering its elements by name.
        RegisterValueWidgetElements();
        RegisterTextAndViewerElements();
        RegisterXYWidgetElementBuilders();
        RegisterView3DElementBuilders();
    });
}

}  // namespace SkinEngine
}  // namespace Quarn
