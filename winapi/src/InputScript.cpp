// Input scripts: a whole program driven from a file, one step whenever it waits for input (see
// standin.h). Steps become the window messages the keyboard and the mouse would give.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>

#include "State.h"
#include "crt.h"

namespace standin::detail {

namespace {

// How many passes through its message loop a program may make without waiting before it gets
// the next step anyway (an animation that keeps drawing), and how long a headless program may run
// on after its script ended. Passes, not time: however slow a busy machine makes each pass, a
// step comes at the same point of the program.
constexpr int kStallPasses = 60;
constexpr uint32_t kOverrunMs = 120000;

struct Step {
  enum Kind { KeyDown, KeyUp, PenDown, PenMove, PenUp, Wait, Shot, Close } kind;
  int first = 0;
  int second = 0;
  std::string file;
};

struct Script {
  bool environmentRead = false;
  bool active = false;
  std::deque<Step> steps;
  int passes = 0;  // through the message loop since the last step taken or wait seen
  uint32_t notBefore = 0;
  bool ended = false;
  uint32_t endedAt = 0;
};

Script& script() {
  static Script s;
  return s;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The SDL key of a key name ("Left", "F2", "5", "Keypad 5", "a"), without regard to case.
SDL_Keycode keyNamed(const std::string& name) {
  const std::string n = lower(name);
  static const struct {
    const char* name;
    SDL_Keycode key;
  } named[] = {
      {"left", SDLK_LEFT},     {"right", SDLK_RIGHT},     {"up", SDLK_UP},         {"down", SDLK_DOWN},
      {"return", SDLK_RETURN}, {"enter", SDLK_RETURN},    {"space", SDLK_SPACE},   {"escape", SDLK_ESCAPE},
      {"backspace", SDLK_BACKSPACE}, {"tab", SDLK_TAB},   {"home", SDLK_HOME},     {"end", SDLK_END},
      {"pageup", SDLK_PAGEUP}, {"pagedown", SDLK_PAGEDOWN}, {"keypad enter", SDLK_KP_ENTER},
  };
  for (const auto& k : named)
    if (n == k.name) return k.key;
  if (n.size() == 1 && (std::isalnum(static_cast<unsigned char>(n[0])))) return static_cast<SDL_Keycode>(n[0]);
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
    int f = std::atoi(n.c_str() + 1);
    if (f >= 1 && f <= 12) return SDLK_F1 + (f - 1);
  }
  if (n.size() == 8 && n.compare(0, 7, "keypad ") == 0 && std::isdigit(static_cast<unsigned char>(n[7])))
    return n[7] == '0' ? SDLK_KP_0 : SDLK_KP_1 + (n[7] - '1');
  return SDLK_UNKNOWN;
}

bool parseLine(const std::string& line, std::deque<Step>& out) {
  std::istringstream in(line);
  std::string word;
  if (!(in >> word) || word[0] == '#') return true;
  word = lower(word);
  if (word == "key") {
    // The key name is the rest of the line, less a final "down" or "up".
    std::string rest;
    std::getline(in, rest);
    std::istringstream parts(rest);
    std::vector<std::string> words;
    for (std::string w; parts >> w;) words.push_back(w);
    std::string half;
    if (words.size() > 1 && (lower(words.back()) == "down" || lower(words.back()) == "up")) {
      half = lower(words.back());
      words.pop_back();
    }
    std::string name;
    for (const std::string& w : words) name += (name.empty() ? "" : " ") + w;
    const int vk = virtualKey(keyNamed(name));
    if (!vk) return false;
    if (half != "up") out.push_back(Step{Step::KeyDown, vk, 0, {}});
    if (half != "down") out.push_back(Step{Step::KeyUp, vk, 0, {}});
    return true;
  }
  if (word == "pen" || word == "tap") {
    std::string how = "tap";
    if (word == "pen" && !(in >> how)) return false;
    how = lower(how);
    int x, y;
    if (!(in >> x >> y)) return false;
    if (how == "down" || how == "tap") out.push_back(Step{Step::PenDown, x, y, {}});
    else if (how == "move") out.push_back(Step{Step::PenMove, x, y, {}});
    else if (how != "up") return false;
    if (how == "up" || how == "tap") out.push_back(Step{Step::PenUp, x, y, {}});
    return true;
  }
  if (word == "wait") {
    int ms;
    if (!(in >> ms) || ms < 0) return false;
    out.push_back(Step{Step::Wait, ms, 0, {}});
    return true;
  }
  if (word == "shot") {
    std::string file;
    if (!(in >> file)) return false;
    out.push_back(Step{Step::Shot, 0, 0, file});
    return true;
  }
  if (word == "close") {
    out.push_back(Step{Step::Close, 0, 0, {}});
    return true;
  }
  return false;
}

// The program's own main window: the foreground one, or else the first it made.
HWND target() {
  State& s = state();
  if (WindowRec* w = findWindow(s.foreground))
    if (!w->remote) return s.foreground;
  for (auto& [handle, rec] : s.windows)
    if (!rec.remote && rec.proc) return handle;
  return nullptr;
}

// Takes the step; true when it queued a message.
bool take(Script& sc, const Step& step, uint32_t now) {
  HWND w = target();
  switch (step.kind) {
    case Step::KeyDown: postMessage(w, WM_KEYDOWN, static_cast<WPARAM>(step.first), 1); return true;
    case Step::KeyUp: postMessage(w, WM_KEYUP, static_cast<WPARAM>(step.first), 1); return true;
    case Step::PenDown: postMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(step.first, step.second)); return true;
    case Step::PenMove: postMessage(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(step.first, step.second)); return true;
    case Step::PenUp: postMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(step.first, step.second)); return true;
    case Step::Close: postMessage(w, WM_CLOSE, 0, 0); return true;
    case Step::Wait: sc.notBefore = now + static_cast<uint32_t>(step.first); return false;
    case Step::Shot:
      if (!standin::writeScreenPicture(step.file))
        std::fprintf(stderr, "input script: shot %s: %s\n", step.file.c_str(),
                     errno == EEXIST ? "something other than a file is there" : errno ? std::strerror(errno) : "no frame shown yet");
      return false;
  }
  return false;
}

}  // namespace

bool takeScriptStep(bool waiting) {
  Script& sc = script();
  if (!sc.environmentRead) {
    sc.environmentRead = true;
    const char* path = std::getenv("TVN_INPUT_SCRIPT");
    if (path && *path && !standin::startInputScript(path)) std::_Exit(97);
  }
  if (!sc.active) return false;
  const uint32_t now = impl().ticks();
  if (sc.steps.empty()) {
    if (impl().kind() == Backend::Headless && waiting) {
      if (!sc.ended) {
        sc.ended = true;
        sc.endedAt = now;
      } else if (now - sc.endedAt > kOverrunMs) {
        std::fprintf(stderr, "input script: ended, and the program still runs\n");
        std::_Exit(98);
      }
    }
    return false;
  }
  if (waiting) sc.passes = 0;
  else if (++sc.passes < kStallPasses) return false;
  while (!sc.steps.empty() && static_cast<int32_t>(now - sc.notBefore) >= 0) {
    Step step = sc.steps.front();
    sc.steps.pop_front();
    sc.passes = 0;
    if (take(sc, step, now)) return true;
  }
  return false;
}

uint32_t scriptWaitLimit(uint32_t ms) {
  Script& sc = script();
  if (!sc.active || sc.steps.empty()) return ms;
  const int32_t left = static_cast<int32_t>(sc.notBefore - impl().ticks());
  return left <= 0 ? 1 : std::min(ms, static_cast<uint32_t>(left));
}

void resetInputScript() { script() = Script{}; }

bool inputScriptWantsPicture() {
  takeScriptStep(false);  // reads TVN_INPUT_SCRIPT the first time
  const Script& sc = script();
  if (!sc.active) return false;
  for (const Step& step : sc.steps)
    if (step.kind == Step::Shot) return true;
  return false;
}

}  // namespace standin::detail

namespace standin {

using namespace detail;

bool startInputScript(const std::string& path) {
  Script& sc = script();
  sc.environmentRead = true;
  std::vector<uint8_t> bytes;
  if (!crt::readWholeFile(fromUtf8(path).c_str(), 1u << 20, &bytes)) {
    std::fprintf(stderr, "input script: cannot read %s\n", path.c_str());
    return false;
  }
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::deque<Step> steps;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number)
    if (!parseLine(line, steps)) {
      std::fprintf(stderr, "input script %s, line %d: %s: not a step (or a key the game does not take)\n", path.c_str(),
                   number, line.c_str());
      return false;
    }
  sc.steps = std::move(steps);
  sc.active = true;
  sc.ended = false;
  sc.notBefore = 0;
  sc.passes = 0;
  return true;
}

size_t inputScriptSteps() { return script().steps.size(); }

}  // namespace standin
