/*
 * Writes and reads the test pictures by hand. tgaFile builds an 18-byte TGA header followed by BGR
 * pixel bytes. writePng packs the rows into an uncompressed zlib stream inside IHDR, IDAT and IEND
 * chunks, each closed by its CRC. readPpm parses a P6 header and widens its bytes into 0x00RRGGBB.
 */
#include "support/Images.h"

#include <fstream>

std::string tgaFile(int width, int height, const std::vector<uint32_t>& rgb) {
  std::string out(18, '\0');
  // Image type 2 is uncompressed true colour; width and height follow little-endian at offsets 12
  // and 14.
  out[2] = 2;
  out[12] = static_cast<char>(width & 0xFF);
  out[13] = static_cast<char>(width >> 8);
  out[14] = static_cast<char>(height & 0xFF);
  out[15] = static_cast<char>(height >> 8);
  out[16] = 24;
  // Bit 5 of the descriptor byte puts the first row at the top.
  out[17] = 0x20;
  for (uint32_t c : rgb) {
    // Pixels are written blue, green, red, the byte order TGA uses.
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>((c >> 8) & 0xFF));
    out.push_back(static_cast<char>((c >> 16) & 0xFF));
  }
  return out;
}

namespace {

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    // Bitwise CRC-32 over the reflected polynomial: the mask is all ones only when the low bit is
    // set, so the polynomial is XORed in only then.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  // The chunk CRC covers the type and the data but not the length.
  std::string body = std::string(type, 4) + data;
  png += body;
  put32(png, crc32(body));
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      uint32_t c = rgb[static_cast<size_t>(y) * width + x];
      raw.push_back(static_cast<char>((c >> 16) & 0xFF));
      raw.push_back(static_cast<char>((c >> 8) & 0xFF));
      raw.push_back(static_cast<char>(c & 0xFF));
    }
  }
  // A zlib stream of stored deflate blocks.
  std::string z = "\x78\x01";
  // Stored blocks hold at most 65535 bytes, and `at == 0` lets empty data still produce one final
  // empty block; 70000 bytes give blocks of 65535 and 4465, with the second marked last.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    bool last = at + n >= raw.size();
    // The low bit marks the final block, and type bits 00 mean stored.
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    // The length and then its ones' complement follow, both little-endian.
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z.append(raw, at, n);
    if (last) break;
  }
  // The Adler-32 of the uncompressed bytes closes the zlib stream, written big-endian after the
  // blocks.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, b << 16 | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  // Bit depth 8 and colour type 2 (RGB), followed by default compression, default filtering and no
  // interlace.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  std::ofstream out(path, std::ios::binary);
  out << png;
  return static_cast<bool>(out);
}

bool readPpm(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, depth = 0;
  if (!(in >> magic >> w >> h >> depth) || magic != "P6" || depth != 255 || w <= 0 || h <= 0) return false;
  // Skips the single whitespace byte after the depth, before the binary pixels.
  in.get();
  std::vector<unsigned char> bytes(static_cast<size_t>(w) * h * 3);
  // A file too short for its pixels returns false before width and height are written.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return false;
  *width = w;
  *height = h;
  if (pixels) {
    pixels->clear();
    for (size_t i = 0; i < bytes.size(); i += 3)
      pixels->push_back(static_cast<uint32_t>(bytes[i]) << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
  }
  return true;
}
