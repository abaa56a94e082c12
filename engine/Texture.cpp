#include "engine/Texture.h"

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/Log.h"

void Texture::finishPreparation() {
  if (deferredBy) deferredBy->finishTexture(this);
}

const uint8_t* Texture::getPixelsAgain() {
  finishPreparation();
  if (!pixels) reload(), finishPreparation();
  stamp();
  return pixels.get();
}

const uint8_t* Texture::getMaskPixels() {
  finishPreparation();
  if (!pixels || (!mask && !transparentBit)) reload(), finishPreparation();
  stamp();
  return mask.get();
}

// Once made, the copy is read without looking at the preparation.
const uint32_t* Texture::getRgbPixels() {
  if (!rgb) {
    finishPreparation();
    if (!rgb) reload(), finishPreparation();
  }
  stamp();
  return rgb.get();
}

void Texture::reload() {
  if (!sys || !sys->renderer) return;
  sys->renderer->reloadTexture(this);
  writeLog(L"Reload texture: %s\n", name.c_str());
}

void Texture::freeData(bool keep) {
  // Preparation keeps no GDI objects here, so with `keep` nothing is left to free.
  if (keep) return;
  releaseDeviceTexture();
  pixels.reset();
  pixelCount = 0;
  mask.reset();
  rgb.reset();
  bytesPerPixel = 0;
  transparentBit = 0;
  deferredBy = nullptr;
}
