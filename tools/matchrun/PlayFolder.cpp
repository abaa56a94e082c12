#include "tools/matchrun/PlayFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "standin.h"

namespace fs = std::filesystem;

namespace {

// The folders still in use, in a table the end of the process walks: the data check ends the
// process from inside a game (exit), past every destructor, and a termination signal may come at
// any moment, in the middle of an allocation too. So the table is of fixed size, and the folders
// are removed with calls that allocate nothing and take no lock.
struct Live {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};
Live live[4];  // one match per process; tests make a few in turn

// Removes `name` in the folder `parent` with everything in it, `depth` levels down at most (the
// game writes savegames/ and nothing deeper; links are removed, not what they point at). False
// when something of it stays.
bool removeTree(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0) return true;
  if (errno != EISDIR || depth <= 0) return false;
  const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    alignas(dirent64) char entries[4096];
    // Read again from the start after each pass that removed something: a folder read while it
    // changes may skip entries.
    for (bool removed = true; removed;) {
      removed = false;
      lseek(folder, 0, SEEK_SET);
      for (ssize_t n; (n = getdents64(folder, entries, sizeof entries)) > 0;) {
        for (ssize_t at = 0; at < n;) {
          const auto* e = reinterpret_cast<const dirent64*>(entries + at);
          at += e->d_reclen;
          if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 && removeTree(folder, e->d_name, depth - 1))
            removed = true;
        }
      }
    }
    close(folder);
  }
  return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

void removeLiveFolders() {
  for (Live& l : live)
    if (l.used.load()) {
      removeTree(AT_FDCWD, l.path, 8);
      l.used.store(false);
    }
}

// A termination signal (SIGTERM, SIGINT, SIGHUP) removes the folders, then ends the process by
// the signal's own ending. One that the process was started with ignored (nohup) stays ignored.
void onTermination(int signal) {
  removeLiveFolders();
  struct sigaction ending {};
  ending.sa_handler = SIG_DFL;
  sigaction(signal, &ending, nullptr);
  raise(signal);  // blocked while this handler runs: it ends the process as the handler returns
}

constexpr int kTermination[] = {SIGTERM, SIGINT, SIGHUP};

void removeOnEveryEnd() {
  static bool done = false;
  if (done) return;
  done = true;
  std::atexit(removeLiveFolders);
  for (int signal : kTermination) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    for (int other : kTermination) sigaddset(&action.sa_mask, other);
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

PlayFolder::PlayFolder(const std::string& data) {
  removeOnEveryEnd();
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "tvn-play-XXXXXX").string();
  // From its making to its place in the table no signal comes between.
  sigset_t termination, kept;
  sigemptyset(&termination);
  for (int signal : kTermination) sigaddset(&termination, signal);
  pthread_sigmask(SIG_BLOCK, &termination, &kept);
  Live* slot = nullptr;
  if (pattern.size() < PATH_MAX && mkdtemp(pattern.data())) {
    for (Live& l : live) {
      if (l.used.load()) continue;
      std::memcpy(l.path, pattern.c_str(), pattern.size() + 1);
      l.used.store(true);
      slot = &l;
      break;
    }
    if (slot) path_ = pattern;
    else rmdir(pattern.c_str());
  }
  pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  if (!slot) return;
  std::error_code e;
  for (const fs::directory_entry& entry : fs::directory_iterator(data, e)) {
    // The saves and settings of this game are its own.
    if (entry.path().filename() == "savegames" || entry.path().filename() == "config.xml") continue;
    fs::create_symlink(fs::absolute(entry.path()), path_ / entry.path().filename(), e);
  }
  fs::create_directory(path_ / "savegames", e);
}

PlayFolder::~PlayFolder() {
  if (path_.empty()) return;
  for (Live& l : live) {
    if (!l.used.load() || path_ != l.path) continue;
    removeTree(AT_FDCWD, l.path, 8);
    l.used.store(false);
  }
}

std::wstring PlayFolder::programPath(const char* program) const {
  return standin::fromUtf8((path_ / program).string());
}
