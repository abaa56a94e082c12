// The TGA reader of the game's pictures: colour-mapped 8-bit, true colour 24- and 32-bit (plain or
// run-length encoded) and 8-bit grey.
#pragma once

#include <cstdint>
#include <memory>

// The largest width or height accepted, far above the shipped pictures (at most 256 x 320) and
// the size of the largest screen drawn on; a bigger header is a damaged file. A run-length file of
// a few kilobytes can describe any size, so the side, not the file's size, bounds the memory.
constexpr int tgaMaxSide = 1024;

// Fills the size, the bytes per pixel (3 for colour-mapped files, else depth / 8) and a new buffer
// of width x height pixels, `width` per row, as R, G, B(, A) or one grey byte. The row order
// follows the game's files: 24-bit true colour by the descriptor's bit 5 as the format means it,
// 32-bit, grey and run-length files the other way round, colour-mapped files as stored.
// False for a missing, truncated or unsupported file, a palette index outside the palette, or a
// side above tgaMaxSide; the outputs are then left unchanged.
bool loadTGA(const wchar_t* path, int32_t* width, int32_t* height, int32_t* bytesPerPixel,
             std::unique_ptr<uint8_t[]>* pixels);
