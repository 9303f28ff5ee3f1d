#pragma once
// A minimal PNG writer for screen pictures: 8-bit RGB, no interlace, one
// zlib stream. Any thread.
#include <cstdint>

#include "shell/Codec.h"

namespace hw {

// `pixels` holds `height` rows of `width` 32-bit pixels in the order blue,
// green, red, unused (a top-down device-independent bitmap), rows packed.
// Empty when the size is zero or does not match the pixel count.
Bytes EncodePng(int width, int height, const std::uint8_t* pixels, std::size_t size);

}  // namespace hw
