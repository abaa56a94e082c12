// The handheld screen: every frame shown through GAPI or DirectDraw becomes one plain picture,
// which the backend puts in the window, tests read, and input scripts save.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "State.h"

namespace standin::detail {

namespace {

// The first picture of the process: saved when TVN_FIRST_PICTURE asks for it.
void firstPicture(State& s) {
  if (s.firstPictureSaved) return;
  s.firstPictureSaved = true;
  if (const char* picture = std::getenv("TVN_FIRST_PICTURE"))
    if (*picture) standin::writeScreenPicture(picture);
}

}  // namespace

void noteFirstFrame() {
  State& s = state();
  if (s.firstFrameMarked) return;
  s.firstFrameMarked = true;
  const char* path = std::getenv("TVN_FIRST_FRAME_MARK");
  if (!path || !*path) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (FILE* f = createHostFile(path)) {
    std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fclose(f);
  }
}

void presentScreen(HWND window, const uint16_t* frame, long xStep, long yStep, int width, int height, DWORD format) {
  State& s = state();
  ScreenImage& image = s.screen;
  image.width = width;
  image.height = height;
  image.format = format;
  image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  uint16_t* out = image.pixels.data();
  for (int y = 0; y < height; ++y, out += width) {
    const uint16_t* p = frame + y * yStep;
    if (xStep == 1) {
      std::memcpy(out, p, static_cast<size_t>(width) * sizeof *p);
      continue;
    }
    for (int x = 0; x < width; ++x, p += xStep) out[x] = *p;
  }
  image.rgb.clear();
  impl().presentFrame(window, image);
  frameShown();
}

bool screenPictureWanted() {
  // A picture to come is of the frame shown last.
  if (inputScriptWantsPicture()) return true;
  const char* picture = std::getenv("TVN_FIRST_PICTURE");
  return picture && *picture && !state().firstPictureSaved;
}

void recordScreen(int width, int height, std::vector<uint32_t> rgb) {
  ScreenImage& image = state().screen;
  image.width = width;
  image.height = height;
  image.format = 0;
  image.pixels.clear();
  image.rgb = std::move(rgb);
}

void frameShown() {
  State& s = state();
  firstPicture(s);
  noteFirstFrame();
  if (s.presentHook) {
    std::function<void()> hook = s.presentHook;  // it may replace itself
    hook();
  }
}

}  // namespace standin::detail

namespace standin {

using namespace detail;

const ScreenImage& screenImage() { return state().screen; }

void setPresentHook(std::function<void()> hook) { state().presentHook = std::move(hook); }

bool writeScreenPicture(const std::string& path) {
  const ScreenImage& image = state().screen;
  if (image.pixels.empty() && image.rgb.empty()) return false;
  FILE* f = createHostFile(path);
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", image.width, image.height);
  if (!image.rgb.empty()) {
    std::vector<unsigned char> bytes;
    bytes.reserve(image.rgb.size() * 3);
    for (uint32_t p : image.rgb) bytes.insert(bytes.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)});
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    return std::fclose(f) == 0;
  }
  const bool is565 = (image.format & 0x80) != 0;
  std::vector<unsigned char> row;
  row.reserve(static_cast<size_t>(image.width) * 3);
  for (int y = 0; y < image.height; ++y) {
    row.clear();
    for (int x = 0; x < image.width; ++x) {
      const uint16_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
      // Each channel's top bits repeat in the low ones, so full intensity stays 255.
      unsigned r = is565 ? p >> 11 : (p >> 10) & 0x1F, b = p & 0x1F;
      unsigned g = is565 ? (p >> 5) & 0x3F : (p >> 5) & 0x1F;
      row.push_back(static_cast<unsigned char>(r << 3 | r >> 2));
      row.push_back(static_cast<unsigned char>(is565 ? (g << 2 | g >> 4) : (g << 3 | g >> 2)));
      row.push_back(static_cast<unsigned char>(b << 3 | b >> 2));
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

}  // namespace standin
