#include "engine/Texture.h"

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/Log.h"

void Texture::stamp() {
  if (sys) lastUse = tickSeconds();
}

void Texture::finishPreparation() {
  if (deferredBy) deferredBy->finishTexture(this);
}

const uint8_t* Texture::getPixels() {
  finishPreparation();
  if (!pixels) reload(), finishPreparation();
  stamp();
  return pixels.get();
}

const uint8_t* Texture::getMaskPixels() {
  finishPreparation();
  if (!mask) reload(), finishPreparation();
  stamp();
  return mask.get();
}

// A pinned texture has its copy from the start: reading it converts nothing.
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
  mask.reset();
  rgb.reset();
  bytesPerPixel = 0;
  deferredBy = nullptr;
}
