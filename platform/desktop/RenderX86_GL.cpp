#include "platform/desktop/RenderX86_GL.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/GenericSys.h"
#include "engine/Log.h"
#include "engine/Texture.h"

namespace {

constexpr uint32_t kMagenta = 0x00FF00FF;  // 0x00RRGGBB

}  // namespace

// ---- The desktop's texture ----

int32_t Texture::getGLName() {
  if (glName == -1 && sys && sys->renderer) {
    sys->renderer->reloadTexture(this);
    writeLog(L"Reload texture: %s\n", name.c_str());
  }
  stamp();
  return glName;
}

void Texture::releaseDeviceTexture() {
  // A shared page stays, and the picture keeps its place on it.
  if (glName != -1 && glPage == 0) {
    const GLuint n = static_cast<GLuint>(glName);
    glDeleteTextures(1, &n);
  }
  glName = -1;
}

// ---- Renderer ----

namespace {

uint32_t newTexture(int w, int h, const void* texels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  return name;
}

}  // namespace

RenderX86_GL::~RenderX86_GL() {
  flush();
  for (const Page& page : pages) glDeleteTextures(1, &page.name);
}

// A gap of one transparent texel right of and below every picture, unless the page ends there: a
// picture is uploaded with it, so every texel ever sampled is written.
void RenderX86_GL::place(int w, int h, uint32_t* page, int* x, int* y) {
  for (Page& p : pages) {
    for (Shelf& shelf : p.shelves) {
      if (h > shelf.height || shelf.x + w > kPageSide) continue;
      *page = p.name, *x = shelf.x, *y = shelf.y;
      shelf.x += w + 1;
      return;
    }
    if (p.nextY + h <= kPageSide) {
      p.shelves.push_back(Shelf{p.nextY, h, w + 1});
      *page = p.name, *x = 0, *y = p.nextY;
      p.nextY += h + 1;
      return;
    }
  }
  pages.push_back(Page{newTexture(kPageSide, kPageSide, nullptr), h + 1, {Shelf{0, h, w + 1}}});
  *page = pages.back().name, *x = 0, *y = 0;
}

int RenderX86_GL::textureSide(int side) {
  for (int i = 0; i <= 9; ++i)
    if (side > (1 << i) && side < (1 << (i + 1))) return 1 << (i + 1);
  return side;
}

bool RenderX86_GL::init(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  width = client.right - client.left;
  height = client.bottom - client.top;
  dc = GetDC(window);
  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof request;
  request.nVersion = 1;
  request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  request.iPixelType = PFD_TYPE_RGBA;
  request.cColorBits = 24;
  const int format = ChoosePixelFormat(dc, &request);
  if (format == 0) return false;
  if (!SetPixelFormat(dc, format, &request)) return false;
  DescribePixelFormat(dc, format, sizeof request, &request);
  glContext = wglCreateContext(dc);
  if (!glContext) return false;
  if (!wglMakeCurrent(dc, glContext)) return false;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const uint8_t white[4] = {255, 255, 255, 255};
  place(1, 1, &plainPage, &plainX, &plainY);
  glBindTexture(GL_TEXTURE_2D, plainPage);
  glTexSubImage2D(GL_TEXTURE_2D, 0, plainX, plainY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The fonts' textures are uploaded into the context just made current.
  return GenericRender::init(window);
}

void RenderX86_GL::beginDraw() {
  flush();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);  // one unit a pixel, y downwards
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.5f);
  glColor4f(1, 1, 1, 1);
}

void RenderX86_GL::endDraw() {
  flush();
  SwapBuffers(dc);
}

void RenderX86_GL::prepareTexture(Texture* t) {
  if (!t || !t->pixels) return;
  std::unique_ptr<uint32_t[]> words = textureWords(*t);
  const bool shared = t->width > 0 && t->height > 0 && t->width <= kSharedSide && t->height <= kSharedSide;
  // A shared picture is uploaded at its own size; an own texture at its powers of two, the texels
  // outside the picture transparent black.
  int tw = shared ? t->width + 1 : textureSide(t->width), th = shared ? t->height + 1 : textureSide(t->height);
  std::vector<uint8_t> texels(static_cast<size_t>(tw > 0 ? tw : 0) * static_cast<size_t>(th > 0 ? th : 0) * 4, 0);
  for (int y = 0; y < t->height; ++y) {
    for (int x = 0; x < t->width; ++x) {
      const uint32_t p = words[static_cast<size_t>(y) * t->width + x];
      if (p == kMagenta) continue;
      uint8_t* texel = &texels[(static_cast<size_t>(y) * tw + x) * 4];
      texel[0] = static_cast<uint8_t>(p >> 16);
      texel[1] = static_cast<uint8_t>(p >> 8);
      texel[2] = static_cast<uint8_t>(p);
      texel[3] = 255;
    }
  }
  // The texture object is the picture the renderer draws: no other copy is kept in memory, but
  // the 0x00RRGGBB one of a pinned texture, which others read.
  t->pixels.reset();
  t->bytesPerPixel = 0;
  if (t->pinned)
    t->rgb = std::move(words);
  else
    t->rgb.reset();
  if (sys) t->lastUse = sys->tick;

  flush();  // no texture is made inside a primitive
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (shared) {
    // A picture read again goes back to its place; one that grew gets a new one.
    if (t->glPage == 0 || t->width > t->glWidth || t->height > t->glHeight) {
      uint32_t page = 0;
      place(t->width, t->height, &page, &t->glX, &t->glY);
      t->glPage = page;
      t->glWidth = t->width;
      t->glHeight = t->height;
    }
    t->glName = static_cast<int32_t>(t->glPage);
    glBindTexture(GL_TEXTURE_2D, t->glPage);
    // The gap only where the page goes on; the rows stay tw texels apart in the array.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, tw);
    glTexSubImage2D(GL_TEXTURE_2D, 0, t->glX, t->glY, std::min(tw, kPageSide - t->glX), std::min(th, kPageSide - t->glY),
                    GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  } else {
    t->releaseDeviceTexture();  // a texture read again gets a new object
    t->glPage = 0;
    t->glX = t->glY = 0;
    t->glWidth = tw;
    t->glHeight = th;
    t->glName = static_cast<int32_t>(newTexture(tw, th, texels.data()));
  }
  if (glGetError() != GL_NO_ERROR) MessageBeep(MB_ICONASTERISK);
}

// Every quad is drawn in the state beginDraw sets (texturing, blending and the alpha test on), the
// shapes from a white texel coloured by the quad's colour, and consecutive quads of one texture
// in one primitive. The pixels are those of the state each operation would set for itself, since
// images are drawn one to one on the pixel grid, where filtering gives back the texels and their
// alpha is 0 or 1. The software renderers of OpenGL keep memory for every primitive and change
// of state until the frame is shown, and compile a shader for every combination of states: a map
// view of a thousand sprites drawn one primitive a sprite, toggling the states, costs tens of
// megabytes.
void RenderX86_GL::beginRun(uint32_t texture) {
  if (runOpen && runTexture == texture) return;
  flush();
  glBindTexture(GL_TEXTURE_2D, texture);
  glBegin(GL_QUADS);
  runOpen = true;
  runTexture = texture;
  runColoured = true;  // white comes with the first picture
}

void RenderX86_GL::flush() {
  if (!runOpen) return;
  glEnd();
  runOpen = false;
}

bool RenderX86_GL::drawQuad(int x, int y, int w, int h, Texture* t, int sx, int sy) {
  if (!t) return false;
  // Before the run: a texture read again is uploaded here.
  const int32_t name = t->getGLName();
  if (name == -1) return false;
  // As on every build, a source outside the picture draws nothing.
  if (w < 1 || h < 1 || sx < 0 || sy < 0 || sx + w > t->width || sy + h > t->height) return false;
  beginRun(static_cast<uint32_t>(name));
  if (runColoured) {
    glColor4f(1, 1, 1, 1);
    runColoured = false;
  }
  const float left = static_cast<float>(t->glX + sx), top = static_cast<float>(t->glY + sy);
  const float side = static_cast<float>(t->glPage ? kPageSide : t->glWidth);
  const float high = static_cast<float>(t->glPage ? kPageSide : t->glHeight);
  const float s0 = left / side;
  const float s1 = (left + static_cast<float>(w)) / side;
  const float t0 = top / high;
  const float t1 = (top + static_cast<float>(h)) / high;
  glTexCoord2f(s0, t0);
  glVertex2i(x, y);
  glTexCoord2f(s1, t0);
  glVertex2i(x + w, y);
  glTexCoord2f(s1, t1);
  glVertex2i(x + w, y + h);
  glTexCoord2f(s0, t1);
  glVertex2i(x, y + h);
  return true;
}

// The alpha test stays on for all three: magenta (alpha 0) is never drawn.
bool RenderX86_GL::drawImage(int x, int y, int w, int h, Texture* t, int sx, int sy) {
  return drawQuad(x, y, w, h, t, sx, sy);
}

bool RenderX86_GL::drawImageMasked(int x, int y, int w, int h, Texture* t, int sx, int sy) {
  return drawQuad(x, y, w, h, t, sx, sy);
}

bool RenderX86_GL::drawImageEx(Color, int x, int y, int w, int h, Texture* t, int sx, int sy) {
  return drawQuad(x, y, w, h, t, sx, sy);
}

void RenderX86_GL::shape(int x1, int y1, int x2, int y2, Color c) {
  if (x2 <= x1 || y2 <= y1) return;
  beginRun(plainPage);
  runColoured = true;
  glColor3f(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>((c >> 16) & 0xFF) / 255.0f);
  // The middle of the white texel.
  glTexCoord2f((static_cast<float>(plainX) + 0.5f) / kPageSide, (static_cast<float>(plainY) + 0.5f) / kPageSide);
  glVertex2i(x1, y1);
  glVertex2i(x2, y1);
  glVertex2i(x2, y2);
  glVertex2i(x1, y2);
}

void RenderX86_GL::fillRect(int x, int y, int w, int h, Color c) { shape(x, y, x + w, y + h, c); }

void RenderX86_GL::frameRect2(int x1, int y1, int x2, int y2, Color colorRightBottom, Color colorLeftTop) {
  // Columns x1..x2 and rows y1..y2 without the bottom-right corner.
  shape(x1, y1, x1 + 1, y2, colorLeftTop);
  shape(x1, y1, x2, y1 + 1, colorLeftTop);
  shape(x2, y1, x2 + 1, y2, colorRightBottom);
  shape(x1, y2, x2, y2 + 1, colorRightBottom);
}

void RenderX86_GL::fillFramedRect(int x1, int y1, int x2, int y2, Color colorRightBottom, Color colorFill,
                                  Color colorLeftTop) {
  fillRect(x1, y1, x2 - x1, y2 - y1, colorFill);
  frameRect2(x1, y1, x2, y2, colorRightBottom, colorLeftTop);
}

void RenderX86_GL::frameRect(int x1, int y1, int x2, int y2, Color c) { frameRect2(x1, y1, x2, y2, c, c); }

void RenderX86_GL::setPixel(int x, int y, Color c) { shape(x, y, x + 1, y + 1, c); }

void RenderX86_GL::clear(Color c) {
  flush();
  glClearColor(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
               static_cast<float>((c >> 16) & 0xFF) / 255.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}
