/*
 * Builds a complete PNG in memory and writes it to a file in one go. WritePng checks the image,
 * lays out its rows as raw bytes, has ZlibStored wrap them in a zlib stream, and passes each part
 * to Chunk, which frames it and appends it to the output. The chunks must be appended in the order
 * used here, with the palette ahead of the image data and IEND last.
 */
#include "resources/fonts/png_writer.h"

#include <algorithm>
#include <fstream>

#include "host/sys/byte_order.h"
#include "host/sys/crc32.h"

namespace nfnt {
namespace {

void Chunk(std::vector<uint8_t>* out, const char type[4], const std::vector<uint8_t>& data) {
  uint8_t word[4];
  bytes::PutBE32(word, static_cast<uint32_t>(data.size()));
  out->insert(out->end(), word, word + 4);
  // The checksum covers the type and the data but not the length, so its start is taken after the
  // length has been appended.
  const size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  bytes::PutBE32(word, host::Crc32(out->data() + start, out->size() - start));
  out->insert(out->end(), word, word + 4);
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> ZlibStored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  // The body runs at least once, so empty input still gets the final block that the stream needs.
  do {
    // A stored block has a 16-bit length, so 75250 bytes are split into blocks of 65535 and 9715.
    const size_t n = std::min<size_t>(raw.size() - at, 0xFFFF);
    const bool last = at + n == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    // The length is followed by its complement, both low byte first: 0x0102 is written as 02 01 FD
    // FE.
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  // The Adler-32 checksum of the uncompressed bytes, stored big-endian unlike the block lengths. A
  // single byte of value 5 gives a = 6 and b = 6, so 0x00060006.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  uint8_t word[4];
  bytes::PutBE32(word, b << 16 | a);
  out.insert(out.end(), word, word + 4);
  return out;
}

}  // namespace

// The image is checked before the file is opened, so a rejected image leaves an existing file
// untouched.
bool WritePng(const std::string& path, const PaletteImage& image) {
  if (image.palette.empty() || image.palette.size() > 256 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height)
    return false;
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The last three bytes, for compression, filter and interlace method, stay 0.
  std::vector<uint8_t> header(13, 0);
  bytes::PutBE32(header.data(), static_cast<uint32_t>(image.width));
  bytes::PutBE32(header.data() + 4, static_cast<uint32_t>(image.height));
  header[8] = 8;  // bits per index
  header[9] = 3;  // palette colour
  Chunk(&png, "IHDR", header);
  std::vector<uint8_t> palette;
  for (const auto& colour : image.palette) palette.insert(palette.end(), colour.begin(), colour.end());
  Chunk(&png, "PLTE", palette);
  std::vector<uint8_t> raw;
  // Each row takes one byte more than its pixels, for the filter type in front of it.
  raw.reserve(image.pixels.size() + image.height);
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // no filter
    const auto row = image.pixels.begin() + static_cast<ptrdiff_t>(y) * image.width;
    raw.insert(raw.end(), row, row + image.width);
  }
  Chunk(&png, "IDAT", ZlibStored(raw));
  Chunk(&png, "IEND", {});
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Flushing before the test makes late write errors count. A failed open or write also leaves the
  // stream in a failed state and gives false.
  return static_cast<bool>(file.flush());
}

}  // namespace nfnt
