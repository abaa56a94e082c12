#include "support/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "support/Process.h"

extern char** environ;

XServer::XServer(const std::string& screen) {
  int number[2];
  if (pipe(number) != 0) return;
  fcntl(number[0], F_SETFD, FD_CLOEXEC);
  // Xvfb chooses a free display and writes its number on the descriptor it is given.
  const std::string fd = std::to_string(number[1]);
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  close(number[1]);
  std::string written;
  const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  while (pid_ > 0 && written.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{number[0], POLLIN, 0};
    if (poll(&p, 1, 1000) < 0 && errno != EINTR) break;
    if (!(p.revents & (POLLIN | POLLHUP))) continue;
    char bytes[16];
    const ssize_t n = read(number[0], bytes, sizeof bytes);
    if (n <= 0) break;  // the server ended without a display
    written.append(bytes, static_cast<size_t>(n));
  }
  close(number[0]);
  const size_t end = written.find('\n');
  if (end != std::string::npos && end > 0) display_ = ":" + written.substr(0, end);
}

XServer::~XServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  finishProcess(pid_);
}

void XServer::crash() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  finishProcess(pid_);
  pid_ = -1;
}
