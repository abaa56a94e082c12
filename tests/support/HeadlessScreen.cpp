#include "support/HeadlessScreen.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/TGA.h"
#include "gx.h"
#include "support/Images.h"

namespace {
// Returns the whole file as bytes; a file that cannot be opened gives an empty string, so the copy
// made from it is empty.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

void installGameFonts(const TempDir& dir) {
  const std::string data = TVN_DATA_DIR;
  dir.write("scripts/syms.txt", readFile(data + "/scripts/syms.txt"));
  for (const char* name : {"mainfont", "mainfont-gray", "smallfont", "smallfont-gray"})
    dir.write(std::string("textures/") + name + ".tga", readFile(data + "/textures/" + name + ".tga"));
}

void installInterfaceTextures(const TempDir& dir) {
  const std::filesystem::path source = std::filesystem::path(TVN_DATA_DIR) / "textures" / "interface";
  // Only the .tga entries directly in the interface folder are copied; directory_iterator does not
  // descend into subfolders.
  for (const auto& entry : std::filesystem::directory_iterator(source))
    if (entry.path().extension() == ".tga")
      dir.write("textures/interface/" + entry.path().filename().string(), readFile(entry.path().string()));
}

void writeTexture(const TempDir& dir, const std::string& name, int width, int height,
                  const std::vector<uint32_t>& rgb) {
  dir.write("textures/" + name + ".tga", tgaFile(width, height, rgb));
}

HeadlessScreen::HeadlessScreen(const standin::DisplayGeometry& geometry, bool gameFonts) {
  standin::setDisplayGeometry(geometry);
  program.dir.enter();  // the log file lands in the test's folder
  if (gameFonts) {
    installGameFonts(program.dir);
    start();
  }
}

HeadlessScreen::~HeadlessScreen() {
  // The renderer is detached from sys before it is deleted, because sys is destroyed only after
  // this body runs; when start() failed, renderer is null and the delete does nothing.
  sys.renderer = nullptr;
  delete renderer;
}

bool HeadlessScreen::start() {
  auto* r = new RenderPPC;
  if (!sys.attachRenderer(r)) return false;  // attachRenderer deleted it
  renderer = r;
  return true;
}

uint16_t HeadlessScreen::pixel(int x, int y) const {
  // The back buffer is addressed through xStep and yStep, so the same formula serves whatever
  // layout the renderer set up.
  return renderer->origin[x * renderer->xStep + y * renderer->yStep];
}

std::vector<uint32_t> frameImage(const RenderPPC& renderer) {
  std::vector<uint32_t> out;
  // In 565, red sits at bit 11 and the top five of the six green bits at bit 6; in 555, red is at
  // bit 10 and green at bit 5.
  const bool is565 = (renderer.format & kfDirect565) != 0;
  for (int y = 0; y < renderer.height; ++y)
    for (int x = 0; x < renderer.width; ++x) {
      uint16_t p = renderer.origin[x * renderer.xStep + y * renderer.yStep];
      uint32_t r = is565 ? p >> 11 : (p >> 10) & 0x1F, g = is565 ? (p >> 6) & 0x1F : (p >> 5) & 0x1F, b = p & 0x1F;
      // Each 5-bit channel becomes 8 bits by repeating its top bits below it: 31 gives 248|7 =
      // 255, and 16 gives 128|4 = 132.
      out.push_back((r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2));
    }
  return out;
}

std::vector<uint32_t> HeadlessScreen::image() const { return frameImage(*renderer); }

uint16_t HeadlessScreen::texturePixel(const std::wstring& name, int x, int y, Color ground) {
  // operator[] creates an empty entry on first use; a failed load leaves it empty, so the load is
  // tried again on the next call.
  Picture& pic = pictures_[name];
  if (!pic.pixels && !loadTGA((std::wstring(sys.folder) + L"textures\\" + name + L".tga").c_str(), &pic.w, &pic.h,
                              &pic.bpp, &pic.pixels))
    return 0xDEAD;
  if (x < 0 || y < 0 || x >= pic.w || y >= pic.h || pic.bpp < 3) return 0xDEAD;
  // bpp counts bytes per pixel here, at least 3, so a 32-bit picture is stepped four bytes at a
  // time and its fourth byte ignored.
  const uint8_t* rgb = pic.pixels.get() + (static_cast<size_t>(y) * pic.w + x) * pic.bpp;
  // Bytes 255, 0, 255 mark a transparent pixel, which reports the ground as a masked copy leaves
  // it.
  if (rgb[0] == 255 && rgb[1] == 0 && rgb[2] == 255) return native(ground);
  // TGA stores blue, green, red, so the bytes are put back in reverse order to form 0x00RRGGBB.
  return native(static_cast<Color>(rgb[2] << 16 | rgb[1] << 8 | rgb[0]));
}

bool HeadlessScreen::savePng(const std::string& path) const {
  return writePng(path, renderer->width, renderer->height, image());
}
