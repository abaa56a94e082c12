// Pixel formats and the OpenGL binding over SDL's OpenGL contexts. A window's device context
// stands for its SDL window; a context is SDL's, made for that window. The headless backend has
// no OpenGL: no pixel format is offered there.
#include <SDL.h>
#include <link.h>
#include <signal.h>
#include <ucontext.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "State.h"

using namespace standin;
using namespace standin::detail;

namespace {

struct Context {
  SDL_GLContext native = nullptr;
  HWND window = nullptr;
  bool madeCurrent = false;
};

struct GlState {
  std::map<HWND, int> formats;  // windows whose pixel format is set
  std::map<HGLRC, Context> contexts;
  HGLRC current = nullptr;
  bool frameMarked = false;
};

GlState& gl() {
  static GlState g;
  return g;
}

SDL_Window* sdlWindow(HWND window) {
  WindowRec* rec = findWindow(window);
  if (!rec || !rec->native || impl().kind() != Backend::Sdl) return nullptr;
  auto* win = static_cast<SDL_Window*>(rec->native);
  return (SDL_GetWindowFlags(win) & SDL_WINDOW_OPENGL) ? win : nullptr;
}

bool acceptable(const PIXELFORMATDESCRIPTOR* p) {
  return p && (p->dwFlags & PFD_SUPPORT_OPENGL) && (p->dwFlags & PFD_DRAW_TO_WINDOW) && p->iPixelType == PFD_TYPE_RGBA;
}

template <typename F>
F glFunction(const char* name) {
  return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// The frame about to be shown, read back from the back buffer for the screen's picture.
void readBack(int width, int height) {
  auto readPixels = glFunction<void (*)(int, int, int, int, unsigned, unsigned, void*)>("glReadPixels");
  if (!readPixels || width <= 0 || height <= 0) return;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  const unsigned kRgba = 0x1908, kUnsignedByte = 0x1401;
  readPixels(0, 0, width, height, kRgba, kUnsignedByte, rgba.data());
  std::vector<uint32_t> rgb(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {  // OpenGL's rows go upwards
    const uint8_t* p = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
    for (int x = 0; x < width; ++x, p += 4) rgb[static_cast<size_t>(y) * width + x] = p[0] << 16 | p[1] << 8 | p[2];
  }
  recordScreen(width, height, std::move(rgb));
}

// Another client of the display may resize the window (nothing in X forbids it), and the driver
// takes the window's size anew for the frame after every swap: at 32767 x 32767 Mesa's software
// renderer crashes. After each swap the window is given back the size the game chose, and the
// driver takes that size at once, for a read of one pixel (a clear of nothing takes it too, but
// kept crashing under a stream of resizes); a resize after that waits for the next swap. Reading
// the window's events in the message loop sets it back too, but a start draws frames without.
void keepDrawingSize(HWND window, SDL_Window* win) {
  WindowRec* rec = findWindow(window);
  if (!rec) return;
  keepDesktopWindowSize(win, *rec);
  if (auto readPixels = glFunction<void (*)(int, int, int, int, unsigned, unsigned, void*)>("glReadPixels")) {
    uint8_t pixel[4];
    const unsigned kRgba = 0x1908, kUnsignedByte = 0x1401;
    readPixels(0, 0, 1, 1, kRgba, kUnsignedByte, pixel);
  }
}

// The first frame is on the screen once OpenGL has finished it.
void finishFirstFrame() {
  GlState& g = gl();
  if (g.frameMarked) return;
  g.frameMarked = true;
  const char* path = std::getenv("TVN_FIRST_FRAME_MARK");
  if (path && *path)
    if (auto finish = glFunction<void (*)()>("glFinish")) finish();
}

}  // namespace

namespace standin::detail {

void resetGl() {
  GlState& g = gl();
  if (!g.contexts.empty() && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_GL_MakeCurrent(nullptr, nullptr);
    for (auto& [handle, c] : g.contexts) SDL_GL_DeleteContext(c.native);
  }
  g = GlState{};
}

}  // namespace standin::detail

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
  HWND window = windowOfDC(dc);
  if (!window || !acceptable(request)) return 0;
  if (impl().kind() != Backend::Sdl) {
    // A program that needs OpenGL ends here: say why, once.
    static bool said = false;
    if (!said) say("no OpenGL: the headless backend draws none (TVN_BACKEND=sdl does)");
    said = true;
    return 0;
  }
  return 1;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* request) {
  HWND window = windowOfDC(dc);
  WindowRec* rec = window ? findWindow(window) : nullptr;
  if (!rec || format != 1 || !acceptable(request) || !ownsDC(*rec) || !makeOpenGLWindow(*rec) || !sdlWindow(window))
    return FALSE;
  auto [it, inserted] = gl().formats.emplace(window, format);
  return it->second == format ? TRUE : FALSE;
}

int DescribePixelFormat(HDC dc, int, UINT size, LPPIXELFORMATDESCRIPTOR out) {
  if (!windowOfDC(dc)) return 0;
  if (out && size >= sizeof(PIXELFORMATDESCRIPTOR)) {
    *out = PIXELFORMATDESCRIPTOR{};
    out->nSize = sizeof(PIXELFORMATDESCRIPTOR);
    out->nVersion = 1;
    out->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    out->iPixelType = PFD_TYPE_RGBA;
    out->cColorBits = 24;
    out->cRedBits = out->cGreenBits = out->cBlueBits = 8;
    out->cRedShift = 16;
    out->cGreenShift = 8;
    out->cBlueShift = 0;
    out->iLayerType = PFD_MAIN_PLANE;
  }
  return 1;
}

namespace standin::detail {

namespace {

struct sigaction previousSegv, previousBus;
volatile sig_atomic_t framesShown = 0;

// The executable code of the OpenGL driver and of the libraries it brings, from the loader's list
// of loaded objects: noted when the guard starts and after each step that loads more of it, so
// that the crash handler only reads it (it allocates nothing and takes no lock, where dladdr takes
// the loader's). Entries are written before the count that shows them.
struct CodeRange {
  uintptr_t start, end;
};
constexpr size_t kMaxDriverRanges = 64;
CodeRange driverCode[kMaxDriverRanges];
std::atomic<size_t> driverRanges{0};

bool driverLibrary(const char* file) {
  for (const char* part : {"/dri/", "libGL", "libEGL", "libgallium", "libLLVM", "libglapi"})
    if (std::strstr(file, part)) return true;
  return false;
}

int noteObject(dl_phdr_info* object, size_t, void*) {
  if (!object->dlpi_name || !driverLibrary(object->dlpi_name)) return 0;
  for (int i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = object->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
    const CodeRange range{object->dlpi_addr + segment.p_vaddr, object->dlpi_addr + segment.p_vaddr + segment.p_memsz};
    const size_t count = driverRanges.load(std::memory_order_relaxed);
    bool known = false;
    for (size_t k = 0; k < count; ++k) known = known || (driverCode[k].start == range.start && driverCode[k].end == range.end);
    if (known || count == kMaxDriverRanges) continue;
    driverCode[count] = range;
    driverRanges.store(count + 1, std::memory_order_release);
  }
  return 0;
}

bool inDriver(const void* instruction) {
  const auto at = reinterpret_cast<uintptr_t>(instruction);
  const size_t count = driverRanges.load(std::memory_order_acquire);
  for (size_t i = 0; i < count; ++i)
    if (at >= driverCode[i].start && at < driverCode[i].end) return true;
  return false;
}

const void* instructionOf(void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<const void*>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return nullptr;
#endif
}

void crashed(int signal, siginfo_t* info, void* context) {
  // The driver's only when the kernel raised it (si_code above 0; a kill has 0 or less) at an
  // instruction of the driver's code.
  if (info && info->si_code > 0 && inDriver(instructionOf(context))) {
    if (framesShown) endAtOnce("the OpenGL driver failed (short of memory?)", kDriverFailedExit);
    endAtOnce("no OpenGL: its driver failed", kStartFailedExit);
  }
  // Any other goes on as it would have: the handler there was takes it, when the faulting
  // instruction runs again, or at once for a signal that was sent.
  sigaction(signal, signal == SIGBUS ? &previousBus : &previousSegv, nullptr);
  if (!info || info->si_code <= 0) raise(signal);
}

}  // namespace

void watchOpenGLDriver() {
  static bool watching = false;
  if (!watching) {
    watching = true;
    struct sigaction action {};
    action.sa_sigaction = crashed;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previousSegv);
    sigaction(SIGBUS, &action, &previousBus);
  }
  dl_iterate_phdr(noteObject, nullptr);
}

}  // namespace standin::detail

HGLRC wglCreateContext(HDC dc) {
  HWND window = windowOfDC(dc);
  SDL_Window* win = window && gl().formats.count(window) ? sdlWindow(window) : nullptr;
  if (!win) return nullptr;
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_GLContext native = SDL_GL_CreateContext(win);
  if (!native) {
    say("no OpenGL context: %s", SDL_GetError());
    return nullptr;
  }
  watchOpenGLDriver();  // the context may have loaded more of the driver
  // SDL makes a new context current; wglCreateContext does not.
  SDL_GL_MakeCurrent(previousWindow, previous);
  auto handle = reinterpret_cast<HGLRC>(native);
  gl().contexts[handle] = Context{native, window, false};
  return handle;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
  GlState& g = gl();
  if (!context) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    g.current = nullptr;
    return TRUE;
  }
  auto it = g.contexts.find(context);
  HWND window = windowOfDC(dc);
  SDL_Window* win = window ? sdlWindow(window) : nullptr;
  if (it == g.contexts.end() || !win || SDL_GL_MakeCurrent(win, it->second.native) != 0) return FALSE;
  g.current = context;
  if (!it->second.madeCurrent) {
    // As on Windows the viewport starts as the client area, known here even while the window
    // manager has not carried out the last resize yet.
    it->second.madeCurrent = true;
    RECT client;
    GetClientRect(window, &client);
    if (auto viewport = glFunction<void (*)(int, int, int, int)>("glViewport"))
      viewport(0, 0, client.right - client.left, client.bottom - client.top);
  }
  return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
  GlState& g = gl();
  auto it = g.contexts.find(context);
  if (it == g.contexts.end()) return FALSE;
  if (g.current == context) wglMakeCurrent(nullptr, nullptr);
  SDL_GL_DeleteContext(it->second.native);
  g.contexts.erase(it);
  return TRUE;
}

HGLRC wglGetCurrentContext() { return gl().current; }

BOOL SwapBuffers(HDC dc) {
  HWND window = windowOfDC(dc);
  SDL_Window* win = window ? sdlWindow(window) : nullptr;
  if (!win) return FALSE;
  RECT client;
  GetClientRect(window, &client);
  if (screenPictureWanted()) readBack(client.right - client.left, client.bottom - client.top);
  SDL_GL_SwapWindow(win);
  framesShown = 1;
  keepDrawingSize(window, win);
  finishFirstFrame();
  frameShown();
  return TRUE;
}
