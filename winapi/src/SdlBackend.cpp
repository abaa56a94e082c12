// The SDL backend: real windows, keyboard and mouse, and message boxes, for playing the game.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "SdlScreen.h"
#include "State.h"

namespace standin::detail {

namespace {

const auto processStart = std::chrono::steady_clock::now();

class SdlBackend : public BackendImpl {
 public:
  ~SdlBackend() override {
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  Backend kind() const override { return Backend::Sdl; }

  uint32_t ticks() override {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart).count());
  }

  void sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  void pump() override {
    if (videoReady_) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) translate(e);
    }
    instancePoll();
  }

  void wait(uint32_t ms) override {
    if (!videoReady_) {
      sleep(ms);
      return;
    }
    // Woken by input, or at the latest after `ms`; the event stays queued for pump().
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
  }

  int messageBox(const MessageBoxRecord& box) override {
    UINT buttons = box.type & 0x0F;
    SDL_MessageBoxButtonData data[3];
    int count = 0;
    auto add = [&](int id, const char* text, Uint32 flags) { data[count++] = SDL_MessageBoxButtonData{flags, id, text}; };
    if (buttons == MB_OKCANCEL) {
      add(IDOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
    } else if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) {
      add(IDYES, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(IDNO, "No", buttons == MB_YESNO ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0);
      if (buttons == MB_YESNOCANCEL) add(IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
    } else {
      add(IDOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
    }
    std::string text = toUtf8(box.text), caption = toUtf8(box.caption);
    Uint32 icon = (box.type & 0xF0) == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                  : (box.type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                        : SDL_MESSAGEBOX_INFORMATION;
    SDL_Window* parent = nullptr;
    if (WindowRec* owner = findWindow(box.owner)) parent = static_cast<SDL_Window*>(owner->native);
    SDL_MessageBoxData mb{icon, parent, caption.c_str(), text.c_str(), count, data, nullptr};
    int answer = data[0].buttonid;
    if (SDL_ShowMessageBox(&mb, &answer) != 0) {
      // No display to show it on: the text still reaches the user's terminal.
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
      answer = data[0].buttonid;
    }
    return answer < 0 ? data[count - 1].buttonid : answer;
  }

  void windowCreated(HWND handle, WindowRec& rec) override {
    if (!startVideo()) return;
    // A desktop window is drawn by OpenGL: it is made with its pixel format (SdlDesktop.cpp).
    if (ownsDC(rec)) return;
    int w = rec.rect.right - rec.rect.left, h = rec.rect.bottom - rec.rect.top;
    scale_ = screenScale(w, h);
    std::string title = toUtf8(rec.title);
    SDL_Window* win = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale_,
                                       h * scale_, SDL_WINDOW_HIDDEN);
    if (!win) {
      std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
      return;
    }
    rec.native = win;
    byId_[SDL_GetWindowID(win)] = handle;
    if (rec.visible) SDL_ShowWindow(win);
  }

  void windowShown(HWND, WindowRec& rec) override {
    auto* win = static_cast<SDL_Window*>(rec.native);
    if (!win) return;
    if (!rec.visible) {
      SDL_HideWindow(win);
    } else if (rec.minimized) {
      SDL_MinimizeWindow(win);
    } else {
      SDL_ShowWindow(win);
      SDL_RestoreWindow(win);
      SDL_RaiseWindow(win);
    }
  }

  void windowMoved(HWND, WindowRec& rec) override {
    auto* win = static_cast<SDL_Window*>(rec.native);
    if (!win) return;
    if (ownsDC(rec)) {
      placeDesktopWindow(win, rec);
      return;
    }
    SDL_SetWindowSize(win, (rec.rect.right - rec.rect.left) * scale_, (rec.rect.bottom - rec.rect.top) * scale_);
    if (rec.visible) SDL_ShowWindow(win);
  }

  void presentFrame(HWND handle, const ScreenImage& image) override {
    WindowRec* rec = findWindow(handle);
    if (auto* win = rec ? static_cast<SDL_Window*>(rec->native) : nullptr) showOnWindowSurface(win, image, scale_);
  }

  void windowDestroyed(HWND, WindowRec& rec) override {
    auto* win = static_cast<SDL_Window*>(rec.native);
    if (!win) return;
    forgetWindowSurface(win);
    byId_.erase(SDL_GetWindowID(win));
    SDL_DestroyWindow(win);
    rec.native = nullptr;
  }

 private:
  bool startVideo() {
    if (videoReady_) return true;
    // As on Windows: the mouse is not captured while a button is held, and a full-screen window
    // stays when another window takes the focus.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
      return false;
    }
    videoReady_ = true;
    return true;
  }

  HWND windowOf(Uint32 id) const {
    auto it = byId_.find(id);
    if (it != byId_.end()) return it->second;
    // Windows made outside the backend (the desktop's OpenGL windows).
    for (auto& [handle, rec] : state().windows)
      if (rec.native && SDL_GetWindowID(static_cast<SDL_Window*>(rec.native)) == id) return handle;
    return nullptr;
  }

  // Without capture, a drag that leaves the window is not seen until it comes back.
  static bool outside(HWND w, int x, int y) {
    WindowRec* rec = findWindow(w);
    return !rec || !insideClient(rec->native, x, y);
  }

  LPARAM pointParam(int x, int y) const { return MAKELPARAM(x / scale_, y / scale_); }

  void translate(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) return;
        HWND w = windowOf(e.key.windowID);
        int vk = virtualKey(e.key.keysym.sym);
        if (w && vk) postMessage(w, e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), 1);
        return;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT) return;
        HWND w = windowOf(e.button.windowID);
        if (w && outside(w, e.button.x, e.button.y)) return;
        if (w)
          postMessage(w, e.type == SDL_MOUSEBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP,
                      e.type == SDL_MOUSEBUTTONDOWN ? 1 : 0, pointParam(e.button.x, e.button.y));
        return;
      }
      case SDL_MOUSEMOTION: {
        HWND w = windowOf(e.motion.windowID);
        if (w && outside(w, e.motion.x, e.motion.y)) return;
        if (w) postMessage(w, WM_MOUSEMOVE, (e.motion.state & SDL_BUTTON_LMASK) ? 1 : 0, pointParam(e.motion.x, e.motion.y));
        return;
      }
      case SDL_WINDOWEVENT: {
        HWND w = windowOf(e.window.windowID);
        if (!w) return;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: postMessage(w, WM_CLOSE, 0, 0); break;
          case SDL_WINDOWEVENT_EXPOSED:
            if (WindowRec* rec = findWindow(w)) refreshWindowSurface(static_cast<SDL_Window*>(rec->native));
            InvalidateRect(w, nullptr, FALSE);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (state().foreground != w) SetForegroundWindow(w);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (state().foreground == w) {
              state().foreground = nullptr;
              SendMessageW(w, WM_ACTIVATE, WA_INACTIVE, 0);
            }
            break;
          default: break;
        }
        return;
      }
      case SDL_QUIT:
        for (auto& [handle, rec] : state().windows)
          if (rec.native) postMessage(handle, WM_CLOSE, 0, 0);
        return;
      default: return;
    }
  }

  bool videoReady_ = false;
  int scale_ = 1;
  std::map<Uint32, HWND> byId_;
};

}  // namespace

std::unique_ptr<BackendImpl> makeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace standin::detail
