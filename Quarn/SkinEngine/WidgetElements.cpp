#include "Quarn/SkinEngine/WidgetElements.h"

#include <mutex>

namespace Quarn {
namespace SkinEngine {

void RegisterWidgetElementBuilders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // One call per widget family, each registering its elements by name.
    });
}

}  // namespace SkinEngine
}  // namespace Quarn
