#include "State.h"

#include <cstdlib>
#include <cstring>

#include "Sound.h"

namespace standin::detail {

namespace {
std::unique_ptr<BackendImpl> makeBackend(Backend kind) {
  return kind == Backend::Headless ? makeHeadlessBackend() : makeSdlBackend();
}

Backend backendFromEnvironment() {
  const char* name = std::getenv("TVN_BACKEND");
  // Only the exact lower-case "headless" selects it: an unset variable, "Headless" or any other
  // value gives SDL.
  return (name && std::strcmp(name, "headless") == 0) ? Backend::Headless : Backend::Sdl;
}
}  // namespace

State& state() {
  static State s;
  return s;
}

BackendImpl& impl() {
  State& s = state();
  // The first call that needs the backend fixes its kind from the environment, unless
  // selectBackend ran before it.
  if (!s.backend) s.backend = makeBackend(backendFromEnvironment());
  return *s.backend;
}

WindowRec* findWindow(HWND window) {
  auto it = state().windows.find(window);
  return it == state().windows.end() ? nullptr : &it->second;
}

}  // namespace standin::detail

namespace standin {

using namespace detail;

void selectBackend(Backend kind) {
  State& s = state();
  // Asking for the kind already running keeps that backend and its state; otherwise the old one is
  // destroyed before the new one is made.
  if (s.backend && s.backend->kind() == kind) return;
  s.backend.reset();
  s.backend = makeBackend(kind);
}

Backend backend() { return impl().kind(); }

void reset() {
  State& s = state();
  resetSound();
  resetGl();  // while the windows of its contexts exist
  // Each window's instance socket is closed and the backend is told the window is gone before the
  // map is cleared.
  for (auto& [handle, rec] : s.windows) {
    instanceClose(rec);
    if (s.backend) s.backend->windowDestroyed(handle, rec);
  }
  // The kind is read before the backend is dropped, so reset keeps it; with no backend yet,
  // headless is chosen and the environment is not consulted.
  Backend kind = s.backend ? s.backend->kind() : Backend::Headless;
  s.windows.clear();
  s.classes.clear();
  s.foreground = nullptr;
  s.focus = nullptr;
  s.queue.clear();
  s.quitPosted = false;
  s.quitCode = 0;
  s.messageBoxes.clear();
  s.messageBoxPolicy = nullptr;
  s.idleHook = nullptr;
  s.captureDebug = false;
  s.debugOutput.clear();
  s.callLog.clear();
  s.waitLog.clear();
  s.modulePath.clear();
  s.strings.clear();
  s.lastError = 0;
  s.availableMemory = 16u << 20;
  s.screenWidth = 240;
  s.screenHeight = 320;
  s.virtualNow = standin::clockStart();
  s.clockStep = 1;
  s.schedule.clear();
  s.display = DisplayGeometry{};
  s.displayAvailable = true;
  s.displayWindow = nullptr;
  s.presented = 0;
  s.failOpenDisplay = s.failOpenInput = false;
  s.keys = defaultKeyList();
  s.screen = ScreenImage{};
  s.presentHook = nullptr;
  s.firstFrameMarked = false;
  s.firstPictureSaved = false;
  s.powerOk = true;
  s.batteryFlag = 0x01;
  s.batteryPercent = 100;
  resetDirectDraw();
  resetInputScript();
  s.fileFaults = State::FileFaults{};
  s.unreadableFiles.clear();
  s.failures.clear();
  s.userFolderNotices.clear();
  layOutFrame(s);
  resetDisplay();
  s.backend.reset();
  s.backend = kind == Backend::Headless ? makeHeadlessBackend() : makeSdlBackend();
}

void setMessageBoxPolicy(std::function<int(const MessageBoxRecord&)> policy) {
  state().messageBoxPolicy = std::move(policy);
}

void setIdleHook(std::function<void()> hook) { state().idleHook = std::move(hook); }
const std::vector<MessageBoxRecord>& messageBoxes() { return state().messageBoxes; }
void captureDebugOutput(bool capture) { state().captureDebug = capture; }
const std::vector<std::wstring>& debugOutput() { return state().debugOutput; }
void setModulePath(const std::wstring& path) { state().modulePath = path; }
void setStringResource(UINT id, const std::wstring& text) { state().strings[id] = text; }
void setAvailableMemory(uint64_t bytes) { state().availableMemory = bytes; }
const std::vector<std::string>& callLog() { return state().callLog; }
// A game on the SDL backend calls some of these before every frame: only tests keep the record.
void recordCall(const std::string& line) {
  // Going through impl() means an early call creates the backend from the environment if none
  // exists yet.
  if (impl().kind() == Backend::Headless) keepRecord(state().callLog, line);
}
void setScreenSize(int width, int height) {
  state().screenWidth = width;
  state().screenHeight = height;
}
const std::vector<uint32_t>& waitLog() { return state().waitLog; }

}  // namespace standin
