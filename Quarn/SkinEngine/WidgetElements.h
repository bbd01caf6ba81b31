#pragma once

namespace Quarn {
namespace SkinEngine {

// Plugs the builders of every widget family's skin elements into the UI elements handler, once
// per process; every UI factory calls it before it registers its handlers.
void RegisterWidgetElementBuilders();

}  // namespace SkinEngine
}  // namespace Quarn
