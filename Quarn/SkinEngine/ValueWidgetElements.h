#pragma once

namespace Quarn {
namespace SkinEngine {

// Plugs in the builders of the value widgets' skin elements: knobs, sliders, meters, parameter
// buttons and switches, menu buttons, action buttons, their invisible forms and group boxes.
void RegisterValueWidgetElements();

}  // namespace SkinEngine
}  // namespace Quarn
