#pragma once
// The compiled-in bitmap faces. Every glyph is a cell of `height` rows for the
// characters 32..255; bit x of a row is the pixel x columns right of the origin.
#include <cstdint>

namespace win::fonts {

struct BitmapFace {
    const char* name;
    int height;
    int ascent;
    int descent;
    int internalLeading;
    int aveCharWidth;
    int maxCharWidth;
    int weight;
    bool fixedPitch;
    const uint32_t* bits;     // (255 - 32 + 1) * height rows
    const uint8_t* widths;    // advance of each character 32..255
};

extern const BitmapFace faces[];
extern const int faceCount;

}  // namespace win::fonts
