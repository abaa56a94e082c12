// The SDL backend opens a real window on a real display server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "standin.h"
#include "windows.h"

namespace {
LRESULT plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }
}  // namespace

TEST(SdlBackend, OpensARealWindow) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "no display server (install xvfb to run this test under xvfb-run)";
  standin::selectBackend(standin::Backend::Sdl);
  WNDCLASSW wc{};
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = L"SdlTest";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND w = CreateWindowExW(0, L"SdlTest", L"Tarvenn window test", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_SHOW);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);

  ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << SDL_GetError();
  EXPECT_STRNE(SDL_GetCurrentVideoDriver(), "dummy");
  SDL_Window* win = SDL_GetWindowFromID(1);
  ASSERT_NE(win, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(win), "Tarvenn window test");
  EXPECT_TRUE(SDL_GetWindowFlags(win) & SDL_WINDOW_SHOWN);
  int width = 0, height = 0;
  SDL_GetWindowSize(win, &width, &height);
  EXPECT_EQ(width * 320, height * 240);  // the handheld screen, scaled by a whole factor
  EXPECT_TRUE(DestroyWindow(w));
}
