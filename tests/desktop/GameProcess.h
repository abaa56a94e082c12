// The real tvn-pc in a program folder of its own (the executable copied there, the shipped data
// linked), on SDL's offscreen video driver, played by an input script (the stand-in's
// TVN_INPUT_SCRIPT: one step each time the game waits for input).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

class GameProcess {
 public:
  // A program folder with the shipped data; `withCheckFile` false leaves checkfile.bin out.
  explicit GameProcess(bool withCheckFile = true);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // The steps the game plays (before start): "tap x y", "pen down|up x y", "key Space",
  // "shot <file in the program folder>", "close", "wait <ms>".
  void script(const std::vector<std::string>& steps);
  // Starts the game; false when it cannot start.
  bool start();
  // Starts another copy in the same folder, which plays no script.
  pid_t startAnother();
  pid_t pid() const { return pid_; }
  // Waits until the first frame is on the screen.
  bool firstFrame(std::chrono::seconds limit = std::chrono::seconds(30));
  // The exit code (-1 for a signal or when it did not end within the limit; it is then killed).
  int finish(std::chrono::seconds limit = std::chrono::seconds(60));

  // A picture the script took: its size, and its pixels as 0x00RRGGBB. False when it is missing.
  bool picture(const std::string& name, int* width, int* height, std::vector<uint32_t>* pixels = nullptr) const;
  std::string file(const std::string& name) const { return dir.file(name); }
  std::string read(const std::string& name) const { return dir.read(name); }

  TempDir dir;

 private:
  // The copy under test (scripted when it has a script, its first frame marked), or another.
  pid_t spawn(bool first);

  pid_t pid_ = -1;
  bool scripted_ = false;
};
