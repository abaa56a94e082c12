// Whole-program runs of the game builds: each in a program folder of its own with the shipped
// data, driven by an input script, its output kept; and the environments they run in.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TempDir.h"

// A stack limit (ulimit -s) far below the usual 8 MiB, under which every program starts and plays:
// the libraries need less (the desktop's software OpenGL compiler the most, about 40 KiB), and a
// buffer of 64 KiB on the stack does not fit beside them. The sanitizers' frames are larger (the
// desktop game needs 128 KiB under them).
#ifdef __SANITIZE_ADDRESS__
constexpr unsigned long kSmallStack = 256 << 10;
#else
constexpr unsigned long kSmallStack = 64 << 10;
#endif

// Variables a run sets, or removes (no value), in what this process passes on.
using Environment = std::map<std::string, std::optional<std::string>>;

// The shipped data/ folder.
std::filesystem::path shippedData();
// Links every entry of the shipped data/ into the folder, but those named in `except`.
void linkProgramData(const TempDir& dir, const std::set<std::string>& except = {});

// Gives this process a second-start scope of its own, so that test programs running side by
// side never find each other's windows; the programs it starts inherit it.
void ownInstanceScope();

// One run of a game build in a program folder of its own: the executable linked (or copied)
// there beside the shipped data, started with the folder as its current directory, its output
// kept in output.txt and the moment of its first frame in first-frame.
class ProgramRun {
 public:
  // `program` is the file name of the build in the build's program folder ("tvn-wm5sp").
  explicit ProgramRun(const std::string& program);
  // A program still running is killed.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  // Starts the program with the input script and the environment, and waits for it to end; its
  // exit code, or -1 when it had to be killed after `limit`.
  int run(const std::string& script, const Environment& environment = {}, std::chrono::seconds limit = kHangGuard);
  // Starts it without waiting; finish() waits.
  bool start(const std::string& script, const Environment& environment = {});
  int finish(std::chrono::seconds limit = kHangGuard);
  pid_t pid() const { return pid_; }
  // The signal that ended the last run finished, 0 when it exited (SIGKILL when it had to be killed).
  int endSignal() const { return endSignal_; }
  // Waits until the run's first frame is on the screen.
  bool firstFrame(std::chrono::seconds limit = kHangGuard) const;
  std::string output() const { return folder.read("output.txt"); }
  // The program's log as written.
  std::string log() const { return folder.read("tvn-log.txt"); }

  TempDir folder;
  std::string executable;
  // The current folder it starts in, when not its program folder.
  std::string startFolder;
  // The largest file it may write, the most address space it may take and the most stack its
  // main thread may grow to (which its other threads get by default), in bytes (limits of the
  // process); none when 0.
  unsigned long fileSizeLimit = 0;
  unsigned long addressSpaceLimit = 0;
  unsigned long stackLimit = 0;
  // The most files it may have open at once (ulimit -n); none when 0.
  unsigned long openFilesLimit = 0;
  // The most tasks (processes and threads) it may start beyond those its user runs already (as
  // `ulimit -u` of the user's tasks and that many more): the program itself takes one; none when
  // 0. The limit binds no root: a test run as root then runs the program as the ordinary user
  // nobody, who is given its program folder. An ordinary user's other tasks (this test's, those of
  // tests run beside it) come and go meanwhile: the program meets a limit near that.
  unsigned long processLimit = 0;
  // Its output and error output go to a pipe whose reader has gone, as into `| head -c 1`
  // (output() then holds nothing).
  bool closedOutput = false;
  // Started by a parent that blocks every signal, which the program inherits.
  bool signalsBlocked = false;

 private:
  pid_t pid_ = -1;
  int endSignal_ = 0;
};

class XServer;

// Whether the top-level windows of the display come back to `sizes` while the game runs (it may
// have to undo another client's resize first); false when the game ended first.
bool keepsWindowSizes(const XServer& x, const ProgramRun& game, const std::vector<std::pair<int, int>>& sizes);

// Starts of `program` on a display that takes the connection and never answers (SilentDisplay):
// one ends within the stand-in's bound with kStartFailedExit and one line; SIGTERM, SIGINT and
// SIGHUP each end one at once, as their own ending; and meanwhile a start on SDL's offscreen
// driver plays to its close (`playedExit`): none of them holds the name.
void expectSilentDisplayStarts(const std::string& program, int playedExit);

// A headless run; one on SDL's offscreen driver with silent sound; one on the display of an X
// server (XServer.h) with silent sound.
Environment headlessRun();
Environment offscreenRun();
Environment displayRun(const std::string& display);
// Starts with no display: none to be found (SDL falls back to a driver that shows nothing), and
// a named driver that does not exist.
std::vector<Environment> noDisplayRuns();
