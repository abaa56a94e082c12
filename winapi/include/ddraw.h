// DirectDraw: the display's primary surface, locked to be written. The library is not linked: a
// program looks up its creation entry in "ddraw.dll" at run time (LoadLibraryW, GetProcAddressW),
// so that it also runs where the device has none.
#pragma once

#include "winapi/types.h"

typedef LONG HRESULT;
#define DD_OK ((HRESULT)0)
#define DDERR_GENERIC ((HRESULT)0x80004005L)
#define DDERR_INVALIDPARAMS ((HRESULT)0x80070057L)
#define DDERR_SURFACEBUSY ((HRESULT)0x887601C2L)
#define DDERR_NOTLOCKED ((HRESULT)0x887601E6L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

struct GUID;
struct IUnknown;

// Cooperative levels
#define DDSCL_NORMAL 0x00000000
#define DDSCL_FULLSCREEN 0x00000001

// Which fields of a surface description are valid
#define DDSD_CAPS 0x00000001
#define DDSD_HEIGHT 0x00000002
#define DDSD_WIDTH 0x00000004
#define DDSD_PITCH 0x00000008
#define DDSD_LPSURFACE 0x00000800
#define DDSD_PIXELFORMAT 0x00001000

// Surface capabilities
#define DDSCAPS_PRIMARYSURFACE 0x00000040

// Lock flags
#define DDLOCK_WAITNOTBUSY 0x00000008

// Pixel format flags
#define DDPF_RGB 0x00000040

typedef struct _DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
} DDPIXELFORMAT;

typedef struct _DDSCAPS {
  DWORD dwCaps;
} DDSCAPS;

// dwSize must hold the size of the structure.
typedef struct _DDSURFACEDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;   // bytes from a row to the next
  LONG lXPitch;  // bytes from a pixel to the next in its row
  DWORD dwBackBufferCount;
  DWORD dwRefreshRate;
  LPVOID lpSurface;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS ddsCaps;
  DWORD dwSurfaceSize;
} DDSURFACEDESC, *LPDDSURFACEDESC;

class IDirectDrawSurface {
 public:
  // The surface memory and its layout, valid until Unlock. A null rectangle locks the whole surface.
  virtual HRESULT Lock(RECT* rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Unlock(RECT* rect) = 0;
  // The last release frees the surface.
  virtual ULONG Release() = 0;

 protected:
  ~IDirectDrawSurface() = default;
};
typedef IDirectDrawSurface* LPDIRECTDRAWSURFACE;

class IDirectDraw {
 public:
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer) = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IDirectDraw() = default;
};
typedef IDirectDraw* LPDIRECTDRAW;

// The creation entry "DirectDrawCreate" of ddraw.dll.
typedef HRESULT (*LPDIRECTDRAWCREATE)(GUID* driver, LPDIRECTDRAW* directDraw, IUnknown* outer);
