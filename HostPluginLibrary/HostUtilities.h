#pragma once

#include <cstdint>

// Channels of a host stem format 0 to 10; other formats throw CDAEError -7401.
int32_t GetStemChannelCount(int32_t stemFormat);

// True while the Option key (key code 58) is down.
bool IsOptionKeyDown();
