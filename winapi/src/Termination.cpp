// Termination requests on the SDL backend, once its video starts (a program without windows keeps
// the signals' own ending). SIGTERM, SIGINT and SIGHUP (the terminal closed) ask every window on
// the screen to close, as its close button does, so the game ends by its own way out and with its
// own exit code. The handler only counts the request and wakes a pipe: the message loop delivers
// the request at its next pump, and a message box in progress watches the pipe (SdlMessageBox.cpp).
// Until the first frame is on the screen there is nothing the player sees to close, and the start
// may be waiting on a display that never answers, or on a driver that never finishes that frame:
// a request then ends the program at once, by the signal's own ending, its instance names removed
// (what it wrote, it wrote whole through a new file), unless a message box waits, which takes the
// request as its cancel answer.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "State.h"

namespace standin::detail {

namespace {

volatile sig_atomic_t requests = 0;
volatile sig_atomic_t frameOnScreen = 0;
volatile sig_atomic_t boxWaiting = 0;
sig_atomic_t delivered = 0;
int wake[2] = {-1, -1};

void onTermination(int signal) {
  if (!frameOnScreen && !boxWaiting) {
    removeInstanceNames();
    struct sigaction ending {};
    ending.sa_handler = SIG_DFL;
    sigaction(signal, &ending, nullptr);
    raise(signal);  // blocked while this handler runs: it ends the program as the handler returns
    return;
  }
  const int saved = errno;
  requests = requests + 1;
  const char byte = 1;
  if (wake[1] >= 0 && write(wake[1], &byte, 1) < 0) {
    // The pipe is full: it is awake already.
  }
  errno = saved;
}

void drainWakePipe() {
  char bytes[64];
  while (wake[0] >= 0 && read(wake[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void catchTermination() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction old {};
    // A signal ignored from the start (nohup) stays ignored.
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
}

void noteFrameOnScreen() { frameOnScreen = 1; }

void noteBoxWaiting(bool waiting) { boxWaiting = waiting ? 1 : 0; }

int terminationFd() { return wake[0]; }

bool terminationPending() {
  if (requests != delivered) return true;
  drainWakePipe();
  return requests != delivered;
}

void deliverTermination() {
  const sig_atomic_t seen = requests;
  if (seen == delivered) return;
  bool onScreen = false;
  for (auto& [handle, rec] : state().windows) {
    if (!rec.native) continue;
    postMessage(handle, WM_CLOSE, 0, 0);
    onScreen = true;
  }
  if (!onScreen) return;
  drainWakePipe();
  delivered = seen;
}

}  // namespace standin::detail
