#include "engine/Texture.h"

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/Log.h"

void Texture::stamp() {
  if (sys) lastUse = tickSeconds();
}

const uint8_t* Texture::getPixels() {
  if (!pixels) reload();
  stamp();
  return pixels.get();
}

const uint8_t* Texture::getMaskPixels() {
  if (!mask) reload();
  stamp();
  return mask.get();
}

const uint32_t* Texture::getRgbPixels() {
  if (!rgb) reload();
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
}
