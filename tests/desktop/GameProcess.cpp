/*
 * Runs the real game executable from a temporary folder of its own and inspects what it leaves
 * there. The constructor copies the executable into dir and links each data entry beside it;
 * script() writes the input script there. start() launches the tracked copy with the script and a
 * first-frame marker in its environment. finish() waits for that copy and forgets its pid, which
 * the destructor also does with a one-second limit.
 */
#include "desktop/GameProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/Process.h"

namespace fs = std::filesystem;

GameProcess::GameProcess(bool withCheckFile) {
  fs::copy_file(TVN_PC_EXE, dir.file("tvn-pc"));
  // Replacing the copy's permissions with owner_all makes it executable.
  fs::permissions(dir.file("tvn-pc"), fs::perms::owner_all);
  for (const auto& entry : fs::directory_iterator(TVN_DATA_DIR)) {
    if (!withCheckFile && entry.path().filename() == "checkfile.bin") continue;
    // Data is linked rather than copied; leaving checkfile.bin out lets a test start with missing
    // data.
    fs::create_symlink(entry.path(), fs::path(dir.path()) / entry.path().filename());
  }
}

GameProcess::~GameProcess() {
  if (pid_ > 0) finish(std::chrono::seconds(1));
}

void GameProcess::script(const std::vector<std::string>& steps) {
  std::ofstream out(dir.file("script.txt"));
  for (const std::string& step : steps) {
    // Pictures land in the program folder.
    if (step.rfind("shot ", 0) == 0)
      out << "shot " << dir.file(step.substr(5)) << "\n";
    else
      out << step << "\n";
  }
  scripted_ = true;
}

pid_t GameProcess::spawn(bool first) {
  // Only the first copy plays the script, and only it gets the first-frame marker.
  const bool scripted = first && scripted_;
  ScopedEnv video("SDL_VIDEODRIVER", std::string("offscreen"));
  ScopedEnv audio("SDL_AUDIODRIVER", std::string("dummy"));
  ScopedEnv backend("TVN_BACKEND", std::nullopt);
  ScopedEnv input("TVN_INPUT_SCRIPT", scripted ? std::optional<std::string>(dir.file("script.txt")) : std::nullopt);
  ScopedEnv mark("TVN_FIRST_FRAME_MARK", first ? std::optional<std::string>(dir.file("first-frame")) : std::nullopt);
  // Under the sanitizers: the OpenGL driver is unloaded before the leak check, which then cannot
  // tell its leaks from the game's (the game's own are checked by the headless tests).
  std::optional<ScopedEnv> sanitizer;
  // ASAN_OPTIONS is replaced only when the test itself runs under it.
  if (std::getenv("ASAN_OPTIONS")) sanitizer.emplace("ASAN_OPTIONS", std::string("detect_leaks=0:abort_on_error=1"));
  return startProcess(dir.file("tvn-pc"));
}

bool GameProcess::start() {
  pid_ = spawn(true);
  return pid_ > 0;
}

pid_t GameProcess::startAnother() { return spawn(false); }

bool GameProcess::firstFrame(std::chrono::seconds limit) {
  return waitForFile(dir.file("first-frame"), limit);
}

int GameProcess::finish(std::chrono::seconds limit) {
  // Without a running copy this returns -1 at once; clearing pid_ keeps a second finish or the
  // destructor from waiting again.
  if (pid_ <= 0) return -1;
  const int code = finishProcess(pid_, limit);
  pid_ = -1;
  return code;
}

bool GameProcess::picture(const std::string& name, int* width, int* height, std::vector<uint32_t>* pixels) const {
  std::ifstream in(dir.file(name), std::ios::binary);
  std::string magic;
  int w = 0, h = 0, depth = 0;
  // Only a binary PPM with a maxval of 255 and a positive size is accepted.
  if (!(in >> magic >> w >> h >> depth) || magic != "P6" || depth != 255 || w <= 0 || h <= 0) return false;
  // Skips the single whitespace after the header; a 2 x 1 picture then needs 6 bytes.
  in.get();
  std::vector<unsigned char> bytes(static_cast<size_t>(w) * h * 3);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return false;
  *width = w;
  *height = h;
  if (pixels) {
    pixels->clear();
    for (size_t i = 0; i < bytes.size(); i += 3)
      pixels->push_back(static_cast<uint32_t>(bytes[i]) << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
  }
  return true;
}
