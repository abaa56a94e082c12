// Control of the Windows stand-in itself: backend choice, the headless backend's virtual clock,
// scripted input and message-box answers, the per-build string resources, the record of sound
// calls, and the record of calls to platform functions that have no effect on Linux.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gx.h"
#include "winapi/types.h"

namespace standin {

enum class Backend { Headless, Sdl };

// Chooses the backend before the first stand-in call; otherwise TVN_BACKEND ("headless" or "sdl",
// default "sdl") decides at the first call.
//
// The SDL backend needs a display a player sees (X11, Wayland, a console), or SDL's offscreen or
// dummy driver named by SDL_VIDEODRIVER, as the tests and benchmarks do. Without one (SDL finds no
// display and falls back to a driver that shows nothing, or the named driver cannot start),
// CreateWindowExW makes no top-level window and useDesktopDisplay is false, and the reason is
// written to stderr once. A display that takes the connection and gives no answer ends the start
// at once after ten seconds, with one line and kStartFailedExit. A top-level window takes its
// instance name only once the display has answered. Message boxes show only on a display a player
// sees; otherwise their text goes to stderr and their first button answers. A box on a display
// that gives no answer (it cannot be shown or started, or its process dies) counts as its safe
// button. SIGTERM, SIGINT and SIGHUP close every window on the screen, as their close buttons do,
// a message box included (it then gives its cancel answer); before the first window is on the
// screen, with no box up, they end the program at once by their own ending. A window that another
// client of the display resizes gets the size the game gave it back. The headless backend keeps
// the signals' default actions.
void selectBackend(Backend kind);
// The exit code of a program whose display went away under it (SDL backend, X11), and of one
// whose allocation the system refused (any backend): it ends at once, with one line on stderr.
constexpr int kDisplayGoneExit = 1;
constexpr int kOutOfMemoryExit = 1;
// The exit code of a start that ends before the game could play (no display, one that gives no
// answer, no OpenGL), and of a run whose OpenGL driver failed under it (SDL backend, desktop).
constexpr int kStartFailedExit = 0;
constexpr int kDriverFailedExit = 1;
Backend backend();

// The first call of every program's main, before anything else runs: a write past the process's
// file size limit then fails as on a full disk, and one to a pipe nobody reads fails with EPIPE,
// instead of ending the program; the signals the stand-in acts on (SIGTERM, SIGINT, SIGHUP,
// SIGSEGV, SIGBUS) are unblocked, whatever the parent blocked; the programs the stand-in starts
// get back the signal state the program was started with (an ignore, as nohup's, kept); a start
// that is a message box's own process (SDL backend; started by the stand-in with an argument only
// it passes) shows the box and ends there. Only a program that calls it can show the system's boxes;
// in any other a box counts as answered by its safe button (Cancel, No, or OK alone).
void enterProgram(int argc, char** argv);
// Memory: an allocation never yields null, so no code tests one for it, and `new` is written
// plain, never with std::nothrow. In every program that links the stand-in, an allocation the
// system refuses ends the program at once with one line (kOutOfMemoryExit), from before main on:
// the handler is installed before the programs' global objects are made.

// Returns the stand-in to its state at start: windows, queue, records, clock and overrides.
void reset();

// ---- Headless backend ----
// Each read of the tick moves the virtual clock by `step` milliseconds (default 1), so busy waits end.
void setClockStep(uint32_t step);
void advanceClock(uint32_t ms);
uint32_t clockNow();
// The environment variable TVN_CLOCK_START (milliseconds, 0 to 4294967295) is where the tick
// starts, on either backend: a run can begin just before the tick wraps at 2^32 ms (49.7 days)
// or days into it. Unset, empty or not a number: 0. The headless clock starts there again at
// every reset.
uint32_t clockStart();
// Posts a message to a window when the virtual clock reaches `at`: the scripted input.
void scheduleMessage(uint32_t at, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Called whenever a wait for messages finds the queue empty, before any time passes; tests answer
// the game's own dialogs from it (by input calls or posted messages). Null removes it.
void setIdleHook(std::function<void()> hook);
// Timeouts passed to MsgWaitForMultipleObjects(Ex), in call order. This record, and those of calls,
// sounds, message boxes and captured debug lines below, keep the newest entries only (16,384 to
// 32,768 of them), so that a program running for days does not grow.
const std::vector<uint32_t>& waitLog();

// ---- Message boxes (both backends record; headless answers by policy) ----
struct MessageBoxRecord {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT type;
  int answer;
};
// The policy answers headless boxes; without one, a box is answered with its first button (IDOK/IDYES).
void setMessageBoxPolicy(std::function<int(const MessageBoxRecord&)> policy);
const std::vector<MessageBoxRecord>& messageBoxes();

// ---- Debug output ----
// OutputDebugStringW goes to stderr unless captured; captured lines are kept here.
void captureDebugOutput(bool capture);
const std::vector<std::wstring>& debugOutput();

// ---- Screen ----
// The size of the device screen: what CW_USEDEFAULT and GetSystemMetrics give (default 240 x 320).
void setScreenSize(int width, int height);

// ---- Desktop display ----
// One display mode: size, colour depth (bytes per pixel x 8, so 32 for 8 bits a colour), refresh.
struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  int frequency = 60;
  DWORD flags = 0;
};
// Makes the screen a desktop's display, as the desktop build needs it: GetSystemMetrics gives its
// current mode (and window frames, caption and work area), EnumDisplaySettingsW lists its modes and
// ChangeDisplaySettingsW switches among them. On the SDL backend these are the host display's; on
// the headless backend a desktop of 1024 x 768 at 32 bits unless setDisplayModes gave others. The
// handheld builds keep their device screen (setScreenSize). False on the SDL backend without a
// display (see selectBackend).
bool useDesktopDisplay();
// Headless: the display's modes in the driver's order, and the desktop's mode, which becomes the
// current one. Implies useDesktopDisplay().
void setDisplayModes(const std::vector<DisplayMode>& modes, const DisplayMode& desktop);
// Headless: the next `count` calls of ChangeDisplaySettingsW are refused.
void failDisplayChanges(int count);
DisplayMode currentDisplayMode();
// The frame and caption metrics of framed windows on the desktop display.
constexpr int kFrameWidth = 3;
constexpr int kFrameHeight = 3;
constexpr int kCaptionHeight = 19;

// ---- GAPI display ----
// The handheld display that GXGetDisplayProperties reports and whose frame buffer GXBeginDraw
// hands out. The frame buffer is memory of the stand-in, laid out by the pitches; the SDL backend
// shows it in the window given to GXOpenDisplay at every GXEndDraw.
struct DisplayGeometry {
  int width = 240;
  int height = 320;
  long xPitch = 2;    // bytes from a pixel to its right neighbour
  long yPitch = 480;  // bytes from a pixel to the one below
  long bitsPerPixel = 16;
  DWORD format = 0x80;  // kfDirect565
  bool dramBuffer = false;  // what GXIsDisplayDRAMBuffer answers
};
// Sets the display and clears its frame buffer (to 0); reset() brings back the default above.
void setDisplayGeometry(const DisplayGeometry& geometry);
const DisplayGeometry& displayGeometry();
// While false, GXBeginDraw returns null, as when another program holds the display.
void setDisplayAvailable(bool available);
// A screen pixel of the frame buffer, as the drawing left it.
uint16_t framePixel(int x, int y);
// The frame buffer's memory from its lowest to its highest pixel, and the index of pixel (0, 0).
const std::vector<uint16_t>& frameMemory();
long frameOrigin();
// The number of GXEndDraw calls since the last reset.
int presentedFrames();

// While set, GXOpenDisplay or GXOpenInput fails (returns 0).
void setGapiFailures(bool openDisplay, bool openInput);
// The device's buttons that GXGetDefaultKeys lists; reset() brings back the default: the arrow
// keys, Enter as the action (start) key, and F1, F2 and F3 as the buttons A, B and C.
void setDefaultKeys(const GXKeyList& keys);
GXKeyList defaultKeys();

// ---- DirectDraw (ddraw.dll, loaded by name) ----
// The primary surface is the display's screen: the width, height, depth and format of the
// display geometry, with rows `pitch` bytes apart. Unlocking it shows it in the window of the
// cooperative level.
struct DirectDrawDevice {
  bool library = true;  // LoadLibraryW finds ddraw.dll
  bool entry = true;    // which exports "DirectDrawCreate"
  long pitch = 0;       // bytes per row; 0 for exactly one row of pixels
  bool failCreate = false;
  bool failCooperativeLevel = false;
  bool failCreateSurface = false;
  std::vector<int> failingLocks;  // which Lock calls fail, counted from 1
  bool pointerValid = true;       // a successful Lock marks its surface pointer valid
};
// Until this is called, TVN_DDRAW decides: "none" (no ddraw.dll), "noentry" (a ddraw.dll
// without the entry), anything else or unset (a complete one). reset() returns to that.
void setDirectDrawDevice(const DirectDrawDevice& device);
struct DirectDrawCounts {
  int libraryLoads = 0;
  int libraryFrees = 0;
  int objectsAlive = 0;   // DirectDraw objects not yet released
  int surfacesAlive = 0;  // surfaces not yet released
  int locks = 0;          // Lock calls, failed ones included
  int unlocks = 0;
};
DirectDrawCounts directDrawCounts();
// A pixel of the primary surface (0 outside it or without one).
uint16_t surfacePixel(int x, int y);

// ---- The screen ----
// The last picture shown, by GXEndDraw or by unlocking the DirectDraw primary surface: width x
// height native 16-bit pixels, row after row, in the display's format.
struct ScreenImage {
  int width = 0;
  int height = 0;
  DWORD format = 0;
  std::vector<uint16_t> pixels;
  // A frame drawn by OpenGL (the desktop build) instead: 0x00RRGGBB, row after row. It is read
  // back only while an input script has a picture to take or the first picture is asked for.
  std::vector<uint32_t> rgb;
};
const ScreenImage& screenImage();
// Writes the screen as a binary PPM picture, a new file that replaces only a regular file or
// nothing at the path (a folder, a device, a FIFO or a link there is left alone); false when it
// cannot, with errno (0 when no frame was shown yet, EEXIST for something else at the path).
bool writeScreenPicture(const std::string& path);
// Called after every frame shown; null removes it.
void setPresentHook(std::function<void()> hook);

// ---- Battery ----
// What GetSystemPowerStatusEx2 reports on the headless backend (the SDL backend reports the
// machine's); with `ok` false the call fails.
void setPowerStatus(bool ok, BYTE batteryFlag, BYTE lifePercent);

// ---- Input scripts ----
// A program started with TVN_INPUT_SCRIPT naming a file plays the input in it, one step a line
// ('#' starts a comment):
//   key <name> [down|up]    a PC key the game takes, by SDL's name (Left, Return, F2, 5, Keypad 5;
//                           the keys virtualKey maps: no F11 or F12), pressed and released, which
//                           is two steps, or one half
//   pen down|move|up <x> <y>  the stylus at screen pixel (x, y); `tap <x> <y>` is down and up
//   wait <ms>               the next step comes no earlier than that many ms later
//   shot <file>             the screen as a PPM picture (writeScreenPicture)
//   close                   the window's close button
// A step is taken when the program waits for input with nothing queued, or when it has passed
// through its message loop 60 times without waiting (an animation that keeps drawing). On the
// headless backend a program still running two minutes after its script ended is stopped with
// exit code 98, so a script that lost its way ends rather than hangs.
// Starts a script from a file (what TVN_INPUT_SCRIPT does at the first wait); false when it
// cannot be read or has a line it does not understand (named on stderr).
bool startInputScript(const std::string& path);
// Steps not yet taken.
size_t inputScriptSteps();

// ---- The first frame ----
// With TVN_FIRST_FRAME_MARK naming a file, the moment the first frame is on the screen is written
// there (monotonic nanoseconds); with TVN_FIRST_PICTURE naming one, the first frame itself
// (writeScreenPicture).

// ---- File faults ----
// Makes one file operation fail as a failing disk would: the n-th call from now (1 the next) of
// WriteFile (which writes half of its bytes first, then fails as on a full disk),
// FlushFileBuffers, CloseHandle of a file (which closes it all the same) or MoveFileExW (which
// moves nothing); these fail as an I/O error (EIO). FolderFlush is the flush of a folder after a
// file was renamed into it (a replaced file, a move that writes through), which fails with EIO:
// the file is in place all the same. reset() drops the plans and the counts.
enum class FileOp { Write, Flush, Close, Rename, FolderFlush };
constexpr int fileOpCount = 5;
void failFileOperation(FileOp op, int n);
// The calls of the operation since the last reset.
int fileOperations(FileOp op);

// ---- Module and resources ----
// Replaces the path GetModuleFileNameW reports (empty: the real executable's).
void setModulePath(const std::wstring& path);
// Adds a string resource of the running build for LoadStringW.
void setStringResource(UINT id, const std::wstring& text);

// ---- Memory ----
// The free physical memory GlobalMemoryStatus reports on the headless backend (default 16 MiB);
// the SDL backend reports the machine's.
void setAvailableMemory(uint64_t bytes);

// ---- Second starts ----
// FindWindowW finds the windows of other processes of the same user and the same value of the
// environment variable TVN_INSTANCE_SCOPE (unset is a scope too), through sockets in a folder
// closed to other users. The folder ($XDG_RUNTIME_DIR/tarvenn, else tarvenn-<uid> in $TMPDIR, else
// in /tmp: the first that is the user's own with no access for others), made when missing; empty
// when none is, and then each top-level window says so in one line.
std::string instanceFolder();

// ---- Notices ----
// What keeps the program from what it asked for (no display or window, no OpenGL, a lock it could
// not take, a request the display refused) the stand-in says in one line "<program>: ..." on
// stderr, and hands the line to the hook (null removes it): the game's log keeps it. The ends at
// once (out of memory, a display gone or silent, the OpenGL driver's fault) say theirs on stderr
// alone, since they allocate nothing.
void setNoticeHook(void (*hook)(const char* line));

// ---- Platform calls without effect here ----
// Calls such as SHFullScreen or GXOpenInput are recorded as one line each: "SHFullScreen 0x2a",
// "GXSetViewport 105 50 0 0". The headless backend keeps the record; the SDL backend keeps none.
const std::vector<std::string>& callLog();
void recordCall(const std::string& line);

// ---- Sound ----
// On the headless backend every FSOUND call is recorded as one line with its arguments; handles are
// named by kind and load order, a failed load gives "null":
// "FSOUND_Sample_Load -1 <path> 0 0 0 -> sample1", "FSOUND_PlaySound 1 sample1", "FSOUND_SetVolume 1 175".
const std::vector<std::string>& soundLog();
// Headless: FSOUND_Init fails, as on a machine without an audio device.
void setNoAudioDevice(bool missing);

// ---- Files written whole ----
namespace detail {
class HostTemporary;
}
// The one way the game replaces a file (saves, the settings, the automatic saves' copy): a
// temporary of its writer's own beside the target, "<name>.tvn-<10 letters and digits>.tmp",
// created exclusively without following a link, in the target's folder only when that is a real
// folder (not a link to one), and locked until it is in place, so two programs writing one file
// never remove or rename each other's. A writer renames only its own temporary: "written" means
// its own bytes are in place. The stale temporaries of writers that are gone (no lock held, ten
// minutes without a write by the folder's own clock) are removed when a new one is made there.
class TemporaryFile {
 public:
  TemporaryFile();
  ~TemporaryFile();  // discards what was not committed
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // False (GetLastError) when the target's folder is missing or a link, the target could not be
  // read this run (couldNotRead), or the file cannot be made.
  bool create(const std::wstring& target);
  // For WriteFile and FlushFileBuffers; it belongs to this object.
  HANDLE handle() const { return file_; }
  // Closes the handle and renames the temporary over the target, then flushes the folder: true
  // when the temporary took the target's place in the folder it was made in (a flush of the folder
  // that fails after that is said in one line, since the new file is there all the same).
  // Otherwise the temporary is removed and the target stays as it was.
  bool commit();
  // Closes and removes the temporary.
  void discard();

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::unique_ptr<detail::HostTemporary> host_;
};

// True when the file exists but could not be read this run (an I/O error, no permission; not a
// missing one): nothing is written over it until reset().
bool couldNotRead(const std::wstring& path);

// ---- Files of the program folder ----
// The program folder is the executable's folder (GetModuleFileNameW). A player may not be allowed
// to write it (a game installed by root, a read-only medium), as the system the stand-in stands for
// knows it: there its files go to a folder of the user's own, read back before the program
// folder's. So here: the user folder of a program folder is $XDG_DATA_HOME/tarvenn followed by the
// program folder's own path (~/.local/share/tarvenn/... without XDG_DATA_HOME), one for each
// install. A file of the program folder that the user folder has is read from there, whatever
// the call (CreateFileW, _wfopen, FindFirstFileW lists both, the user folder's first,
// GetFileAttributesW, CopyFileW); a write goes there when the user folder has the file, or when
// the program folder refuses it as not writable (EACCES, EPERM, EROFS: of the file's folder, or of
// the file), its folders made there for the user alone. A file it makes anew there never passes
// over the program folder's: a creation that must be new fails when the program folder has the
// file, and an append starts from a copy of it. Every rule of the program folder holds there
// (temporaries of their writers' own, no link followed, a file that could not be read never
// written over, two games on one folder). The first use in a run is said in one line ("<program>:
// /opt/tarvenn cannot be written (Read-only file system): the files the game writes there are
// kept in ..."), and so is a user folder that cannot be written either.
//
// What the last failed file operation on `path` tried, and the system's reason, as the host writes
// paths: "<path>: <reason>", for a write that the user folder could not take either
// "<path>: <reason>; <path in the user folder>: <reason>". For a failure of another kind (the
// last error set by the caller, such as ERROR_FILE_CORRUPT) the path and that error's text.
std::wstring fileError(const std::wstring& path);

// ---- Files of tests and tools ----
// Writes a host file whole: a new file beside it, renamed over a regular file or nothing. Anything
// else at the name (a folder, a device, a FIFO, a link) is left alone, and the write fails with
// EEXIST; false with errno on any failure, and nothing is left behind.
bool replaceFile(const std::string& path, const std::string& bytes);

// ---- Text and paths ----
// Every wchar_t of the game holds one UTF-16 code unit; these convert at the Linux boundary.
std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);
// Turns a Windows path into a Linux one: '\' becomes '/', and each component that does not exist
// with the exact name is matched without regard to case.
std::string hostPath(const std::wstring& path);

}  // namespace standin
