#pragma once

#include "Quarn/DataModel/CurveViewer.h"
#include "Quarn/SkinEngine/SkinUIElementsHandler.h"

namespace Quarn {
namespace SkinEngine {

// Plugs in the builders of the pads, the joystick, the XY zoom selector, the XY curves graph and
// the curve rulers.
void RegisterXYWidgetElementBuilders();

// Publishes a property under id + "." + suffix where the skin refers to it; true when the element
// has no id or nobody refers to the name.
// The description is named after the property; texts as for MakeExposedInfo.
template <class MakeWrapper>
bool ExposeElementProperty(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes,
                           const std::string& suffix, int type, float min, float max, float defaultValue,
                           const char* texts, MakeWrapper make);

// The size an element gives its widget: "width" and "height", 0 where absent, and whether each
// direction is automatic (absent).
struct CElementSize
{
    explicit CElementSize(const Containers::IConstNamedAttributes& attributes);
    Core::C2DSize size;
    bool autoWidth;
    bool autoHeight;
};

}  // namespace SkinEngine
}  // namespace Quarn

#include "Quarn/SkinEngine/SkinUIExposure.h"

namespace Quarn {
namespace SkinEngine {

template <class MakeWrapper>
bool ExposeElementProperty(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes,
                           const std::string& suffix, int type, float min, float max, float defaultValue,
                           const char* texts, MakeWrapper make)
{
    const std::string id = CSkinUIElementsHandler::Text(attributes, "id");
    if (id.empty())
        return true;
    const std::string name = id + "." + suffix;
    CSkinModelFactory& factory = handler.GetModelFactory();
    return ExposeWhereReferenced(*factory.GetModel(), *factory.GetReferenceRegistry(), name,
                                 MakeExposedInfo(type, name.c_str(), min, max, defaultValue, texts), make);
}

}  // namespace SkinEngine
}  // namespace Quarn
