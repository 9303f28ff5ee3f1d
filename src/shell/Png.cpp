/*
 * Turns a top-down 32-bit picture into a PNG byte string in memory. EncodePng checks the sizes,
 * copies the pixels into filter-prefixed RGB rows, compresses them in one zlib call and wraps the
 * result in chunks. PutChunk frames each chunk and PutBe32 writes its numbers, since PNG stores
 * integers with the high byte first. An empty result means refused input or failed compression.
 */
#include "shell/Png.h"

#include <zlib.h>

#include <limits>

namespace hw {
namespace {

void PutBe32(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void PutChunk(Bytes& out, const char type[4], const Bytes& data) {
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  // Marks the spot after the length field, which the check sum must leave out.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The check sum covers the type and the data.
  PutBe32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

Bytes EncodePng(int width, int height, const std::uint8_t* pixels, std::size_t size) {
  if (width <= 0 || height <= 0 || !pixels) return {};
  const std::uint64_t rowBytes = 4ull * static_cast<std::uint64_t>(width);
  if (rowBytes * static_cast<std::uint64_t>(height) != size) return {};
  const std::uint64_t raw = (3ull * width + 1) * height;   // a filter byte before each row
  // Half the range leaves compressBound room to add its margin without wrapping; uLong has 32 bits
  // on Windows.
  if (raw > std::numeric_limits<uLong>::max() / 2) return {};

  Bytes rows;
  rows.reserve(static_cast<std::size_t>(raw));
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);   // no filter
    const std::uint8_t* p = pixels + y * rowBytes;
    for (int x = 0; x < width; ++x, p += 4) {
      // Blue, green, red becomes red, green, blue; the fourth byte is dropped.
      rows.push_back(p[2]);
      rows.push_back(p[1]);
      rows.push_back(p[0]);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 6) != Z_OK) return {};
  // compress2 replaced the capacity in packedSize with the length really written.
  packed.resize(packedSize);

  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBe32(header, static_cast<std::uint32_t>(width));
  PutBe32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, no filter set, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace hw
