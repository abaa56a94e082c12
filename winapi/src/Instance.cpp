// FindWindowW across processes. Every top-level window listens on a local socket named after the
// scope, its class and its title, in a folder that only its user may enter; a second process finds
// the window by connecting to it and activates it by sending one command byte.
//
// The folder is $XDG_RUNTIME_DIR/tarvenn, else tarvenn-<uid> in the temporary folder $TMPDIR, else
// tarvenn-<uid> in the system's own, /tmp. Each must be a real folder (no link) of the user,
// closed to everybody else: another user can then neither take the name first nor answer in the
// window's place. A place that cannot serve (missing, not a folder, not writable, its folder not
// private, its socket paths too long for a socket address) is passed over for the next, down to
// /tmp, where the paths always fit. When even that one cannot serve, windows cannot be found from
// outside and every start runs as a first one, and each window says so in one line, with why.
//
// A top-level window takes its name when it is made, and the look for a listener and the taking
// are one step under the folder's lock: of two starts at once exactly one gets the name, and the
// other's window is refused (ERROR_ALREADY_EXISTS), which makes it a second start. A lock that
// another process holds for longer than a start needs is waited for a few seconds, then given up:
// the window goes without a name, as when there is no folder.
//
// Nothing here waits on a peer: a connection is read without blocking at each pass of the message
// loop, kept a few seconds until its command byte comes, and only so many are kept at once.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "State.h"

namespace standin::detail {

namespace {

// Why the folder cannot serve, or null when it exists (made when `create`), is not a link, belongs
// to the user, is closed to others and takes new files (its lock and sockets).
const char* notPrivate(const std::string& path, bool create) {
  // An existing folder is checked like a new one.
  const int made = create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST ? errno : 0;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return std::strerror(made ? made : errno);
  if (S_ISLNK(st.st_mode)) return "a link";
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  if (st.st_uid != geteuid()) return "another user's";
  if (st.st_mode & 077) return "open to other users";
  // Closed to writing, or on a read-only mount: the socket could not be made in it.
  if (access(path.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return nullptr;
}

// The socket's name in its folder: the scope, class and title hashed to a fixed length.
constexpr size_t socketNameLength = 1 + 16 + 7;  // "/0123456789abcdef.window"

// A private folder whose socket paths fit an address; empty when there is none, and then `why`
// says what the last place, the system's own, lacks.
std::string rendezvousFolder(std::string* why = nullptr) {
  auto fits = [](const std::string& folder) { return folder.size() + socketNameLength < sizeof(sockaddr_un::sun_path); };
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && !notPrivate(runtime, false)) {
    std::string ours = std::string(runtime) + "/tarvenn";
    if (fits(ours) && !notPrivate(ours, true)) return ours;
  }
  const std::string name = "/tarvenn-" + std::to_string(geteuid());
  const char* temp = std::getenv("TMPDIR");
  if (temp && temp[0] == '/' && fits(temp + name) && !notPrivate(temp + name, true)) return temp + name;
  // The system's own temporary folder always leaves room for the name.
  const std::string system = "/tmp" + name;
  if (const char* lacks = notPrivate(system, true)) {
    if (why) *why = system + ": " + lacks;
    return {};
  }
  return system;
}

// The socket's path, or empty when there is no folder for it (and `why` says why).
std::string rendezvousPath(const std::wstring& className, const std::wstring& title, std::string* why = nullptr) {
  std::string folder = rendezvousFolder(why);
  if (folder.empty()) return {};
  // TVN_INSTANCE_SCOPE narrows who can find whom: test processes running side by side each
  // set their own, and the processes they start inherit it.
  const char* scope = std::getenv("TVN_INSTANCE_SCOPE");
  std::string key = std::string(scope ? scope : "") + '\x1f' + toUtf8(className) + '\x1f' + toUtf8(title);
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "/%016llx.window", static_cast<unsigned long long>(hash));
  return folder + name;
}

socklen_t makeAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  std::memcpy(addr->sun_path, path.data(), path.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

// A connected socket, or -1. It never blocks: a window whose process has stopped answering has a
// full queue, and then counts as found but cannot be reached (-2).
int connectTo(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un addr;
  socklen_t len = makeAddress(path, &addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    int e = errno;
    close(fd);
    return e == EAGAIN ? -2 : -1;
  }
  return fd;
}

// The socket files this process made, to remove them when their window goes or the process ends.
// A table of fixed size: the end at once (Program.cpp), which may run in a signal handler, walks
// it without allocating or taking a lock. A slot is filled before its descriptor marks it used, and
// marked free before it is emptied again.
struct Bound {
  std::atomic<int> fd{-1};  // the listening socket; -1 while the slot is free
  char path[sizeof(sockaddr_un::sun_path)];
  dev_t device;
  ino_t inode;
  pid_t owner;  // a child forked later must not remove the parent's files
};
constexpr size_t kMaxNames = 16;  // top-level windows of one process that have a name
Bound bound[kMaxNames];

Bound* boundTo(int fd) {
  for (Bound& b : bound)
    if (b.fd.load(std::memory_order_acquire) == fd) return &b;
  return nullptr;
}

void unlinkIfOurs(const Bound& b) {
  struct stat st;
  if (b.owner == getpid() && lstat(b.path, &st) == 0 && st.st_dev == b.device && st.st_ino == b.inode)
    unlink(b.path);
}

void unlinkAllAtExit() { removeInstanceNames(); }

// Holds the folder's lock file: the check for a listener and the replacement of a socket file that
// nobody listens on any more happen as one step, so two starts at once never both take the name.
// A start holds it for a moment; one held longer is another process's that has stopped (or means
// harm), and is given up after `patience`. A lock file that cannot be opened or locked at all (a
// link at its name, say) is given up at once.
class FolderLock {
 public:
  FolderLock(const std::string& socketPath, std::chrono::milliseconds patience) {
    std::string lock = socketPath.substr(0, socketPath.rfind('/')) + "/lock";
    fd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0) error_ = errno;
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const bool busy = errno == EWOULDBLOCK || errno == EINTR;
      if (!busy || std::chrono::steady_clock::now() >= giveUp) {
        error_ = busy ? 0 : errno;
        close(fd_);
        fd_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }
  // Why it is not held: 0 when another process held it all the time, else what the system said.
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

constexpr std::chrono::seconds kLockPatience{3};

// Connections not yet read to their command byte, oldest first.
struct Peer {
  int fd;
  int listener;  // the window's socket it came through
  HWND window;
  std::chrono::steady_clock::time_point since;
};
std::deque<Peer>& peers() {
  static auto* waiting = new std::deque<Peer>;  // outlives every exit handler
  return *waiting;
}
constexpr size_t kMaxPeers = 32;
constexpr std::chrono::seconds kPeerPatience{5};

void handleCommand(HWND window, char command) {
  if (command != 'A') return;
  recordCall("activated by another process");
  ShowWindow(window, SW_RESTORE);
}

}  // namespace

void removeInstanceNames() {
  for (const Bound& b : bound)
    if (b.fd.load(std::memory_order_acquire) >= 0) unlinkIfOurs(b);
}

InstanceName takeInstanceName(WindowRec& rec) {
  std::string why;
  std::string path = rendezvousPath(rec.className, rec.title, &why);
  if (path.empty()) {
    say("no private folder for the single-instance check (%s): this copy plays, and later starts will not find it",
        why.c_str());
    return InstanceName::NoFolder;
  }
  FolderLock lock(path, kLockPatience);
  if (!lock.held()) {
    const std::string folder = path.substr(0, path.rfind('/'));
    if (lock.error())
      say("the lock of %s cannot be taken (%s): this copy plays, and later starts will not find it", folder.c_str(),
          std::strerror(lock.error()));
    else
      say("the lock of %s is held by another process: this copy plays, and later starts will not find it", folder.c_str());
    return InstanceName::NoLock;
  }
  for (const Bound& b : bound)
    if (b.fd.load(std::memory_order_acquire) >= 0 && b.owner == getpid() && path == b.path) return InstanceName::OwnAlready;
  int other = connectTo(path);
  if (other != -1) {
    if (other >= 0) close(other);
    return InstanceName::HeldByAnother;
  }
  auto notBound = [&path](const char* why) {
    say("the single-instance socket %s cannot be made (%s): this copy plays, and later starts will not find it",
        path.c_str(), why);
    return InstanceName::NotBound;
  };
  Bound* slot = boundTo(-1);
  if (!slot) return notBound("too many windows with a name");
  unlink(path.c_str());  // left by a process that ended without removing it
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return notBound(std::strerror(errno));
  sockaddr_un addr;
  socklen_t len = makeAddress(path, &addr);
  struct stat st;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 16) != 0 || lstat(path.c_str(), &st) != 0) {
    const int error = errno;
    close(fd);
    return notBound(std::strerror(error));
  }
  static bool cleanupSet = (std::atexit(unlinkAllAtExit), true);
  (void)cleanupSet;
  std::memcpy(slot->path, path.c_str(), path.size() + 1);  // it fits: makeAddress took it
  slot->device = st.st_dev;
  slot->inode = st.st_ino;
  slot->owner = getpid();
  slot->fd.store(fd, std::memory_order_release);
  rec.instanceSocket = fd;
  return InstanceName::Taken;
}

void instanceClose(WindowRec& rec) {
  if (rec.instanceSocket < 0) return;
  std::deque<Peer>& waiting = peers();
  for (auto p = waiting.begin(); p != waiting.end();) {
    if (p->listener != rec.instanceSocket) {
      ++p;
      continue;
    }
    close(p->fd);
    p = waiting.erase(p);
  }
  if (Bound* b = boundTo(rec.instanceSocket)) {
    unlinkIfOurs(*b);  // before the close: nobody may take the name while it is ours
    b->fd.store(-1, std::memory_order_release);
  }
  close(rec.instanceSocket);
  rec.instanceSocket = -1;
}

bool instanceProbe(const std::wstring& className, const std::wstring& title, std::string* name) {
  std::string path = rendezvousPath(className, title);
  if (path.empty()) return false;
  int fd = connectTo(path);
  if (fd == -1) return false;
  if (fd >= 0) close(fd);
  *name = path;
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
  std::deque<Peer>& waiting = peers();
  const auto now = std::chrono::steady_clock::now();
  for (auto& [handle, rec] : state().windows) {
    if (rec.instanceSocket < 0) continue;
    for (int client; (client = accept4(rec.instanceSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
      waiting.push_back(Peer{client, rec.instanceSocket, handle, now});
      if (waiting.size() > kMaxPeers) {  // a flood: the oldest go first
        close(waiting.front().fd);
        waiting.pop_front();
      }
    }
  }
  std::vector<std::pair<HWND, char>> commands;
  for (auto p = waiting.begin(); p != waiting.end();) {
    char command = 0;
    const ssize_t n = read(p->fd, &command, 1);
    if (n < 0 && (errno == EAGAIN || errno == EINTR) && now - p->since < kPeerPatience) {
      ++p;  // not yet said
      continue;
    }
    if (n == 1) commands.emplace_back(p->window, command);
    close(p->fd);
    p = waiting.erase(p);
  }
  // Handled after the walk: activation runs window procedures that may create or destroy windows.
  for (auto& [handle, command] : commands)
    if (findWindow(handle)) handleCommand(handle, command);
}

}  // namespace standin::detail

namespace standin {

std::string instanceFolder() { return detail::rendezvousFolder(); }

}  // namespace standin
