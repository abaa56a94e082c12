// Pixel formats and the OpenGL binding over SDL's OpenGL contexts. A window's device context
// stands for its SDL window; a context is SDL's, made for that window. The headless backend has
// no OpenGL: no pixel format is offered there.
#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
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
  {
    DriverCall call;
    readPixels(0, 0, width, height, kRgba, kUnsignedByte, rgba.data());
  }
  std::vector<uint32_t> rgb(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {  // OpenGL's rows go upwards
    const uint8_t* p = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
    for (int x = 0; x < width; ++x, p += 4) rgb[static_cast<size_t>(y) * width + x] = p[0] << 16 | p[1] << 8 | p[2];
  }
  recordScreen(width, height, std::move(rgb));
}

// Another client of the display may resize the window (nothing in X forbids it), and the driver
// takes the window's size anew for the frame after every swap: at 32767 x 32767 Mesa's software
// renderer crashes. So after each swap, when the display's events tell of another size (looked for
// without a round trip), the window is given back the size the game chose; and the driver takes
// the size at once, for a read of one pixel (a clear of nothing takes it too, but kept crashing
// under a stream of resizes), so that a resize after the look waits for the next swap. The read
// asks nothing more of the display: the driver asks for the size once a frame either way, here
// instead of at the frame's first drawing. Reading the window's events in the message loop sets
// its size back too, but a start draws frames without.
void keepDrawingSize(HWND window, SDL_Window* win) {
  WindowRec* rec = findWindow(window);
  if (!rec) return;
  keepDesktopWindowSize(win, *rec, true);
  if (auto readPixels = glFunction<void (*)(int, int, int, int, unsigned, unsigned, void*)>("glReadPixels")) {
    uint8_t pixel[4];
    const unsigned kRgba = 0x1908, kUnsignedByte = 0x1401;
    DriverCall call;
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
    if (auto finish = glFunction<void (*)()>("glFinish")) {
      DriverCall call;
      finish();
    }
}

}  // namespace

namespace standin::detail {

void resetGl() {
  GlState& g = gl();
  if (!g.contexts.empty() && SDL_WasInit(SDL_INIT_VIDEO)) {
    DriverCall call;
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

struct sigaction previousSegv, previousBus, previousAbort;
volatile sig_atomic_t framesShown = 0;
// Calls into the driver under way on this thread (DriverCall).
thread_local volatile sig_atomic_t driverCalls = 0;

bool driverLibrary(const char* file) {
  for (const char* part : {"/dri/", "libGL", "libEGL", "libgallium", "libLLVM", "libglapi"})
    if (std::strstr(file, part)) return true;
  return false;
}

// Whether the instruction lies in the code of the OpenGL driver or of a library it brings, or, in
// a call into the driver, of the C library (whose copies and fills the driver's memory goes
// through). Asked of the loader's own record of the loaded objects, which it keeps for unwinders
// without a lock, so that a fault in the middle of the call that loads the driver counts too, and
// the handler allocates nothing and takes no lock (where dladdr and the loader's list take the
// loader's).
bool inDriver(const void* instruction) {
  dl_find_object found;
  if (!instruction || _dl_find_object(const_cast<void*>(instruction), &found) != 0 || !found.dlfo_link_map) return false;
  const char* file = found.dlfo_link_map->l_name;
  return file && (driverLibrary(file) || (driverCalls > 0 && std::strstr(file, "/libc.so")));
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

[[noreturn]] void driverFailed() {
  if (framesShown) endAtOnce("the OpenGL driver failed (short of memory?)", kDriverFailedExit);
  endAtOnce("no OpenGL: its driver failed", kStartFailedExit);
}

void crashed(int signal, siginfo_t* info, void* context) {
  // A fault is the driver's only when the kernel raised it (si_code above 0; a kill has 0 or less)
  // at an instruction of the driver's code. An abort is when this process raised it (the heap's
  // check, finding its blocks broken, calls abort()) while this thread ran a call into the driver.
  if (info && signal != SIGABRT && info->si_code > 0 && inDriver(instructionOf(context))) driverFailed();
  if (info && signal == SIGABRT && info->si_code <= 0 && info->si_pid == getpid() && driverCalls > 0) driverFailed();
  // Any other goes on as it would have: the handler there was takes it, when the faulting
  // instruction runs again, or at once for a signal that was sent.
  sigaction(signal, signal == SIGBUS ? &previousBus : signal == SIGABRT ? &previousAbort : &previousSegv, nullptr);
  if (!info || info->si_code <= 0) raise(signal);
}

}  // namespace

DriverCall::DriverCall() { driverCalls = driverCalls + 1; }

DriverCall::~DriverCall() { driverCalls = driverCalls - 1; }

namespace {

// Mesa's software renderer starts rendering threads of its own, by default one a processor it may
// run on, in two sets (the screen's and the context's), and a thread for its shader cache. One it
// cannot start it waits for, for ever, at the first frame; each takes a stack and, as a rule, an
// arena of the allocator (64 MiB of address space on a 64-bit system). So before the driver loads
// its count (LP_NUM_THREADS) is fitted to what the limits leave: the tasks of this user
// (RLIMIT_NPROC, which counts every thread and process of the user; none for root), beside the two
// the game starts later (the sound's thread, a message box's process), and half of the address
// space still free (RLIMIT_AS), the other half left to the game and to the driver's own memory.
// With none it renders in the calling thread. The driver reads the count as it loads: the
// environment is changed only meanwhile, for the programs the game starts.
constexpr long kLaterTasks = 2;
constexpr unsigned long long kArenaReserve = 64ull << 20;

long numberIn(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + key.size(), nullptr, 10);
}

std::string readSmallFile(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t n;
  while (text.size() < (64u << 10) && (n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

// The tasks (threads and processes) counted against the user's limit, at least `enough`: the whole
// system's count when that is below it, else those of the user (real id) one by one.
long tasksOfUser(long enough) {
  const std::string load = readSmallFile("/proc/loadavg");  // "... running/total last-pid"
  const size_t slash = load.find('/');
  const long all = slash == std::string::npos ? -1 : std::strtol(load.c_str() + slash + 1, nullptr, 10);
  if (all >= 0 && all < enough) return all;
  long tasks = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return all;
  const std::string uid = std::to_string(getuid());
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    const std::string status = readSmallFile(("/proc/" + std::string(entry->d_name) + "/status").c_str());
    const size_t at = status.find("\nUid:\t");
    if (at == std::string::npos || status.compare(at + 6, uid.size() + 1, uid + "\t") != 0) continue;
    tasks += std::max(1L, numberIn(status, "\nThreads:\t"));
  }
  closedir(proc);
  return tasks;
}

long processorsToRunOn() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
}

}  // namespace

DriverThreadsFitted::DriverThreadsFitted() {
  const char* given = std::getenv("LP_NUM_THREADS");
  const long wanted = given && *given ? std::strtol(given, nullptr, 10) : processorsToRunOn();
  if (wanted <= 0) return;
  long fits = wanted;
  rlimit limit{};
  if (getuid() != 0 && getrlimit(RLIMIT_NPROC, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const long most = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1L << 30));
    const long free = most - tasksOfUser(most - kLaterTasks - 2 * wanted - 1);
    fits = std::min(fits, (free - kLaterTasks - 1) / 2);
  }
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const long pages = std::strtol(readSmallFile("/proc/self/statm").c_str(), nullptr, 10);  // its size first
    const unsigned long long used = pages > 0 ? static_cast<unsigned long long>(pages) * sysconf(_SC_PAGESIZE) : 0;
    size_t stack = 8u << 20;
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) == 0) {
      pthread_attr_getstacksize(&defaults, &stack);
      pthread_attr_destroy(&defaults);
    }
    const unsigned long long free = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
    const unsigned long long perThread = stack + sysconf(_SC_PAGESIZE) + (sizeof(void*) == 8 ? kArenaReserve : 0);
    fits = std::min(fits, (static_cast<long>(free / 2 / perThread) - 1) / 2);
  }
  if (fits >= wanted) return;
  set_ = true;
  if (given) kept_ = given;
  had_ = given != nullptr;
  setenv("LP_NUM_THREADS", std::to_string(std::max(0L, fits)).c_str(), 1);
}

DriverThreadsFitted::~DriverThreadsFitted() {
  if (!set_) return;
  if (had_)
    setenv("LP_NUM_THREADS", kept_.c_str(), 1);
  else
    unsetenv("LP_NUM_THREADS");
}

void watchOpenGLDriver() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  struct sigaction action {};
  action.sa_sigaction = crashed;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &previousSegv);
  sigaction(SIGBUS, &action, &previousBus);
  sigaction(SIGABRT, &action, &previousAbort);
}

}  // namespace standin::detail

HGLRC wglCreateContext(HDC dc) {
  HWND window = windowOfDC(dc);
  SDL_Window* win = window && gl().formats.count(window) ? sdlWindow(window) : nullptr;
  if (!win) return nullptr;
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_GLContext native;
  {
    DriverCall call;
    native = SDL_GL_CreateContext(win);
  }
  if (!native) {
    say("no OpenGL context: %s", SDL_GetError());
    return nullptr;
  }
  // SDL makes a new context current; wglCreateContext does not.
  SDL_GL_MakeCurrent(previousWindow, previous);
  auto handle = reinterpret_cast<HGLRC>(native);
  gl().contexts[handle] = Context{native, window, false};
  return handle;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
  GlState& g = gl();
  DriverCall call;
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
  DriverCall call;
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
  {
    DriverCall call;
    SDL_GL_SwapWindow(win);
  }
  framesShown = 1;
  keepDrawingSize(window, win);
  finishFirstFrame();
  frameShown();
  return TRUE;
}
