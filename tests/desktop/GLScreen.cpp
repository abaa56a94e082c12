#include "desktop/GLScreen.h"

#include <GL/gl.h>

#include <cstdlib>

#include "standin.h"
#include "support/HeadlessScreen.h"

GLScreen::GLScreen(int w, int h) : width(w), height(h) {
  // The last argument 0 keeps an SDL_VIDEODRIVER the caller already set.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  standin::selectBackend(standin::Backend::Sdl);
  program.dir.enter();
  installGameFonts(program.dir);
  WNDCLASSW wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = GenericSys::staticWndProc;
  wc.lpszClassName = L"TVNGLTEST";
  RegisterClassW(&wc);
  sys.window = CreateWindowExW(0, L"TVNGLTEST", L"OpenGL test", WS_POPUP, 0, 0, w, h, nullptr, nullptr, nullptr,
                               nullptr);
  if (!sys.window) return;
  SetWindowLongW(sys.window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&sys));
  ShowWindow(sys.window, SW_SHOW);
  auto* r = new RenderX86_GL;
  // renderer is set only when the attach succeeds.
  if (sys.attachRenderer(r)) renderer = r;
}

GLScreen::~GLScreen() {
  delete renderer;  // while the context is current
  sys.renderer = nullptr;
  // The next test starts on the headless backend again.
  standin::reset();
}

std::vector<uint32_t> GLScreen::image() const {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  renderer->flush();
  // Drawing still queued must reach the framebuffer before it is read back.
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint32_t> out(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // OpenGL returns the bottom row first, so with a height of 320, y 0 reads stored row 319;
      // alpha is dropped.
      const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
      out[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    }
  return out;
}

// Each call reads back the whole image, so callers checking many pixels should take image() once.
uint32_t GLScreen::pixel(int x, int y) const { return image()[static_cast<size_t>(y) * width + x]; }
