#pragma once

#include <cstdint>

// Channels of a host stem format 0 to 10; other formats throw CDAEError -7401.
int32_t GetStemChannelCount(int32_t stemFormat);

// True while the Option key (key code 58) is down.
bool IsOptionKeyDown();

#include "Platform/Host/HostABI.h"

// Asks the bundle's group for a DSP chip's information (its DSPCardQuery); -7026 without a group.
int32_t GroupDSPCardQuery(void* chip, int16_t kind, int16_t* out);

// Registers a direct-MIDI client with the engine. The 52-byte plug-in record handed over carries
// 'XXXX' at byte 32; a DSP process that wants to describe itself passes the record it filled
// (null: the plain one). The engine's code as 16 bits.
int16_t RegisterDirectMIDIClient(HostWord client, const SFicPlugInSpec* filledByProcess, HostWord b, HostWord c);
int16_t UnregisterDirectMIDIClient(HostWord client);
