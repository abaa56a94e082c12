// The frame-buffer renderer on the headless stand-in's display, ready for pixel tests: a program
// folder with the game's fonts (or the test's own), an application object and an initialised
// RenderPPC. Declare one per test; it resets nothing of the stand-in but the display geometry.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/wm5/RenderPPC.h"
#include "standin.h"
#include "support/TestSys.h"

// Copies the game's syms.txt and four font textures into the program folder.
void installGameFonts(const TempDir& dir);
// Copies the game's interface textures (textures\interface\*.tga) into the program folder.
void installInterfaceTextures(const TempDir& dir);
// Writes textures\<name>.tga (0x00RRGGBB pixels, `width` per row).
void writeTexture(const TempDir& dir, const std::string& name, int width, int height,
                  const std::vector<uint32_t>& rgb);

// A frame-buffer renderer's screen as 0x00RRGGBB, `width` per row, from its back buffer.
std::vector<uint32_t> frameImage(const RenderPPC& renderer);

class HeadlessScreen {
 public:
  // With gameFonts false the test installs its own fonts before calling start().
  explicit HeadlessScreen(const standin::DisplayGeometry& geometry = {}, bool gameFonts = true);
  ~HeadlessScreen();
  // Creates and attaches the renderer; false when its init fails. Called by the constructor
  // when the game's fonts are installed.
  bool start();

  RenderPPC& render() { return *renderer; }
  // A screen pixel of the back buffer (what has been drawn this frame).
  uint16_t pixel(int x, int y) const;
  // The whole screen as 0x00RRGGBB, `width` per row, from the back buffer.
  std::vector<uint32_t> image() const;
  bool savePng(const std::string& path) const;
  // The native value of a colour on this display.
  uint16_t native(Color c) const { return renderer->nativeColor(c); }
  // The native value of a pixel of textures\<name>.tga in the program folder as a masked copy
  // shows it: where the picture is transparent, the ground. 0xDEAD when the file cannot be read.
  uint16_t texturePixel(const std::wstring& name, int x, int y, Color ground);

  ProgramFolder program;
  TestSys sys;
  RenderPPC* renderer = nullptr;  // owned here once start() succeeded

 private:
  struct Picture {
    int32_t w = 0, h = 0, bpp = 0;
    std::unique_ptr<uint8_t[]> pixels;
  };
  std::map<std::wstring, Picture> pictures_;
};
