// The handheld screen: every frame shown through GAPI or DirectDraw becomes one plain picture,
// which the backend puts in the window, tests read, and input scripts save.
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PixelLayout.h"
#include "State.h"

namespace standin::detail {

namespace {

// The first picture of the process: saved when TVN_FIRST_PICTURE asks for it.
void firstPicture(State& s) {
  // The flag is set before the write, so a picture that fails to save is not tried again on later
  // frames.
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
  // Monotonic nanoseconds, written once: tv_sec 5 and tv_nsec 250 give "5000000250\n".
  standin::replaceFile(path, std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec) + "\n");
}

void presentScreen(HWND window, const uint16_t* frame, long xStep, long yStep, int width, int height, DWORD format) {
  State& s = state();
  ScreenImage& image = s.screen;
  image.width = width;
  image.height = height;
  image.format = format;
  // Widened to size_t before multiplying, so a large width times height does not overflow int.
  image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  uint16_t* out = image.pixels.data();
  // Steps count uint16_t elements: row y starts at frame + y * yStep, and with xStep 2 every other
  // element of the row is taken.
  for (int y = 0; y < height; ++y, out += width) {
    const uint16_t* p = frame + y * yStep;
    if (xStep == 1) {
      std::memcpy(out, p, static_cast<size_t>(width) * sizeof *p);
      continue;
    }
    for (int x = 0; x < width; ++x, p += xStep) out[x] = *p;
  }
  // An empty rgb makes writeScreenPicture read the 16-bit pixels.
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
  // Cleared pixels and format 0 make writeScreenPicture take the 32-bit rgb path.
  image.format = 0;
  image.pixels.clear();
  image.rgb = std::move(rgb);
}

void frameShown() {
  State& s = state();
  noteFrameOnScreen();
  firstPicture(s);
  noteFirstFrame();
  if (s.presentHook) {
    // The copy keeps the callable alive while a call to setPresentHook inside it replaces
    // s.presentHook.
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
  if (image.pixels.empty() && image.rgb.empty()) {
    // errno 0 lets a caller tell "no frame yet" from a failed file write.
    errno = 0;
    return false;
  }
  // Binary PPM header, e.g. "P6\n240 320\n255\n", followed by three bytes per pixel.
  std::string bytes = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  bytes.reserve(bytes.size() + static_cast<size_t>(image.width) * image.height * 3);
  if (!image.rgb.empty()) {
    // Bits 16 to 23 give red, 8 to 15 green and 0 to 7 blue: 0x00FF8000 becomes FF 80 00.
    for (uint32_t p : image.rgb) bytes.append({static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)});
    return standin::replaceFile(path, bytes);
  }
  // Bit 0x80 of the format picks the 565 reading in rgbOf.
  const bool is565 = (image.format & 0x80) != 0;
  for (const uint16_t p : image.pixels) {
    const Rgb8 c = rgbOf(p, is565);
    bytes.append({static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)});
  }
  return standin::replaceFile(path, bytes);
}

}  // namespace standin
