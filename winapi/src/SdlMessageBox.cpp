// Message boxes on the SDL backend. SDL's box runs a loop of its own that no signal ends, so it is
// shown by a process of its own: this program started again with the box in its environment,
// which shows it before the program's main would begin and hands the answer back on a pipe. The
// program waits for the answer or for a termination request; a request ends the box's processes
// and counts as the box's cancel answer, then ends the program by its windows (Termination.cpp).
// Without a display a player sees, the text goes to stderr and the first button answers.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "State.h"

extern char** environ;

namespace standin::detail {

namespace {

// The environment of a box's own process: the box's type, caption and text, and the descriptor
// the answer goes to.
constexpr const char* kBoxType = "TVN_MESSAGE_BOX";
constexpr const char* kBoxCaption = "TVN_MESSAGE_BOX_CAPTION";
constexpr const char* kBoxText = "TVN_MESSAGE_BOX_TEXT";
constexpr int kAnswerFd = 3;

struct Buttons {
  SDL_MessageBoxButtonData data[3];
  int count = 0;
  // Escape, the window's close button and a termination request.
  int cancel() const { return data[count - 1].buttonid; }
};

Buttons buttonsOf(UINT type) {
  Buttons b;
  auto add = [&](int id, const char* text, Uint32 flags) { b.data[b.count++] = SDL_MessageBoxButtonData{flags, id, text}; };
  const UINT buttons = type & 0x0F;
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
  return b;
}

Uint32 iconOf(UINT type) {
  return (type & 0xF0) == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
         : (type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                           : SDL_MESSAGEBOX_INFORMATION;
}

// The box's own process, before main: it shows the box on the video driver the program uses and
// writes the button pressed; nothing when the box cannot be shown.
const bool boxProcess = [] {
  const char* type = std::getenv(kBoxType);
  if (!type) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const UINT kind = static_cast<UINT>(std::strtoul(type, nullptr, 10));
  const char* caption = std::getenv(kBoxCaption);
  const char* text = std::getenv(kBoxText);
  const Buttons b = buttonsOf(kind);
  SDL_MessageBoxData box{iconOf(kind), nullptr, caption ? caption : "", text ? text : "", b.count, b.data, nullptr};
  int answer = b.data[0].buttonid;
  // With the video started the driver's own box is shown, not whichever one SDL tries first.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_ShowMessageBox(&box, &answer) == 0)
    dprintf(kAnswerFd, "%d", answer < 0 ? b.cancel() : answer);
  _exit(0);
}();

// Starts the box's own process in a process group of its own; -1 when it cannot be started.
pid_t startBoxProcess(const MessageBoxRecord& box, const char* driver, int answerFd) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("SDL_VIDEODRIVER=", 0) != 0 && entry.rfind("TVN_MESSAGE_BOX", 0) != 0) env.push_back(entry);
  }
  env.push_back(std::string(kBoxType) + "=" + std::to_string(box.type));
  env.push_back(std::string(kBoxCaption) + "=" + toUtf8(box.caption));
  env.push_back(std::string(kBoxText) + "=" + toUtf8(box.text));
  env.push_back(std::string("SDL_VIDEODRIVER=") + driver);
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string name = std::string(program_invocation_short_name) + " message box";
  char* argv[] = {name.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, answerFd, kAnswerFd);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  // Its own group: a termination ends the box and the process SDL forks to show it, and the
  // terminal's Ctrl+C reaches the program, not the box.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  if (posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv, envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The button pressed: a number the box's process wrote, or `none` when it wrote none.
int readAnswer(const std::string& written, int none) {
  char* end = nullptr;
  const long answer = std::strtol(written.c_str(), &end, 10);
  return written.empty() || *end ? none : static_cast<int>(answer);
}

}  // namespace

int showSdlMessageBox(const MessageBoxRecord& box, const char* driver) {
  const Buttons b = buttonsOf(box.type);
  const std::string text = toUtf8(box.text), caption = toUtf8(box.caption);
  auto onTerminal = [&] {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return b.data[0].buttonid;
  };
  if (!driver) return onTerminal();
  // A program asked to end answers no more questions.
  if (terminationPending()) return b.cancel();

  int answerPipe[2];
  if (pipe2(answerPipe, O_CLOEXEC) != 0) return onTerminal();
  const pid_t pid = startBoxProcess(box, driver, answerPipe[1]);
  close(answerPipe[1]);
  if (pid < 0) {
    close(answerPipe[0]);
    return onTerminal();
  }
  std::string written;
  bool ended = false;
  for (;;) {
    pollfd fds[2] = {{answerPipe[0], POLLIN, 0}, {terminationFd(), POLLIN, 0}};
    if (poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if ((fds[1].revents & POLLIN) && terminationPending()) {
      kill(-pid, SIGKILL);
      ended = true;
      break;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char bytes[32];
      const ssize_t n = read(answerPipe[0], bytes, sizeof bytes);
      if (n > 0) written.append(bytes, static_cast<size_t>(n));
      else if (n == 0 || errno != EINTR) break;  // the box is gone
    }
  }
  close(answerPipe[0]);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (ended) return b.cancel();
  const int answer = readAnswer(written, 0);
  return answer ? answer : onTerminal();
}

}  // namespace standin::detail
