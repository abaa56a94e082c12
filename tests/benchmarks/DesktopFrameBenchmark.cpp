// A frame of the desktop's renderer on a display, as the game shows one: the frame drawn (a clear
// and a screen's worth of quads), handed to OpenGL and presented by swapping the buffers, with what
// the stand-in does around each swap; and, on X11, the requests the frame sends the display (the
// driver's and the stand-in's). scripts/desktop-benchmark.py runs it under its Xvfb
// (SDL_VIDEODRIVER=x11); on its own it takes SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include "desktop/GLScreen.h"

// The number the next request to the display of the current OpenGL window gets (0 off X11):
// requests are numbered in turn (DisplayRequests.cpp, apart from the game's names that X's clash with).
unsigned long nextRequest();

namespace {

void BM_DesktopFrame(benchmark::State& state) {
  GLScreen screen(800, 600);
  if (!screen.ready()) {
    state.SkipWithError("no OpenGL window");
    return;
  }
  RenderX86_GL& r = *screen.renderer;
  const unsigned long first = nextRequest();
  for (auto _ : state) {
    r.beginDraw();
    r.clear(0x203040);
    // The map's cells, 16 pixels apart in 24-pixel rows, as coloured quads.
    for (int y = 0; y < 600; y += 24)
      for (int x = 0; x < 800; x += 16) r.fillRect(x, y, 14, 22, static_cast<Color>(0x406020 + x + y));
    r.endDraw();
  }
  state.counters["requests"] = benchmark::Counter(static_cast<double>(nextRequest() - first), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DesktopFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
