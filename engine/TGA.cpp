#include "engine/TGA.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "crt.h"
#include "windows.h"

namespace {

// Header, id, a 256-entry palette and the largest RLE image (a packet byte per pixel, 4 bytes
// each): no image we accept comes in a larger file.
constexpr size_t tgaFileLimit = 18 + 255 + 65535 * 3 + 5 * static_cast<size_t>(tgaMaxSide) * tgaMaxSide;

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : data_(bytes) {}
  bool skip(size_t n) {
    if (data_.size() - pos_ < n) return false;
    pos_ += n;
    return true;
  }
  const uint8_t* take(size_t n) {
    if (data_.size() - pos_ < n) return nullptr;
    const uint8_t* p = data_.data() + pos_;
    pos_ += n;
    return p;
  }

 private:
  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
};

uint32_t le16(const uint8_t* p) { return p[0] | p[1] << 8; }

// `n` file pixels (B, G, R(, A) or grey) into the buffer's order.
void putPixels(uint8_t* __restrict out, const uint8_t* __restrict in, size_t n, int bpp) {
  if (bpp == 1) {
    std::memcpy(out, in, n);
  } else if (bpp == 4) {
    for (; n > 0; --n, in += 4, out += 4) out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
  } else {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // A word at a time: the fourth byte written is the next pixel's first, which its own word
    // writes again, so only the last pixel goes byte by byte and nothing is read or written past
    // the n pixels.
    for (; n > 1; --n, in += 3, out += 3) {
      uint32_t v;
      std::memcpy(&v, in, 4);
      v = __builtin_bswap32(v) >> 8;
      std::memcpy(out, &v, 4);
    }
#endif
    for (; n > 0; --n, in += 3, out += 3) out[0] = in[2], out[1] = in[1], out[2] = in[0];
  }
}

// `n` copies of one file pixel.
void repeatPixel(uint8_t* out, const uint8_t* in, size_t n, int bpp) {
  uint8_t pixel[4];
  putPixels(pixel, in, 1, bpp);
  if (bpp == 1) {
    std::memset(out, pixel[0], n);
    return;
  }
  for (; n > 0; --n, out += bpp) std::memcpy(out, pixel, static_cast<size_t>(bpp));
}

}  // namespace

namespace {

bool decodeTGA(const std::vector<uint8_t>& bytes, int32_t* width, int32_t* height, int32_t* bytesPerPixel,
               std::unique_ptr<uint8_t[]>* pixels) {
  Reader in(bytes);
  const uint8_t* h = in.take(18);
  if (!h) return false;
  const int idLength = h[0], mapType = h[1], type = h[2];
  const uint32_t mapFirst = le16(h + 3), mapLength = le16(h + 5), mapEntryBits = h[7];
  const int w = static_cast<int>(le16(h + 12)), ht = static_cast<int>(le16(h + 14));
  const int depth = h[16];
  const bool bit5 = (h[17] & 0x20) != 0;
  if (w > tgaMaxSide || ht > tgaMaxSide) return false;
  // An image id would otherwise be read as pixels.
  if (!in.skip(static_cast<size_t>(idLength))) return false;

  int bpp;
  switch (type) {
    case 1:
      if (mapType != 1 || mapEntryBits != 24 || mapFirst != 0) return false;
      bpp = 3;
      break;
    case 2:
    case 10:
      if (depth != 24 && depth != 32) return false;
      bpp = depth / 8;
      break;
    case 3:
      if (depth != 8) return false;
      bpp = 1;
      break;
    default:
      return false;
  }
  // Types other than 1 may still carry a colour map; it is not used.
  if (type != 1 && mapType == 1 && !in.skip(static_cast<size_t>(mapLength) * ((mapEntryBits + 7) / 8))) return false;

  const size_t rowBytes = static_cast<size_t>(w) * bpp;
  const size_t total = rowBytes * static_cast<size_t>(ht);
  std::unique_ptr<uint8_t[]> out(new uint8_t[total > 0 ? total : 1]);
  // Where file row r lands in the buffer. Only uncompressed 24-bit files take the descriptor's
  // bit 5 as the format means it (set: top row first); 32-bit, grey and run-length files are
  // placed the other way round. The game's pictures are made for this order (the content tools
  // write their run-length files top row first with the bit clear), so it stays: the format's own
  // order would show them upside down, as ordinary picture viewers do.
  auto bufferRow = [&](int r) {
    bool topFirst = type == 2 && depth == 24 ? bit5 : !bit5;
    return topFirst ? r : ht - 1 - r;
  };

  if (type == 1) {
    const uint8_t* palette = in.take(static_cast<size_t>(mapLength) * 3);
    const uint8_t* index = in.take(static_cast<size_t>(w) * ht);
    if (!palette || !index) return false;
    for (size_t i = 0; i < static_cast<size_t>(w) * ht; ++i) {
      if (index[i] >= mapLength) return false;
      putPixels(out.get() + i * 3, palette + index[i] * 3, 1, 3);
    }
  } else if (type == 2 || type == 3) {
    for (int r = 0; r < ht; ++r) {
      const uint8_t* row = in.take(rowBytes);
      if (!row) return false;
      putPixels(out.get() + static_cast<size_t>(bufferRow(r)) * rowBytes, row, static_cast<size_t>(w), bpp);
    }
  } else {
    // Run-length packets form one stream of pixels; a packet may run on into the next row. Each
    // piece of a packet that falls within one row is decoded at once.
    size_t run = 0;  // pixels left in the current packet
    bool repeat = false;
    const uint8_t* value = nullptr;
    for (int r = 0; r < ht; ++r) {
      uint8_t* dst = out.get() + static_cast<size_t>(bufferRow(r)) * rowBytes;
      for (size_t x = 0; x < static_cast<size_t>(w);) {
        if (run == 0) {
          const uint8_t* c = in.take(1);
          if (!c) return false;
          repeat = *c >= 128;
          run = repeat ? *c - 127u : *c + 1u;
          if (repeat && !(value = in.take(static_cast<size_t>(bpp)))) return false;
        }
        const size_t n = std::min(run, static_cast<size_t>(w) - x);
        if (repeat) {
          repeatPixel(dst + x * bpp, value, n, bpp);
        } else {
          const uint8_t* literal = in.take(n * bpp);
          if (!literal) return false;
          putPixels(dst + x * bpp, literal, n, bpp);
        }
        x += n;
        run -= n;
      }
    }
  }
  *width = w;
  *height = ht;
  *bytesPerPixel = bpp;
  *pixels = std::move(out);
  return true;
}

}  // namespace

bool loadTGA(const wchar_t* path, int32_t* width, int32_t* height, int32_t* bytesPerPixel,
             std::unique_ptr<uint8_t[]>* pixels) {
  std::vector<uint8_t> bytes;
  if (!path || !crt::readWholeFile(path, tgaFileLimit, &bytes)) return false;
  if (decodeTGA(bytes, width, height, bytesPerPixel, pixels)) return true;
  SetLastError(ERROR_FILE_CORRUPT);
  return false;
}
