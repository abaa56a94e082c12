// Pictures for tests: TGA files to feed the game, PNG files to look at, and the PPM pictures the
// input scripts take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An uncompressed 24-bit TGA (type 2, top row first) of 0x00RRGGBB pixels, `width` per row.
std::string tgaFile(int width, int height, const std::vector<uint32_t>& rgb);
// Writes 0x00RRGGBB pixels as an RGB PNG (stored, not compressed); false when it cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb);
// A binary PPM picture (P6, depth 255): its size and 0x00RRGGBB pixels; false when it is missing
// or not such a picture.
bool readPpm(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels = nullptr);
