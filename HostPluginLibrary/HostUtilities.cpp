/*
 * Looks up a stem format's channel count in a fixed table and reads the keyboard map to tell
 * whether the Option key is held.
 */
#include "HostPluginLibrary/HostUtilities.h"

#include "HostPluginLibrary/DAEError.h"
#include "Platform/Carbon/Carbon.h"

int32_t GetStemChannelCount(int32_t stemFormat)
{
    static const int32_t channels[] = {1, 2, 3, 4, 4, 5, 6, 6, 7, 7, 8};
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
    // Byte 7, bit 2 is key code 58, counting 8 keys per byte.
    return (bytes[7] & 0x04) != 0;
}
