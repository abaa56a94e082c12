// Shared pieces of the handheld builds' tests: a program folder with the shipped data, and the
// real programs run in one.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/TempDir.h"

// The shipped data/ folder.
std::filesystem::path shippedData();
// Links every entry of the shipped data/ into the folder, but those named in `except`.
void linkProgramData(const TempDir& dir, const std::set<std::string>& except = {});

// Gives this process a second-start scope of its own, so that test programs running side by
// side never find each other's windows; the programs it starts inherit it.
void ownInstanceScope();

// One run of a game build in a program folder of its own: the executable linked (or copied)
// there beside the shipped data, started with the folder as its current directory, its output
// kept in output.txt.
class ProgramRun {
 public:
  // `program` is the file name of the build in the build's program folder ("tvn-wm5sp").
  explicit ProgramRun(const std::string& program);
  // A program still running is killed.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  // Starts the program with the input script and the extra environment, and waits for it to
  // end; its exit code, or -1 when it had to be killed after `limit`.
  int run(const std::string& script, const std::map<std::string, std::string>& environment = {},
          std::chrono::seconds limit = std::chrono::seconds(120));
  // Starts it without waiting; finish() waits.
  bool start(const std::string& script, const std::map<std::string, std::string>& environment = {});
  int finish(std::chrono::seconds limit = std::chrono::seconds(120));
  std::string output() const { return folder.read("output.txt"); }
  // The program's log as written.
  std::string log() const { return folder.read("tvn-log.txt"); }

  TempDir folder;
  std::string executable;

 private:
  int pid_ = -1;
};

// The environment of a headless run and of one on SDL's offscreen driver with silent sound.
std::map<std::string, std::string> headlessRun();
std::map<std::string, std::string> offscreenRun();
