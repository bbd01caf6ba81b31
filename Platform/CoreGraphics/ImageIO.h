#pragma once

// Our stand-in for the platform's image file reader. It knows PNG (whatever the file's name
// says), and refuses one declaring more than kCGMaximumImageFileBytes decoded; an image without alpha comes out with 24 bits per pixel (bytes red, green, blue), one
// with alpha with 32 bits, premultiplied, alpha last.

#include "Platform/CoreGraphics/CoreGraphics.h"

typedef struct CGImageSource* CGImageSourceRef;

// Null when the path is null or the file cannot be opened.
CGImageSourceRef CGImageSourceCreateWithPath(const char* path);
// Takes the descriptor over (it is closed with the source, or at once on failure); the file is
// read from its start.
CGImageSourceRef CGImageSourceCreateWithFileDescriptor(int descriptor);
// Image index of the source; null when it cannot be decoded or the index is not 0.
CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index);
void CGImageSourceRelease(CGImageSourceRef source);
