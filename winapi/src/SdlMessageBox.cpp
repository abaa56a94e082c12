// Message boxes on the SDL backend. SDL's box runs a loop of its own that no signal ends, so it is
// shown by a process of its own: this program started again with an argument only the stand-in
// passes, which its main hands to standin::enterProgram before anything else; that shows the box
// and hands the answer back on a pipe. The program waits for the answer or for a termination
// request; a request ends the box's processes and counts as the box's cancel answer, then ends the
// program by its windows (Termination.cpp). The box's processes end when the program does,
// however it ends. A box that gives no answer (it cannot be shown, it dies, it cannot be started)
// counts as its safe answer: Cancel, No, or OK where OK is alone. Without a display a player
// sees, the text goes to stderr and the first button answers.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "State.h"
#include "X11Display.h"

namespace standin::detail {

namespace {

// The box's own process: argv[1] is this argument and argv[2] the id of the program that waits for
// it. The box's type, caption and text come on descriptor kRequestFd, each ended by a NUL (not on
// the command line, which every user of the machine may read); the answer goes to kAnswerFd.
constexpr const char* kBoxArgument = "--tvn-message-box-process";
constexpr int kAnswerFd = 3;
constexpr int kRequestFd = 4;
// What a request may hold: the game's texts are far shorter.
constexpr size_t kRequestLimit = 60000;
// The request goes to the box while it reads, and a box that takes none of it for this long is
// broken: it is ended, and counts as giving no answer.
constexpr std::chrono::seconds kRequestPatience{10};

// The box's colours, in the order of SDL's: background, text, button border, button background and
// the button under the mouse (SDL's own).
constexpr Rgb8 kBoxColours[SDL_MESSAGEBOX_COLOR_MAX] = {{56, 54, 53}, {209, 207, 205}, {140, 135, 129}, {105, 102, 99}, {205, 202, 53}};

// Set by enterProgram: only a program whose main lets the box's process in may start one.
bool boxesCanStart = false;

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

pid_t boxProcess = -1;

// In every process forked from the box's (SDL shows its box from one, or starts a helper program):
// it ends with the box's process, and at once if that has ended already.
void endWithTheBox() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != boxProcess) _exit(0);
}

// The box's type, caption and text, each ended by a NUL.
std::string requestOf(const MessageBoxRecord& box) {
  std::string data = std::to_string(box.type) + '\0' + toUtf8(box.caption) + '\0' + toUtf8(box.text);
  data.resize(std::min(data.size(), kRequestLimit - 1));
  data.push_back('\0');
  return data;
}

// Starts the box's own process in a process group of its own; -1 when it cannot be started. The
// request is to be written to *requestFd (non-blocking) while the box reads it: the pipe holds as
// little as a pipe can, one page (as it does for a user over the pipe quota), so that the way the
// request goes is the same for every size of pipe and text.
pid_t startBoxProcess(const char* driver, int answerFd, int* requestFd) {
  int request[2];
  if (pipe2(request, O_CLOEXEC) != 0) return -1;
  fcntl(request[1], F_SETPIPE_SZ, 4096);
  // A helper: what SDL looks up to show the box (a dialog program, on some displays) keeps to the
  // absolute folders of PATH too.
  ChildEnvironment env;
  makeChildEnvironment(env, std::string("SDL_VIDEODRIVER=") + driver);
  std::string name = std::string(program_invocation_short_name) + " message box";
  std::string argument = kBoxArgument, parent = std::to_string(getpid());
  char* argv[] = {name.data(), argument.data(), parent.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, answerFd, kAnswerFd);
  posix_spawn_file_actions_adddup2(&actions, request[0], kRequestFd);
  // Its own group: a termination ends the box and the process SDL forks to show it, and the
  // terminal's Ctrl+C reaches the program, not the box.
  posix_spawnattr_t attributes;
  initSpawnAttributes(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv, env.envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(request[0]);
  if (pid < 0 || fcntl(request[1], F_SETFL, O_NONBLOCK) != 0) {
    close(request[1]);
    if (pid > 0) kill(-pid, SIGKILL), waitpid(pid, nullptr, 0);
    return -1;
  }
  *requestFd = request[1];
  return pid;
}

// The button pressed: a number the box's process wrote, or `none` when it wrote none.
int readAnswer(const std::string& written, int none) {
  char* end = nullptr;
  const long answer = std::strtol(written.c_str(), &end, 10);
  return written.empty() || *end ? none : static_cast<int>(answer);
}

}  // namespace

bool runBoxProcess(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], kBoxArgument) != 0) return false;
  // It ends with the program that waits for it, and at once when that has ended already.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (std::to_string(getppid()) != argv[2]) _exit(0);
  boxProcess = getpid();
  pthread_atfork(nullptr, nullptr, endWithTheBox);
  std::string request;
  char chunk[4096];
  for (ssize_t n; request.size() < kRequestLimit && (n = read(kRequestFd, chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) _exit(0);
    request.append(chunk, static_cast<size_t>(n));
  }
  close(kRequestFd);
  std::vector<std::string> parts;
  for (size_t start = 0, end; (end = request.find('\0', start)) != std::string::npos; start = end + 1)
    parts.push_back(request.substr(start, end - start));
  if (parts.size() != 3) _exit(0);  // nothing to show: no answer
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const UINT kind = static_cast<UINT>(std::strtoul(parts[0].c_str(), nullptr, 10));
  const Buttons b = buttonsOf(kind);
  SDL_MessageBoxData box{iconOf(kind), nullptr, parts[1].c_str(), parts[2].c_str(), b.count, b.data, nullptr};
  int answer = b.cancel();
  // With the video started the driver's own box is shown, not whichever one SDL tries first, on
  // the screen DISPLAY names, centred there.
  keepToDisplaysScreen();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) _exit(0);
  // On X the box's colours are given as the screen's own pixel values, so that its label and text
  // stand out at every depth (SDL's own colours, at 24 bits the same).
  SDL_MessageBoxColorScheme scheme;
  Rgb8 given[SDL_MESSAGEBOX_COLOR_MAX];
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0 &&
      x11BoxColours(kBoxColours, SDL_MESSAGEBOX_COLOR_MAX, given)) {
    for (int i = 0; i < SDL_MESSAGEBOX_COLOR_MAX; ++i)
      scheme.colors[i] = SDL_MessageBoxColor{static_cast<Uint8>(given[i].r), static_cast<Uint8>(given[i].g),
                                             static_cast<Uint8>(given[i].b)};
    box.colorScheme = &scheme;
  }
  if (SDL_ShowMessageBox(&box, &answer) == 0) dprintf(kAnswerFd, "%d", answer < 0 ? b.cancel() : answer);
  _exit(0);
}

void allowBoxProcesses() { boxesCanStart = true; }

int showSdlMessageBox(const MessageBoxRecord& box, const char* driver) {
  const Buttons b = buttonsOf(box.type);
  const std::string text = toUtf8(box.text), caption = toUtf8(box.caption);
  auto onTerminal = [&](int answer) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return answer;
  };
  if (!driver) return onTerminal(b.data[0].buttonid);
  // A program asked to end answers no more questions.
  if (terminationPending()) return b.cancel();
  // From here on nobody may decide in the player's place: a box that gives no answer says no.
  int answerPipe[2];
  if (!boxesCanStart || pipe2(answerPipe, O_CLOEXEC) != 0) return onTerminal(b.cancel());
  int requestFd = -1;
  const pid_t pid = startBoxProcess(driver, answerPipe[1], &requestFd);
  close(answerPipe[1]);
  if (pid < 0) {
    close(answerPipe[0]);
    return onTerminal(b.cancel());
  }
  const std::string request = requestOf(box);
  size_t sent = 0;
  auto stalled = std::chrono::steady_clock::now() + kRequestPatience;
  std::string written;
  bool ended = false;
  noteBoxWaiting(true);
  for (;;) {
    // A negative descriptor (no termination pipe, the request sent, no X display) is left out by
    // poll. The box may be up on another server that took the display's number after it went away:
    // the game watches its own.
    pollfd fds[4] = {{answerPipe[0], POLLIN, 0},
                     {terminationFd(), POLLIN, 0},
                     {requestFd, POLLOUT, 0},
                     {x11WatchDescriptor(), POLLIN, 0}};
    if (poll(fds, 4, requestFd >= 0 ? 100 : -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[3].revents) checkX11Connection();
    if ((fds[1].revents & POLLIN) && terminationPending()) {
      kill(-pid, SIGKILL);
      ended = true;
      break;
    }
    if (fds[2].revents) {
      const ssize_t n = write(requestFd, request.data() + sent, request.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n), stalled = std::chrono::steady_clock::now() + kRequestPatience;
      // All of it, or the box has gone (EPIPE): either way the request is over.
      if (sent == request.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) close(requestFd), requestFd = -1;
    } else if (requestFd >= 0 && std::chrono::steady_clock::now() > stalled) {
      kill(-pid, SIGKILL);  // it takes none of it: no answer will come either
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
  noteBoxWaiting(false);
  if (requestFd >= 0) close(requestFd);
  close(answerPipe[0]);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (ended) return b.cancel();
  // Only a button of this box counts as an answer.
  const int answer = readAnswer(written, 0);
  for (int i = 0; i < b.count; ++i)
    if (b.data[i].buttonid == answer) return answer;
  return onTerminal(b.cancel());
}

}  // namespace standin::detail
