// The headless backend: no display, a virtual clock the tests drive, scripted input, and message
// boxes answered by a policy. It is the platform the tests run on.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "State.h"

namespace standin::detail {

namespace {

class HeadlessBackend : public BackendImpl {
 public:
  Backend kind() const override { return Backend::Headless; }

  uint32_t ticks() override {
    State& s = state();
    const uint32_t now = static_cast<uint32_t>(s.virtualNow);
    s.virtualNow += s.clockStep;
    return now;
  }

  void sleep(uint32_t ms) override { state().virtualNow += ms; }

  void pump() override {
    State& s = state();
    while (!s.schedule.empty() && s.schedule.front().at <= s.virtualNow) {
      MSG m = s.schedule.front().msg;
      s.schedule.erase(s.schedule.begin());
      postMessage(m.hwnd, m.message, m.wParam, m.lParam);
    }
    instancePoll();
  }

  // Time passes until the next scripted message or the timeout, whichever comes first.
  void wait(uint32_t ms) override {
    State& s = state();
    if (!s.queue.empty()) return;
    if (s.idleHook) {
      // A copy: the hook may replace itself.
      std::function<void()> hook = s.idleHook;
      hook();
      if (!s.queue.empty() || s.quitPosted) return;
    }
    uint64_t end = s.virtualNow + ms;
    if (!s.schedule.empty() && s.schedule.front().at < end) end = std::max(s.virtualNow, s.schedule.front().at);
    s.virtualNow = end;
  }

  int messageBox(const MessageBoxRecord& box) override {
    State& s = state();
    if (s.messageBoxPolicy) return s.messageBoxPolicy(box);
    UINT buttons = box.type & 0x0F;
    return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
  }
};

}  // namespace

std::unique_ptr<BackendImpl> makeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace standin::detail

namespace standin {

using namespace detail;

uint32_t clockStart() {
  const char* text = std::getenv("TVN_CLOCK_START");
  if (!text || !*text) return 0;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end || errno || value > UINT32_MAX || text[0] == '-') return 0;
  return static_cast<uint32_t>(value);
}

void setClockStep(uint32_t step) { state().clockStep = step; }
void advanceClock(uint32_t ms) { state().virtualNow += ms; }
uint32_t clockNow() { return static_cast<uint32_t>(state().virtualNow); }

void scheduleMessage(uint32_t at, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = state();
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  // `at` is a tick: the next moment the clock shows it, within the half of its range ahead; a
  // moment further off has passed, and the message comes now.
  const uint32_t ahead = at - clockNow();
  const uint64_t when = s.virtualNow + (ahead < 0x80000000u ? ahead : 0);
  auto pos = std::upper_bound(s.schedule.begin(), s.schedule.end(), when,
                              [](uint64_t t, const State::Scheduled& e) { return t < e.at; });
  s.schedule.insert(pos, State::Scheduled{when, m});
}

}  // namespace standin
