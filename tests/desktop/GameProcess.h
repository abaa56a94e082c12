// The real tvn-pc in a program folder of its own (the executable copied there, the shipped data
// linked), on SDL's offscreen video driver, driven by scripted input (the stand-in's TVN_DRIVE
// commands: keys, clicks, the close button, screenshots, and the moments the game goes idle).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "support/TempDir.h"

class GameProcess {
 public:
  // A program folder with the shipped data; `withCheckFile` false leaves checkfile.bin out.
  explicit GameProcess(bool withCheckFile = true);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // Starts the game (another copy may start in the same folder); false when it cannot start.
  bool start();
  pid_t pid() const { return pid_; }
  // Appends one command to the script.
  void send(const std::string& command);
  // Sends "idle <token>" and waits for the answer: everything sent before has been handled and
  // drawn. False when the game does not go idle within the limit.
  bool settle(std::chrono::seconds limit = std::chrono::seconds(30));
  // A screenshot of the next frame, as 0x00RRGGBB; empty when none came.
  bool shot(const std::string& name, int* width = nullptr, int* height = nullptr);
  // The exit code (-1 for a signal or when it did not end within the limit; it is then killed).
  int finish(std::chrono::seconds limit = std::chrono::seconds(30));
  std::string file(const std::string& name) const { return dir.file(name); }
  std::string read(const std::string& name) const { return dir.read(name); }

  TempDir dir;

 private:
  pid_t pid_ = -1;
  int tokens_ = 0;
  std::string script_, answers_;
};
