#include "Quarn/SkinEngine/WidgetElements.h"

#include <mutex>

#include "Quarn/SkinEngine/ValueWidgetElements.h"

namespace Quarn {
namespace SkinEngine {

void RegisterWidgetElementBuilders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // One call per widget family, each registering its elements by name.
        RegisterValueWidgetElements();
    });
}

}  // namespace SkinEngine
}  // namespace Quarn
