#pragma once

#include <cstddef>
#include <cstdint>

#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Quarn/Audio/Plugin/AudioPluginInternals.h"
#include "Quarn/Serialization/XmlDataObject.h"

namespace QuarnFuzz {

// One equalizer instance for the whole run, with its data and per-user folders in a temporary
// folder that is removed at exit, so no run reads or writes the user's own configuration.
Quarn::Audio::Plugin::CAudioPluginInternalsBase& Instance();
// The global settings that instance shares.
Quarn::Audio::Plugin::CAudioPluginDefaultSettings& DefaultSettings();

// Loads the input as an XML document with the given root; false when it does not parse.
bool Load(Quarn::Serialization::CXmlDataObject& document, const uint8_t* data, size_t size);

// Writes the instance's state and reads it back: what a damaged document left must still make
// a document the reader accepts.
void CheckStateRoundTrip();

}  // namespace QuarnFuzz
