#include "desktop/GameProcess.h"

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "support/Process.h"

namespace fs = std::filesystem;

GameProcess::GameProcess(bool withCheckFile) {
  fs::copy_file(TVN_PC_EXE, dir.file("tvn-pc"));
  fs::permissions(dir.file("tvn-pc"), fs::perms::owner_all);
  for (const auto& entry : fs::directory_iterator(TVN_DATA_DIR)) {
    if (!withCheckFile && entry.path().filename() == "checkfile.bin") continue;
    fs::create_symlink(entry.path(), fs::path(dir.path()) / entry.path().filename());
  }
  script_ = dir.file("drive.txt");
  answers_ = dir.file("answers.txt");
  std::ofstream(script_).flush();
}

GameProcess::~GameProcess() {
  if (pid_ > 0) finish(std::chrono::seconds(1));
}

bool GameProcess::start() {
  ScopedEnv video("SDL_VIDEODRIVER", std::string("offscreen"));
  ScopedEnv audio("SDL_AUDIODRIVER", std::string("dummy"));
  ScopedEnv drive("TVN_DRIVE", script_);
  ScopedEnv answers("TVN_DRIVE_ACK", answers_);
  ScopedEnv backend("TVN_BACKEND", std::nullopt);
  // Under the sanitizers: the OpenGL driver is unloaded before the leak check, which then cannot
  // tell its leaks from the game's (the game's own are checked by the headless tests).
  std::optional<ScopedEnv> sanitizer;
  if (std::getenv("ASAN_OPTIONS")) sanitizer.emplace("ASAN_OPTIONS", std::string("detect_leaks=0:abort_on_error=1"));
  pid_ = startProcess(dir.file("tvn-pc"));
  return pid_ > 0;
}

void GameProcess::send(const std::string& command) {
  std::ofstream out(script_, std::ios::app);
  out << command << "\n";
}

bool GameProcess::settle(std::chrono::seconds limit) {
  const std::string token = "t" + std::to_string(++tokens_);
  send("idle " + token);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::istringstream lines(dir.read("answers.txt"));
    for (std::string line; std::getline(lines, line);)
      if (line == token) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool GameProcess::shot(const std::string& name, int* width, int* height) {
  fs::remove(dir.file(name));
  send("shot " + dir.file(name));
  if (!waitForFile(dir.file(name), std::chrono::seconds(30))) return false;
  const std::string png = dir.read(name);
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return false;
  auto be32 = [&](size_t at) {
    return static_cast<int>(static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
                            static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
  };
  if (width) *width = be32(16);
  if (height) *height = be32(20);
  return true;
}

int GameProcess::finish(std::chrono::seconds limit) {
  if (pid_ <= 0) return -1;
  const int code = finishProcess(pid_, limit);
  pid_ = -1;
  return code;
}
