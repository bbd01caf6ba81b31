#pragma once

namespace Quarn {
namespace Runtime {

class CObjectsFactory;

// Registers the foundation library's runtime-typed classes (the typed value cell
// Quarn::Serialization::CDataBuffer, under its own identifier only). Start-up calls the
// registration function of every library in load order, this one before the math library's;
// calling it again registers nothing new.
void RegisterObjects(CObjectsFactory& registry);

}  // namespace Runtime
}  // namespace Quarn
