// Internal state of the stand-in, shared by its source files; never included by the game.
#pragma once

#include <spawn.h>

#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Notice.h"
#include "gx.h"
#include "standin.h"
#include "windows.h"

namespace standin::detail {

struct WindowRec {
  std::wstring className;
  std::wstring title;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{0, 0, 0, 0};
  bool visible = false;
  bool minimized = false;
  bool remote = false;      // a window of another process, found by FindWindowW
  std::string remoteName;   // its rendezvous name
  void* native = nullptr;   // the backend's own window object
  int instanceSocket = -1;  // listening socket that lets a second start find this window
};

// The backend behind the stand-in's window, input, time and message-box functions.
class BackendImpl {
 public:
  virtual ~BackendImpl() = default;
  virtual Backend kind() const = 0;
  virtual uint32_t ticks() = 0;
  virtual void sleep(uint32_t ms) = 0;
  // Moves input that has arrived into the message queue.
  virtual void pump() = 0;
  // Blocks until input arrives or `ms` pass; the queue is pumped afterwards by the caller.
  virtual void wait(uint32_t ms) = 0;
  virtual int messageBox(const MessageBoxRecord& box) = 0;
  // Whether windows can be shown; the SDL backend starts its video for the answer (SdlBackend.cpp).
  virtual bool hasDisplay() { return true; }
  // A top-level window was made; false when it cannot be shown, and it is not made.
  virtual bool windowCreated(HWND, WindowRec&) { return true; }
  virtual void windowShown(HWND, WindowRec&) {}
  virtual void windowMoved(HWND, WindowRec&) {}
  virtual void windowDestroyed(HWND, WindowRec&) {}
  // Shows a finished frame of the handheld display in the window that opened it.
  virtual void presentFrame(HWND, const ScreenImage&) {}
};

std::unique_ptr<BackendImpl> makeHeadlessBackend();
std::unique_ptr<BackendImpl> makeSdlBackend();

// The buttons of the device the stand-in plays (Gapi.cpp).
GXKeyList defaultKeyList();

struct State {
  std::unique_ptr<BackendImpl> backend;
  std::map<std::wstring, WNDCLASSW> classes;
  std::map<HWND, WindowRec> windows;
  uintptr_t nextWindow = 0x1000;
  HWND foreground = nullptr;
  HWND focus = nullptr;  // the window that takes the keys (setKeyboardFocus)
  std::deque<MSG> queue;
  bool quitPosted = false;
  int quitCode = 0;

  std::vector<MessageBoxRecord> messageBoxes;
  std::function<int(const MessageBoxRecord&)> messageBoxPolicy;
  std::function<void()> idleHook;
  bool captureDebug = false;
  std::vector<std::wstring> debugOutput;
  std::vector<std::string> callLog;
  std::vector<uint32_t> waitLog;
  std::wstring modulePath;
  std::map<UINT, std::wstring> strings;
  DWORD lastError = 0;
  uint64_t availableMemory = 16u << 20;
  int screenWidth = 240;   // what CW_USEDEFAULT and GetSystemMetrics give
  int screenHeight = 320;

  // The GAPI display: its frame buffer spans `frame`, pixel (0, 0) at index `frameZero`.
  DisplayGeometry display;
  std::vector<uint16_t> frame;
  long frameZero = 0;
  bool frameReady = false;
  bool displayAvailable = true;
  HWND displayWindow = nullptr;
  int presented = 0;
  bool failOpenDisplay = false;
  bool failOpenInput = false;
  GXKeyList keys = defaultKeyList();

  // The last picture shown (Screen.cpp).
  ScreenImage screen;
  std::function<void()> presentHook;
  bool firstFrameMarked = false;
  bool firstPictureSaved = false;

  // Headless battery.
  bool powerOk = true;
  BYTE batteryFlag = 0x01;  // high
  BYTE batteryPercent = 100;

  // Headless backend: the virtual clock and the scripted input.
  // The virtual clock counts on past the tick's wrap: GetTickCount gives its low 32 bits, as the
  // system's tick wraps, and the schedule stays in order across it.
  struct Scheduled {
    uint64_t at;
    MSG msg;
  };
  uint64_t virtualNow = standin::clockStart();
  uint32_t clockStep = 1;
  std::vector<Scheduled> schedule;  // kept in order of `at`, then of scheduling

  // The file faults tests plan (Files.cpp), by FileOp: calls so far, and the call that fails (0 none).
  struct FileFaults {
    int calls[fileOpCount] = {};
    int failAt[fileOpCount] = {};
  } fileFaults;
  // The files that could not be read this run (Files.cpp), by absolute host path, with the errno of
  // the failure: nothing is written over them until the next reset.
  std::map<std::string, int> unreadableFiles;
  // The last failed file operation of each path (Files.cpp), by the host path it was for (as in the
  // program folder, for a file of the user folder too): its error code and the text of what failed
  // and why. By path, so that other file work before the failure is told (the log's own lines, a
  // notice) leaves it as it was.
  struct FileFailure {
    DWORD code = 0;
    std::string text;
  };
  std::map<std::string, FileFailure> failures;
  // The user folders said this run, each with the kind of what was said (Files.cpp).
  std::set<std::string> userFolderNotices;
};

State& state();
BackendImpl& impl();

// The records kept for tests (waits, calls, sounds, boxes, debug lines) hold their newest entries
// only: a program that runs for days keeps a bounded record, its oldest half dropped when full.
constexpr size_t recordLimit = size_t{1} << 15;
template <class T, class E>
void keepRecord(std::vector<T>& record, E&& entry) {
  if (record.size() >= recordLimit) record.erase(record.begin(), record.begin() + recordLimit / 2);
  record.emplace_back(std::forward<E>(entry));
}
WindowRec* findWindow(HWND window);
void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window no longer active (foreground), with WM_ACTIVATE(WA_INACTIVE); nothing for one that
// is not (Windows.cpp).
void deactivateWindow(HWND window);
// The window that takes the keys, as Windows' keyboard focus: the active one, or, on a display
// whose focus follows the pointer, the window under it (SdlBackend.cpp), active or not. The one
// that loses it gets WM_KILLFOCUS, the one that gains it WM_SETFOCUS (Windows.cpp).
void setKeyboardFocus(HWND window);

// The desktop display (Display.cpp).
bool desktopDisplay();
DisplayMode desktopMode();
// The usable part of the current display, without the task bars.
RECT workArea();
// Framed windows: top-level, neither popup nor child, on the desktop display.
bool hasFrame(const WindowRec& rec);
// The client area in screen coordinates.
RECT clientArea(const WindowRec& rec);
void resetDisplay();
// The window whose device context this is; null for the screen's or an unknown one.
HWND windowOfDC(HDC dc);

// Windows of the SDL backend drawn by OpenGL: those whose class has its own device context
// (SdlDesktop.cpp). Their SDL window is made when their pixel format is set, at the size and
// place the window has by then; false without video.
bool ownsDC(const WindowRec& rec);
bool makeOpenGLWindow(WindowRec& rec);
// Their size, place and full-screen state.
void placeDesktopWindow(void* native, const WindowRec& rec);
// After another client resized it (nothing in X forbids that): back to the size the game gave it,
// on the display itself before this returns; with `whenTold`, only when the display's events tell
// of another size (no round trip otherwise). Whether it was resized.
bool keepDesktopWindowSize(void* native, const WindowRec& rec, bool whenTold = false);
// After a display change: every full-screen window follows it.
void displayChanged();
// Mouse input inside the client area only: the mouse is not captured.
bool insideClient(void* native, int x, int y);

// Termination requests of the SDL backend: SIGTERM, SIGINT and SIGHUP (Termination.cpp), caught from the
// start of its video on. Each closes every window on the screen at the next pump (deliverTermination);
// terminationFd becomes readable when one comes, for waits that must end then. Before the first
// frame is on the screen (noteFrameOnScreen) a request ends the program at once, but while a
// message box waits for its answer (noteBoxWaiting), which the request cancels.
void catchTermination();
void noteFrameOnScreen();
void noteBoxWaiting(bool waiting);
void deliverTermination();
bool terminationPending();
int terminationFd();

// A message box on the SDL backend, shown on `driver` (the video driver of the program's display)
// by a process of its own that a termination request ends; with no driver its text goes to
// stderr. The button pressed, the cancel button after a termination (SdlMessageBox.cpp).
int showSdlMessageBox(const MessageBoxRecord& box, const char* driver);
// The box's own process, when argv says this start is one: shows the box and ends the process.
// False for any other start.
bool runBoxProcess(int argc, char** argv);
// From now on this program may start box processes: its main lets them in.
void allowBoxProcesses();
// Ends the program at once, from anywhere (a signal handler, a thread besides the main one): one line
// "<program>: <why>" on stderr, the instance names removed, no exit handler run. It allocates
// nothing and takes no lock (Program.cpp).
[[noreturn]] void endAtOnce(const char* why, int code);
// Attributes for a program the stand-in starts, with `flags` besides: the signal state this program
// was started with (its mask; the signals it ignores or catches back at their defaults, but for one
// it was started with ignored, as under nohup, which stays ignored) (Program.cpp).
void initSpawnAttributes(posix_spawnattr_t* attributes, short flags = 0);
// A helper program (the desktop's opener) by its bare name: the first executable regular file of
// that name in the absolute folders of PATH, or in the system's default folders when PATH is unset.
// Empty and relative entries name the current folder, which may be anybody's (the program folder),
// and are passed over. Empty when none is found (Program.cpp).
std::string findHelper(const std::string& name);
// The environment of a helper the stand-in starts: this program's, with PATH holding only its
// absolute folders (left out when none remains), and `set` ("NAME=value") in place of any
// variable of that name. The pointers of `envp` point into `strings` (Program.cpp).
struct ChildEnvironment {
  std::vector<std::string> strings;
  std::vector<char*> envp;
};
void makeChildEnvironment(ChildEnvironment& out, const std::string& set = "");
// Every child the stand-in starts is reaped when it ends, without SIGCHLD, whose handler or
// ignore the game's own waits and the programs it starts would see: a thread of its own waits
// for it. Where no thread can be started (a limit of processes), the child is reaped at the next
// start or close of a process handle once it has ended (Program.cpp).
void reapWhenEnded(pid_t child);
void reapEndedChildren();

// The OpenGL binding (Wgl.cpp).
void resetGl();
// The OpenGL driver (Mesa's) does not check every allocation: short of memory it crashes, making
// a context or compiling a drawing state, or breaks the heap, whose check then aborts. From the
// call that loads it on (the first OpenGL window's), a fault the kernel raises at an instruction
// of the driver's code (or of the C library's while the thread runs a call into the driver,
// DriverCall), or an abort this process raises while a thread runs one, ends the program with one
// line: with 0 before its first frame, as a start without OpenGL, with 1 after. Any other crash or
// abort, and a SIGSEGV, SIGBUS or SIGABRT that was sent, goes on to the handler there was.
void watchOpenGLDriver();
// While one lives, this thread runs a call into the OpenGL driver.
class DriverCall {
 public:
  DriverCall();
  ~DriverCall();
  DriverCall(const DriverCall&) = delete;
  DriverCall& operator=(const DriverCall&) = delete;
};
// While one lives (around the call that loads the driver), the rendering threads the driver starts
// are fitted to the limits of the process (the tasks of its user, its address space): it starts
// them all, or renders in the calling thread.
class DriverThreadsFitted {
 public:
  DriverThreadsFitted();
  ~DriverThreadsFitted();
  DriverThreadsFitted(const DriverThreadsFitted&) = delete;
  DriverThreadsFitted& operator=(const DriverThreadsFitted&) = delete;

 private:
  bool set_ = false, had_ = false;
  std::string kept_;
};
// Keeps every library loaded so far to the end of the process (Libraries.cpp). The OpenGL driver
// that the display loads is unloaded with it otherwise, at the end of a run, and what the driver
// still holds would then count as leaked under the leak checker, with no names left to tell whose.
void keepLoadedLibraries();

// A cleared frame buffer for `display`, laid out at its first use (Gapi.cpp).
void layOutFrame(State& s);
void readyFrame(State& s);

// Shows a frame of the handheld display: `frame` points at pixel (0, 0), pixel (x, y) lies
// x * xStep + y * yStep pixels from it (Screen.cpp).
void presentScreen(HWND window, const uint16_t* frame, long xStep, long yStep, int width, int height, DWORD format);

// A key of the PC keyboard (an SDL key code) as the virtual key the game receives; 0 for keys
// the game has no use for (Keyboard.cpp).
int virtualKey(int sdlKey);

// The first frame of the process is on the screen: when TVN_FIRST_FRAME_MARK names a file, the
// moment (monotonic nanoseconds) is written there, for the start-up benchmarks (Screen.cpp).
void noteFirstFrame();
// Frames drawn by OpenGL (Screen.cpp): whether the picture of the next one is wanted (an input
// script runs, or the first picture is asked for), then the picture itself; and after every
// frame shown, what follows a frame of the handheld display too (first picture, mark, hook).
bool screenPictureWanted();
void recordScreen(int width, int height, std::vector<uint32_t> rgb);
void frameShown();

// DirectDraw's objects and modules back to their state at start (DirectDraw.cpp).
void resetDirectDraw();

// Input scripts (InputScript.cpp): the next step when the program waits with nothing queued
// (`waiting`) or has gone on too long without waiting; true when a step was taken.
bool takeScriptStep(bool waiting);
// Whether a picture of the screen is among the steps still to come.
bool inputScriptWantsPicture();
// A wait for input lasts no longer than the script's next step needs.
uint32_t scriptWaitLimit(uint32_t ms);
void resetInputScript();

// Single-instance rendezvous (Instance.cpp).
// Takes the window's name, by which other processes find it; what came of it.
enum class InstanceName {
  Taken,          // the window listens under its name
  HeldByAnother,  // a live process of the user holds it: this start is a second one
  NoFolder,       // no private folder: the window goes without a name
  NoLock,         // the folder's lock was not had (another held it a few seconds, or it cannot be opened)
  NotBound,       // the socket could not be made: without a name too
  OwnAlready,     // another window of this process has it: a second one cannot be found from outside
};
InstanceName takeInstanceName(WindowRec& rec);
void instanceClose(WindowRec& rec);
// Removes the socket files of every name this process holds (as its exit does).
void removeInstanceNames();
bool instanceProbe(const std::wstring& className, const std::wstring& title, std::string* name);
void instanceSend(const std::string& name, char command);
void instancePoll();

// A calendar time as a SYSTEMTIME (Kernel.cpp).
void fillSystemTime(const std::tm& t, int milliseconds, LPSYSTEMTIME out);

// The reasons of refusals that have no errno of the system's; the stand-in's error codes and
// texts know them (Files.cpp).
constexpr int kNotRegular = 0x1001;  // a FIFO, a device or a socket where a file was asked for
constexpr int kIsLink = 0x1002;      // a symbolic link at the name of a file to write
constexpr int kOtherNames = 0x1003;  // a file to write that has other names (hard links)

// The one way the stand-in opens a host file (Files.cpp). The open never blocks (a FIFO with no
// writer would hold it for ever) and gives a descriptor only for a regular file; an open that
// writes also takes a character device such as /dev/null, but never goes through a symbolic link
// at the name and never writes a file that has other names (hard links). O_TRUNC takes effect
// only once the file passed. -1 with errno otherwise (EISDIR for a folder, kNotRegular, kIsLink or
// kOtherNames), the last error set and the failure noted for standin::fileError.
int openHostFile(const std::string& host, int flags, unsigned mode = 0644);
// Notes a file that exists but could not be read (an I/O error, no permission), with the errno of
// the failure: not a missing one.
void noteUnreadable(const std::string& host, int e);
// Sets the last error from `e` and notes the failure of `host` for standin::fileError.
void noteFailure(const std::string& host, int e);
// Opens a file of the game by its Windows path, as openHostFile does: to read, where hostPath finds
// it; to write, where the user folder's rules put it (standin.h, "Files of the program folder"),
// in the user folder when the program folder refuses it. `host` gets the file opened.
int openGameFile(const std::wstring& path, int flags, std::string* host);

// A temporary file of this writer beside the file it is to replace (Files.cpp): named
// "<name>.tvn-<10 letters and digits>.tmp", created exclusively in the target's folder (held open
// by its descriptor, so the file lands in the folder that was checked, whatever the path leads to
// later) and locked by an open-file lock until it is renamed into place or removed. Before it is
// made, the stale temporaries of the folder go: those no writer holds a lock on that nobody has
// written for ten minutes by the folder's own clock (the time of the file just made there), so a
// writer on another machine of a network share, whose lock may not be seen here, keeps its own.
class HostTemporary {
 public:
  HostTemporary() = default;
  ~HostTemporary() { discard(); }
  HostTemporary(const HostTemporary&) = delete;
  HostTemporary& operator=(const HostTemporary&) = delete;

  // With `realFolder`, the target's folder must be a folder itself, not a link to one. False with
  // errno when the folder is missing or not real, the target could not be read this run (EACCES),
  // or the file cannot be made.
  bool create(const std::string& target, bool realFolder);
  // A new descriptor of the temporary, for writing; closing it keeps the lock.
  int openForWriting() const;
  // Puts the temporary in the target's place (with `failIfExists`, only when nothing is there)
  // and flushes the folder; false with errno, the temporary removed, when it could not be put
  // there or the folder at the path is no longer the one the temporary was made in. Once it is in
  // place it is written: a flush that fails then is said in one line.
  bool commit(bool failIfExists);
  // Removes the temporary, when there is one.
  void discard();
  const std::string& path() const { return path_; }
  const std::string& target() const { return target_; }

 private:
  int folder_ = -1;
  int guard_ = -1;  // the descriptor that holds the lock
  std::string folderPath_, name_, temporary_, path_, target_;
};

}  // namespace standin::detail
