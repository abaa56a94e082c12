// A named image of the renderer's texture cache: its size, its pixels in the renderer's own format
// and its transparency mask. The cache may free the arrays of a texture it has not drawn for a
// minute; the accessors read the file again when an array is missing, so callers always go through
// them and never keep the returned pointers across frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/GenericSys.h"
#include "engine/NodeList.h"

class GenericRender;

class Texture : public Node {
 public:
  Texture() = default;
  ~Texture() override { freeData(false); }
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // The native pixels, the mask and the 0x00RRGGBB copy. Each completes a deferred preparation,
  // reloads the texture when the array is still missing and stamps `lastUse`; null when the
  // file cannot be read again. Pixels that mark their own transparency (transparentBit) have no
  // mask.
  const uint8_t* getPixels() {
    // Drawn hundreds of times a frame: prepared and present is the case to be quick for.
    if (deferredBy || !pixels) return getPixelsAgain();
    stamp();
    return pixels.get();
  }
  const uint8_t* getMaskPixels();
  const uint32_t* getRgbPixels();
  // Reads textures\<name>.tga again through the renderer of `sys` and logs it.
  void reload();
  // With keep, only what exists while the texture is prepared; without, every array and the
  // renderer's own copy of the picture.
  void freeData(bool keep);
  // The desktop's OpenGL texture object, uploaded again (and logged) when the cache had released
  // it; -1 when the file cannot be read again. Stamps `lastUse`.
  int32_t getGLName();
  // Build variant: deletes the renderer's copy of the picture (the desktop's texture object).
  void releaseDeviceTexture();

  std::wstring name;  // kept whole, so long names still hit the cache
  std::unique_ptr<uint32_t[]> rgb;
  // While reading: the file's pixels, `bytesPerPixel` each. After preparation: native pixels,
  // top row first, `width` per row.
  std::unique_ptr<uint8_t[]> pixels;
  // One native value per pixel: 0 where opaque, non-zero where transparent. Made by the base
  // preparation; a renderer whose pixels mark their own transparency (transparentBit) has none.
  std::unique_ptr<uint8_t[]> mask;
  // The bit set in the native pixels where the picture is transparent, one that the native format
  // never uses otherwise; 0 when the pixels carry no mark.
  uint16_t transparentBit = 0;
  int32_t bytesPerPixel = 0;
  // While `pixels` still hold the picture as read: the renderer that converts it when it is first
  // asked for (GenericRender::finishTexture), so that a start converts only what it shows.
  GenericRender* deferredBy = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  // How many native pixels `pixels` holds, any room past the picture's last one included (a
  // renderer's copies may read a little past a row); 0 while they are not native.
  size_t pixelCount = 0;
  uint32_t lastUse = 0;  // the main loop's tick when it was last drawn or loaded
  uint8_t pinned = 0;
  int32_t glName = -1;
  // The desktop's OpenGL texture. A small picture shares a page with others (glPage, its object,
  // kept while the texture's data is released): glWidth and glHeight are the size of its place
  // there, at (glX, glY). A large one has its own object at (0, 0), each side of it raised to a
  // power of two.
  int32_t glWidth = 0;
  int32_t glHeight = 0;
  int32_t glX = 0;
  int32_t glY = 0;
  uint32_t glPage = 0;

 private:
  void stamp() {
    if (sys) lastUse = sys->tick;
  }
  void finishPreparation();
  const uint8_t* getPixelsAgain();
};
