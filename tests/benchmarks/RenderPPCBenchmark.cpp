// The frame-buffer renderer under the map view's load: a 240 x 320 frame of 24 x 24 sprites drawn
// through their masks (16 x 14 cells, three layers), ten lines of text, and the copy to the display.
#include <benchmark/benchmark.h>

#include "engine/Texture.h"
#include "standin.h"
#include "support/HeadlessScreen.h"

namespace {

// A sprite sheet of 10 x 10 cells of 24 x 24 pixels; about a third of each cell is transparent.
Texture* spriteSheet(HeadlessScreen& screen) {
  std::vector<uint32_t> rgb;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 240; ++x) {
      const int cx = x % 24 - 12, cy = y % 24 - 12;
      rgb.push_back(cx * cx + cy * cy > 100 ? 0xFF00FF : static_cast<uint32_t>(x << 16 | y << 8 | (x ^ y)));
    }
  writeTexture(screen.program.dir, "sprites", 240, 240, rgb);
  return screen.render().loadTexture(L"sprites", true);
}

void drawMapFrame(RenderPPC& r, Texture* sprites) {
  r.beginDraw();
  for (int layer = 0; layer < 3; ++layer)
    for (int col = 0; col < 16; ++col)
      for (int row = 0; row < 14; ++row) {
        const int cell = (col * 7 + row * 3 + layer * 11) % 100;
        r.drawImageMasked(col * 16 - 4, row * 24 + (col & 1) * 12 - 12, 24, 24, sprites, cell % 10 * 24, cell / 10 * 24);
      }
  for (int line = 0; line < 10; ++line)
    r.drawText(0, 4, 4 + line * 14, L"Tank 12/12, fuel 40, ammo 6: Moved");
  r.endDraw();
}

void BM_MapFrame(benchmark::State& state) {
  standin::selectBackend(standin::Backend::Headless);
  standin::reset();
  HeadlessScreen screen;
  Texture* sprites = spriteSheet(screen);
  if (!screen.renderer || !sprites) {
    state.SkipWithError("renderer or sprites missing");
    return;
  }
  for (auto _ : state) {
    drawMapFrame(screen.render(), sprites);
    benchmark::ClobberMemory();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
