/*
 * Small host helpers: stem channel counts, the Option key state, a DSP card query forwarded to the
 * bundle's group, and direct-MIDI client registration around the engine's calls.
 */
#include "HostPluginLibrary/Utilities/HostUtilities.h"

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/EntryPoints/EntryPoints.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "Platform/Carbon/Carbon.h"

int32_t GetStemChannelCount(int32_t stemFormat)
{
    static const int32_t channels[] = {1, 2, 3, 4, 4, 5, 6, 6, 7, 7, 8};
    // The range check comes before the read, so only the table's 11 entries (formats 0 to 10) are
    // ever read.
    if (stemFormat < 0 || stemFormat > 10)
    {
        throw CDAEError(kHostUnexpectedException);
    }
    return channels[stemFormat];
}

bool IsOptionKeyDown()
{
    KeyMap keys = {};
    GetKeys(keys);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(keys);
    // KeyMap is a bit array: key code 58 lies in byte 58 / 8 = 7 at bit 58 % 8 = 2, hence mask
    // 0x04.
    return (bytes[7] & 0x04) != 0;
}

int32_t GroupDSPCardQuery(void* chip, int16_t kind, int16_t* out)
{
    CProcessGroup* group = GetProcessGroup();
    return group ? group->DSPCardQuery(chip, kind, out) : kHostNoGroup;
}

int16_t RegisterDirectMIDIClient(HostWord client, const SFicPlugInSpec* filledByProcess, HostWord b, HostWord c)
{
    // Zero-initialised so that a null process record still hands the engine a defined record.
    SFicPlugInSpec plugInRecord = {};
    if (filledByProcess)
    {
        plugInRecord = *filledByProcess;
    }
    // The marker stays, whatever the process filled in.
    plugInRecord.values[8] = static_cast<int32_t>(FourCharCode("XXXX"));
    return FicRegisterDirectMIDIClient(client, b, &plugInRecord, c);
}

int16_t UnregisterDirectMIDIClient(HostWord client)
{
    return FicUnRegisterDirectMIDIClient(client);
}
