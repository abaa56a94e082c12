// libFuzzer target: any bytes as a mission file. Mission::load must refuse what it cannot use
// without a crash, a hang, an exit or undefined behaviour; what it accepts must write and preview
// again. The game's own data folder provides the unit and shop types, read as the game reads them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/BinaryFile.h"
#include "engine/CheckFile.h"
#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "game/Game.h"
#include "game/Mission.h"
#include "standin.h"

namespace {
namespace fs = std::filesystem;

class FuzzSys : public GenericSys {
 public:
  LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  void idle() override {}
  int openDisplay() override { return 1; }
  int closeDisplay() override { return 1; }
  uint32_t getPowerStatus() override { return 100; }
};

// Loads the types' pictures, draws nothing.
class PictureLoader : public GenericRender {
 public:
  bool init(HWND) override { return true; }
  bool drawImage(int, int, int, int, Texture*, int, int) override { return true; }
  bool drawImageMasked(int, int, int, int, Texture*, int, int) override { return true; }
  void fillRect(int, int, int, int, Color) override {}
  bool drawImageEx(Color, int, int, int, int, Texture*, int, int) override { return true; }
  void clear(Color) override {}
  void frameRect2(int, int, int, int, Color, Color) override {}
  void fillFramedRect(int, int, int, int, Color, Color, Color) override {}
  void frameRect(int, int, int, int, Color) override {}
  void setPixel(int, int, Color) override {}
};

std::wstring inputPath, outputPath;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Work in a folder of our own; the game's log goes nowhere.
  // In memory where there is such a folder: every accepted input is saved, flush and all.
  fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path work = base / ("tvn-fuzz-" + std::to_string(getpid()));
  fs::create_directories(work);
  fs::current_path(work);
  std::error_code ignored;
  fs::remove("tvn-log.txt", ignored);
  fs::create_symlink("/dev/null", "tvn-log.txt", ignored);
  inputPath = standin::fromUtf8((work / "in.bim").string());
  outputPath = standin::fromUtf8((work / "out.bim").string());

  standin::selectBackend(standin::Backend::Headless);
  standin::reset();
  standin::setModulePath(standin::fromUtf8(std::string(TVN_DATA_DIR) + "/fuzzer"));
  static FuzzSys fuzzSys;
  static PictureLoader pictures;
  fuzzSys.attachRenderer(&pictures);
  if (!loadCheckFile()) {
    std::fprintf(stderr, "mission_fuzzer: no checkfile.bin in %s\n", TVN_DATA_DIR);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The stand-in keeps every message box and debug line; now and then they are dropped (a reset
  // costs more than a load, so not every time).
  static unsigned runs = 0;
  if (runs++ % 1 == 0) {
    standin::reset();
    standin::captureDebugOutput(true);
  }
  FILE* f = std::fopen(standin::toUtf8(inputPath).c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  BinaryFile preview;
  MissionHeader header;
  if (preview.open(inputPath.c_str(), false)) Mission::readHeader(preview, header);
  preview.close();

  GameTrailer trailer;
  std::unique_ptr<Mission> mission(Mission::loadFile(inputPath.c_str(), &trailer));
  if (mission) {
    if (!mission->saveFile(outputPath.c_str(), &trailer)) std::abort();
    // What was written must load again.
    std::unique_ptr<Mission> again(Mission::loadFile(outputPath.c_str(), nullptr));
    if (!again) std::abort();
  }
  return 0;
}
