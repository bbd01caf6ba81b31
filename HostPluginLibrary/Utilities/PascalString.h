#pragma once

// Pascal strings: a length byte followed by that many characters. None of these routines writes
// past 255 characters, and a null string reads as empty (nothing is written through a null
// destination).

#include <cstdint>

void CopyPString63(const unsigned char* source, unsigned char* destination);  // into 64 bytes
void CopyPString(const unsigned char* source, unsigned char* destination);
// Appends as much of the source as fits so that the destination holds at most maxLength
// characters (at most 255).
void AppendPString(int32_t maxLength, const unsigned char* source, unsigned char* destination);
bool EqualPStrings(const unsigned char* a, const unsigned char* b);
// Appends the decimal number, left-padded with "0" to width characters.
void AppendPaddedNumber(int32_t number, unsigned char* destination, int32_t width);

// A name with several display widths holds its variants separated by line feeds, longest first.
// Sets out to the first variant that fits maxLength (else the last one), cut to maxLength
// characters (and never more than 255).
void FitNameToLength(unsigned char* out, const char* name, int32_t maxLength);
