// Scripted input for a real program on the SDL backend, for tests that start the game itself.
// When TVN_DRIVE names a file, the program reads commands from it as they are appended, one a
// line, and feeds them to SDL as the user's input, so they take the same road as real keys and
// clicks. Answers go to the file named by TVN_DRIVE_ACK.
//
//   key down|up NAME     a key by its SDL name (Left, Return, Space, Escape, F1, A ...)
//   press NAME           down, then up
//   mouse down|up X Y    the left button in client coordinates
//   mouse move X Y       with the button as it is
//   click X Y            down, then up
//   close                the window's close button
//   wait MS              the next command waits that long
//   idle TOKEN           once the program waits for input with nothing left to do, TOKEN is
//                        written to the answers; later commands wait for it
//   frame TOKEN          TOKEN is written once the next frame is presented
//   shot PATH            the next frame is written to PATH as a PNG (a frame is asked for)
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "State.h"

namespace standin::detail {

namespace {

struct Drive {
  bool checked = false;
  int fd = -1;
  std::string ack;
  std::string pending;  // bytes read, not yet a whole line
  std::vector<std::string> lines;
  uint32_t resumeAt = 0;
  std::string idleToken;
  std::string frameToken;
  std::string shotPath;
  bool buttonHeld = false;
};

Drive& drive() {
  static Drive d;
  return d;
}

bool open(Drive& d) {
  if (!d.checked) {
    d.checked = true;
    const char* path = std::getenv("TVN_DRIVE");
    if (path && *path) d.fd = ::open(path, O_RDONLY | O_CLOEXEC);
    const char* ack = std::getenv("TVN_DRIVE_ACK");
    if (ack) d.ack = ack;
  }
  return d.fd >= 0;
}

void answer(const std::string& token) {
  Drive& d = drive();
  if (d.ack.empty()) return;
  if (FILE* f = std::fopen(d.ack.c_str(), "a")) {
    std::fprintf(f, "%s\n", token.c_str());
    std::fclose(f);
  }
}

HWND target(Uint32* id) {
  for (auto& [handle, rec] : state().windows) {
    if (rec.remote || !rec.native) continue;
    *id = SDL_GetWindowID(static_cast<SDL_Window*>(rec.native));
    return handle;
  }
  return nullptr;
}

void pushKey(Uint32 id, bool down, const std::string& name) {
  SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
  if (key == SDLK_UNKNOWN) {
    std::fprintf(stderr, "drive: no key named %s\n", name.c_str());
    return;
  }
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = id;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&e);
}

void pushButton(Uint32 id, bool down, int x, int y) {
  drive().buttonHeld = down;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void pushMove(Uint32 id, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = id;
  e.motion.state = drive().buttonHeld ? SDL_BUTTON_LMASK : 0;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

// Carries out one command; false when it must wait (no window yet).
bool run(const std::string& line) {
  Drive& d = drive();
  std::istringstream in(line);
  std::string verb, a, b;
  in >> verb;
  Uint32 id = 0;
  HWND window = target(&id);
  if (verb == "wait") {
    long ms = 0;
    in >> ms;
    d.resumeAt = impl().ticks() + static_cast<uint32_t>(ms > 0 ? ms : 0);
    return true;
  }
  if (verb == "idle") {
    in >> d.idleToken;
    return true;
  }
  if (verb == "frame") {
    in >> d.frameToken;
    return true;
  }
  if (!window) return false;
  if (verb == "key") {
    in >> a >> b;
    pushKey(id, a == "down", b);
  } else if (verb == "press") {
    in >> a;
    pushKey(id, true, a);
    pushKey(id, false, a);
  } else if (verb == "mouse" || verb == "click") {
    int x = 0, y = 0;
    if (verb == "mouse") in >> a;
    in >> x >> y;
    if (verb == "click") {
      pushButton(id, true, x, y);
      pushButton(id, false, x, y);
    } else if (a == "move") {
      pushMove(id, x, y);
    } else {
      pushButton(id, a == "down", x, y);
    }
  } else if (verb == "close") {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
  } else if (verb == "shot") {
    in >> d.shotPath;
    InvalidateRect(window, nullptr, FALSE);
  } else if (!verb.empty()) {
    std::fprintf(stderr, "drive: unknown command %s\n", line.c_str());
  }
  return true;
}

// A PNG of 8-bit RGB rows with the deflate data stored, not compressed.
uint32_t crc(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return c;
}

void writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + static_cast<long>(y) * w * 3, rgb.begin() + static_cast<long>(y + 1) * w * 3);
  }
  std::vector<uint8_t> z{0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n >= raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    if (raw.empty()) break;
  }
  const uint32_t adler = b << 16 | a;
  for (int s = 24; s >= 0; s -= 8) z.push_back(static_cast<uint8_t>(adler >> s));
  std::string out("\x89PNG\r\n\x1a\n", 8);
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    const uint32_t n = static_cast<uint32_t>(data.size()), c = ~crc(body.data(), body.size());
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(n >> s));
    out.append(body.begin(), body.end());
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(c >> s));
  };
  std::vector<uint8_t> header;
  for (uint32_t v : {static_cast<uint32_t>(w), static_cast<uint32_t>(h)})
    for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<uint8_t>(v >> s));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", header);
  chunk("IDAT", z);
  chunk("IEND", {});
  const std::string temp = path + ".part";
  if (FILE* f = std::fopen(temp.c_str(), "wb")) {
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    std::rename(temp.c_str(), path.c_str());
  }
}

}  // namespace

bool driveActive() { return open(drive()); }

void drivePump() {
  Drive& d = drive();
  if (!open(d)) return;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(d.fd, buf, sizeof buf)) > 0) d.pending.append(buf, static_cast<size_t>(n));
  size_t end;
  while ((end = d.pending.find('\n')) != std::string::npos) {
    d.lines.push_back(d.pending.substr(0, end));
    d.pending.erase(0, end + 1);
  }
  while (!d.lines.empty()) {
    if (!d.idleToken.empty() || impl().ticks() < d.resumeAt) return;
    if (!run(d.lines.front())) return;
    d.lines.erase(d.lines.begin());
  }
}

void driveIdle() {
  Drive& d = drive();
  if (d.idleToken.empty() || !state().queue.empty()) return;
  answer(d.idleToken);
  d.idleToken.clear();
  drivePump();
}

void driveFrame(HWND, int width, int height) {
  Drive& d = drive();
  if (!d.frameToken.empty()) {
    answer(d.frameToken);
    d.frameToken.clear();
  }
  if (d.shotPath.empty() || width <= 0 || height <= 0) return;
  auto readPixels = reinterpret_cast<void (*)(int, int, int, int, unsigned, unsigned, void*)>(
      SDL_GL_GetProcAddress("glReadPixels"));
  if (!readPixels) return;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  const unsigned kRgba = 0x1908, kUnsignedByte = 0x1401;
  readPixels(0, 0, width, height, kRgba, kUnsignedByte, rgba.data());
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)  // OpenGL's rows go upwards
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4 + c];
  writePng(d.shotPath, width, height, rgb);
  d.shotPath.clear();
}

}  // namespace standin::detail
