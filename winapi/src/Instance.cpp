// FindWindowW across processes. Every top-level window listens on an abstract local socket named
// after the user, its class and its title; a second process finds the window by connecting to it
// and activates it by sending one command byte.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "State.h"

namespace standin::detail {

namespace {

std::string rendezvousName(const std::wstring& className, const std::wstring& title) {
  // TVN_INSTANCE_SCOPE narrows who can find whom: test processes running side by side each
  // set their own, and the processes they start inherit it.
  const char* scope = std::getenv("TVN_INSTANCE_SCOPE");
  std::string key = std::string(scope ? scope : "") + '\x1f' + toUtf8(className) + '\x1f' + toUtf8(title);
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  char name[80];
  std::snprintf(name, sizeof name, "tarvenn-window.%u.%016llx", static_cast<unsigned>(getuid()),
                static_cast<unsigned long long>(hash));
  return name;
}

socklen_t makeAddress(const std::string& name, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // Abstract namespace: a leading NUL, no file in the file system, gone with the process.
  std::memcpy(addr->sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

int connectTo(const std::string& name) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un addr;
  socklen_t len = makeAddress(name, &addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void handleCommand(HWND window, char command) {
  if (command != 'A') return;
  recordCall("activated by another process");
  ShowWindow(window, SW_RESTORE);
}

}  // namespace

void instanceListen(HWND, WindowRec& rec) {
  std::string name = rendezvousName(rec.className, rec.title);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_un addr;
  socklen_t len = makeAddress(name, &addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 4) != 0) {
    close(fd);  // another process holds the name: this window cannot be found from outside
    return;
  }
  rec.instanceSocket = fd;
}

void instanceClose(WindowRec& rec) {
  if (rec.instanceSocket >= 0) close(rec.instanceSocket);
  rec.instanceSocket = -1;
}

bool instanceProbe(const std::wstring& className, const std::wstring& title, std::string* name) {
  std::string n = rendezvousName(className, title);
  int fd = connectTo(n);
  if (fd < 0) return false;
  close(fd);
  *name = n;
  return true;
}

void instanceSend(const std::string& name, char command) {
  int fd = connectTo(name);
  if (fd < 0) return;
  ssize_t ignored = write(fd, &command, 1);
  (void)ignored;
  close(fd);
}

void instancePoll() {
  std::vector<std::pair<HWND, char>> commands;
  for (auto& [handle, rec] : state().windows) {
    if (rec.instanceSocket < 0) continue;
    for (;;) {
      int client = accept4(rec.instanceSocket, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) break;
      timeval timeout{0, 200000};
      setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      char command = 0;
      if (read(client, &command, 1) == 1) commands.emplace_back(handle, command);
      close(client);
    }
  }
  // Handled after the walk: activation runs window procedures that may create or destroy windows.
  for (auto& [handle, command] : commands)
    if (findWindow(handle)) handleCommand(handle, command);
}

}  // namespace standin::detail
