// DirectDraw and the modules that can be loaded by name. The one library is ddraw.dll: its
// primary surface is the handheld display, memory of the stand-in with rows a pitch apart, shown
// in the window of the cooperative level whenever an unlock leaves a new picture in it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "State.h"
#include "ddraw.h"

namespace {

using namespace standin;
using namespace standin::detail;

// The handle LoadLibraryW gives for ddraw.dll. The code here only compares it, in GetProcAddressW
// and FreeLibrary, and never reads through it.
const HMODULE kDirectDrawModule = reinterpret_cast<HMODULE>(static_cast<intptr_t>(0x7DD00000));

class Surface;

// All state sits in one function-local static, so resetDirectDraw can clear it between tests.
// primary points at the live surface, and CreateSurface refuses a second while it is set.
struct DirectDrawState {
  bool configured = false;  // set by a test; otherwise TVN_DDRAW decides
  DirectDrawDevice device;
  DirectDrawCounts counts;
  int moduleReferences = 0;
  Surface* primary = nullptr;
};

DirectDrawState& dd() {
  static DirectDrawState s;
  return s;
}

// The environment is read once after each reset. TVN_DDRAW "none" hides the library and "noentry"
// hides DirectDrawCreate; any other value keeps the defaults. setDirectDrawDevice sets configured
// itself, so a test's device is never overwritten.
const DirectDrawDevice& device() {
  DirectDrawState& s = dd();
  if (!s.configured) {
    s.device = DirectDrawDevice{};
    if (const char* kind = std::getenv("TVN_DDRAW")) {
      if (std::strcmp(kind, "none") == 0) s.device.library = false;
      if (std::strcmp(kind, "noentry") == 0) s.device.entry = false;
    }
    s.configured = true;
  }
  return s.device;
}

// The match ignores case only where towlower folds. It succeeds only when both strings end
// together, so "DDRAW.DLL" matches but "ddraw.dll.bak" does not.
bool sameName(LPCWSTR a, LPCWSTR b) {
  for (; *a && *b; ++a, ++b)
    if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b))) return false;
  return *a == *b;
}

// For example, flags 8 are logged as "SetCooperativeLevel 0x8". A line longer than 63 characters
// is cut short by snprintf.
void record(const char* what, unsigned value) {
  char line[64];
  std::snprintf(line, sizeof line, "%s 0x%x", what, value);
  recordCall(line);
}

class Surface final : public IDirectDrawSurface {
 public:
  // Negative display sizes become 0. The pitch is at least one packed row: width 240 at 16 bits
  // gives a 480-byte row, so a device pitch of 512 is kept and a pitch of 0 becomes 480. The
  // zeroed memory holds pitch × height bytes.
  explicit Surface(HWND window) : window_(window) {
    const DisplayGeometry& d = state().display;
    width_ = d.width > 0 ? d.width : 0;
    height_ = d.height > 0 ? d.height : 0;
    bits_ = static_cast<int>(d.bitsPerPixel);
    format_ = d.format;
    const long row = static_cast<long>(width_) * ((bits_ + 7) / 8);
    pitch_ = device().pitch >= row ? device().pitch : row;
    memory_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height_), 0);
    ++dd().counts.surfacesAlive;
    dd().primary = this;
  }

  // The counter rises before any check, so even a rejected call counts as a lock. The numbers in
  // failingLocks therefore name attempts in order, from 1. lpSurface is always filled, but
  // DDSD_LPSURFACE is set only when pointerValid.
  HRESULT Lock(RECT*, LPDDSURFACEDESC desc, DWORD, HANDLE) override {
    DirectDrawState& s = dd();
    const int number = ++s.counts.locks;
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    for (int failing : device().failingLocks)
      if (failing == number) return DDERR_SURFACEBUSY;
    if (locked_) return DDERR_SURFACEBUSY;
    locked_ = true;
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_CAPS;
    if (device().pointerValid) desc->dwFlags |= DDSD_LPSURFACE;
    desc->dwWidth = static_cast<DWORD>(width_);
    desc->dwHeight = static_cast<DWORD>(height_);
    desc->lPitch = static_cast<LONG>(pitch_);
    desc->lXPitch = (bits_ + 7) / 8;
    desc->lpSurface = memory_.data();
    desc->ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
    pf = DDPIXELFORMAT{};
    pf.dwSize = sizeof pf;
    pf.dwFlags = DDPF_RGB;
    pf.dwRGBBitCount = static_cast<DWORD>(bits_);
    // At 16 bits the masks are 5-6-5 when the format has kfDirect565, else 5-5-5. Depths of 24 and
    // up get 8-8-8, and any other depth leaves the masks zero.
    if (bits_ == 16 && (format_ & kfDirect565)) {
      pf.dwRBitMask = 0xF800, pf.dwGBitMask = 0x07E0, pf.dwBBitMask = 0x001F;
    } else if (bits_ == 16) {
      pf.dwRBitMask = 0x7C00, pf.dwGBitMask = 0x03E0, pf.dwBBitMask = 0x001F;
    } else if (bits_ >= 24) {
      pf.dwRBitMask = 0xFF0000, pf.dwGBitMask = 0x00FF00, pf.dwBBitMask = 0x0000FF;
    }
    return DD_OK;
  }

  HRESULT Unlock(RECT*) override {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    ++dd().counts.unlocks;
    // The picture is shown only for 16-bit surfaces that have a window. The pitch is passed in
    // pixels (bytes / 2).
    if (bits_ == 16 && window_ && changed())
      presentScreen(window_, reinterpret_cast<const uint16_t*>(memory_.data()), 1, pitch_ / 2, width_, height_, format_);
    return DD_OK;
  }

  // There is no reference count: the first Release destroys the surface and clears primary.
  ULONG Release() override {
    --dd().counts.surfacesAlive;
    if (dd().primary == this) dd().primary = nullptr;
    delete this;
    return 0;
  }

  uint16_t pixel(int x, int y) const {
    if (bits_ != 16 || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    uint16_t p;
    // memcpy reads an odd-aligned pixel without a misaligned load. Out-of-range coordinates, or a
    // depth other than 16, give 0.
    std::memcpy(&p, memory_.data() + static_cast<size_t>(y) * pitch_ + static_cast<size_t>(x) * 2, 2);
    return p;
  }

 private:
  // Only a new picture is shown: an unlock that left the screen as it was (or blank at the
  // start) changes nothing a viewer could see.
  bool changed() const {
    // With a same-sized screen already shown, the rows are compared with it. Otherwise any nonzero
    // byte counts as new, so an all-zero first frame is skipped. Only width × 2 bytes of each row
    // are compared, so row padding never matters.
    const ScreenImage& shown = state().screen;
    const bool sameSize = shown.width == width_ && shown.height == height_ && !shown.pixels.empty();
    const size_t rowBytes = static_cast<size_t>(width_) * 2;
    for (int y = 0; y < height_; ++y) {
      const uint8_t* row = memory_.data() + static_cast<size_t>(y) * pitch_;
      if (sameSize) {
        if (std::memcmp(row, shown.pixels.data() + static_cast<size_t>(y) * width_, rowBytes) != 0) return true;
      } else if (std::any_of(row, row + rowBytes, [](uint8_t b) { return b != 0; })) {
        return true;
      }
    }
    return false;
  }

  // A private destructor leaves Release as the only way to destroy the surface.
  ~Surface() = default;

  HWND window_;
  int width_ = 0, height_ = 0, bits_ = 0;
  DWORD format_ = 0;
  long pitch_ = 0;
  std::vector<uint8_t> memory_;
  bool locked_ = false;
};

class DirectDraw final : public IDirectDraw {
 public:
  DirectDraw() { ++dd().counts.objectsAlive; }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    // The call is logged before the planned failure, so refused calls still appear in the record.
    // A surface takes window_ when it is created; a later call does not change it.
    record("SetCooperativeLevel", flags);
    if (device().failCooperativeLevel) return DDERR_GENERIC;
    window_ = window;
    return DD_OK;
  }

  HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown*) override {
    // *surface is nulled before validation, so a refused caller never keeps a stale pointer. Only
    // a primary surface is accepted, and only while none is alive.
    record("CreateSurface", desc ? desc->ddsCaps.dwCaps : 0);
    if (!surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC) || !(desc->dwFlags & DDSD_CAPS) ||
        !(desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE))
      return DDERR_INVALIDPARAMS;
    if (device().failCreateSurface || dd().primary) return DDERR_GENERIC;
    *surface = new Surface(window_);
    return DD_OK;
  }

  ULONG Release() override {
    --dd().counts.objectsAlive;
    delete this;
    return 0;
  }

 private:
  ~DirectDraw() = default;
  HWND window_ = nullptr;
};

// The only route to this function is the pointer that GetProcAddressW returns.
HRESULT directDrawCreate(GUID*, LPDIRECTDRAW* directDraw, IUnknown*) {
  recordCall("DirectDrawCreate");
  if (!directDraw) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (device().failCreate) return DDERR_GENERIC;
  *directDraw = new DirectDraw;
  return DD_OK;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR name) {
  recordCall("LoadLibraryW " + toUtf8(name ? name : L""));
  if (name && sameName(name, L"ddraw.dll") && device().library) {
    // Each load adds a reference, and FreeLibrary takes one away. The entry point stays reachable
    // while at least one load is unfreed.
    ++dd().moduleReferences;
    ++dd().counts.libraryLoads;
    return kDirectDrawModule;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR name) {
  recordCall("GetProcAddressW " + toUtf8(name ? name : L""));
  // Unlike the library's name, the entry's name is matched case-sensitively.
  if (module == kDirectDrawModule && dd().moduleReferences > 0 && device().entry && name &&
      std::wcscmp(name, L"DirectDrawCreate") == 0)
    return reinterpret_cast<FARPROC>(&directDrawCreate);
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  // A free with no outstanding load fails without logging a call.
  if (module != kDirectDrawModule || dd().moduleReferences == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  recordCall("FreeLibrary ddraw.dll");
  --dd().moduleReferences;
  ++dd().counts.libraryFrees;
  return TRUE;
}

namespace standin {

void setDirectDrawDevice(const DirectDrawDevice& d) {
  dd().device = d;
  dd().configured = true;
}

DirectDrawCounts directDrawCounts() { return dd().counts; }

// With no live primary surface this returns 0.
uint16_t surfacePixel(int x, int y) { return dd().primary ? dd().primary->pixel(x, y) : 0; }

}  // namespace standin

namespace standin::detail {

// configured is cleared so that the next device() reads the environment again.
void resetDirectDraw() {
  DirectDrawState& s = dd();
  s.configured = false;
  s.counts = DirectDrawCounts{};
  s.moduleReferences = 0;
  s.primary = nullptr;  // a surface a test left alive is its own business
}

}  // namespace standin::detail
