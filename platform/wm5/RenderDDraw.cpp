#include "platform/wm5/RenderDDraw.h"

#include <algorithm>
#include <cstring>

#include "gx.h"

namespace {

// ddraw.dll while a renderer uses it, and its creation entry.
HMODULE directDrawModule = nullptr;
LPDIRECTDRAWCREATE directDrawCreate = nullptr;

DDSURFACEDESC emptyDescription() {
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  return desc;
}

}  // namespace

bool probeDirectDraw() {
  HMODULE module = LoadLibraryW(L"ddraw.dll");
  if (!module) return false;
  const bool found = GetProcAddressW(module, L"DirectDrawCreate") != nullptr;
  FreeLibrary(module);
  return found;
}

RenderDDraw::~RenderDDraw() {
  if (primary) primary->Release();
  if (directDraw) directDraw->Release();
  primary = nullptr;
  directDraw = nullptr;
  if (directDrawModule) FreeLibrary(directDrawModule);
  directDrawModule = nullptr;
  directDrawCreate = nullptr;
}

bool RenderDDraw::init(HWND window) {
  if (!directDrawModule) directDrawModule = LoadLibraryW(L"ddraw.dll");
  if (!directDrawModule) return false;
  directDrawCreate = reinterpret_cast<LPDIRECTDRAWCREATE>(GetProcAddressW(directDrawModule, L"DirectDrawCreate"));
  if (!directDrawCreate) return false;
  if (FAILED(directDrawCreate(nullptr, &directDraw, nullptr))) {
    directDraw = nullptr;
    return false;
  }
  if (FAILED(directDraw->SetCooperativeLevel(window, DDSCL_NORMAL))) {
    directDraw->Release();
    directDraw = nullptr;
    return false;
  }
  DDSURFACEDESC desc = emptyDescription();
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (FAILED(directDraw->CreateSurface(&desc, &primary, nullptr))) {
    primary = nullptr;
    return false;
  }

  // One lock tells the surface's size and pixel format.
  desc = emptyDescription();
  if (FAILED(primary->Lock(nullptr, &desc, DDLOCK_WAITNOTBUSY, nullptr))) return false;
  bitsPerPixel = static_cast<int32_t>(desc.ddpfPixelFormat.dwRGBBitCount);
  width = static_cast<int32_t>(desc.dwWidth);
  height = static_cast<int32_t>(desc.dwHeight);
  // A 555 surface says so by its green mask; anything else is drawn as 565.
  format = desc.ddpfPixelFormat.dwGBitMask == 0x03E0 ? kfDirect555 : kfDirect565;
  primary->Unlock(nullptr);
  // The drawing is 16-bit only: a surface of another depth would get a back buffer that does
  // not fit it.
  if (bitsPerPixel != 16 || width < 1 || height < 1) return false;

  // The back buffer is the screen row after row.
  xStep = 1;
  yStep = width;
  lowest = 0;
  highest = width * height - 1;
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (backBuffer && backBufferSize != size) {
    delete[] backBuffer;
    backBuffer = nullptr;
  }
  if (!backBuffer) allocateBackBuffer(size);
  origin = backBuffer;
  return GenericRender::init(window);
}

void RenderDDraw::beginDraw() { origin = backBuffer; }

void RenderDDraw::endDraw() {
  if (!primary || !backBuffer) return;
  DDSURFACEDESC desc = emptyDescription();
  if (FAILED(primary->Lock(nullptr, &desc, DDLOCK_WAITNOTBUSY, nullptr))) return;
  if ((desc.dwFlags & DDSD_LPSURFACE) && desc.lpSurface) {
    // Rows go where the surface's pitch puts them, and never past its size.
    const int rows = std::min(height, static_cast<int32_t>(desc.dwHeight));
    const size_t rowBytes = static_cast<size_t>(std::min(width, static_cast<int32_t>(desc.dwWidth))) * sizeof(uint16_t);
    auto* surface = static_cast<uint8_t*>(desc.lpSurface);
    const long pitch = desc.lPitch;
    if (pitch == static_cast<long>(width) * 2 && rowBytes == static_cast<size_t>(width) * 2) {
      std::memcpy(surface, backBuffer, rowBytes * static_cast<size_t>(rows));
    } else {
      for (int y = 0; y < rows; ++y)
        std::memcpy(surface + static_cast<ptrdiff_t>(y) * pitch, backBuffer + static_cast<size_t>(y) * width, rowBytes);
    }
  }
  primary->Unlock(nullptr);
}
