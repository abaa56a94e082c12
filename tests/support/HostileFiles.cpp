/*
 * Makes the hostile and unreadable entries that the reader tests plant, the awkward folder paths
 * they run in, and the scope guards around them. plantHostile and plantUnreadable replace whatever
 * is at a path, and forEachHostileFile plants each case in turn and runs the reader under a
 * HangGuard. PlayerRights and ReadOnlyFolders undo their changes in their destructors. HangGuard's
 * watcher thread ends the process if its scope outlives the limit.
 */
#include "support/HostileFiles.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace fs = std::filesystem;

void plantHostile(const std::string& path, Hostile kind) {
  fs::create_directories(fs::path(path).parent_path());
  // The old entry, whether a file or a whole tree, is removed so that each kind starts from
  // nothing at the path.
  fs::remove_all(path);
  bool made = true;
  switch (kind) {
    case Hostile::Folder: made = fs::create_directory(path); break;
    case Hostile::Fifo: made = mkfifo(path.c_str(), 0644) == 0; break;
    // create_symlink throws when it fails, so made stays true on this branch.
    case Hostile::EndlessDevice: fs::create_symlink("/dev/zero", path); break;
    case Hostile::Huge:
      if (FILE* f = std::fopen(path.c_str(), "wb")) {
        // Extending the empty file to 1 GiB with ftruncate writes no data, so the file is sparse.
        made = ftruncate(fileno(f), off_t{1} << 30) == 0;
        std::fclose(f);
      } else {
        made = false;
      }
      break;
  }
  if (!made) throw std::runtime_error("cannot plant a hostile file at " + path);
}

bool plantUnreadable(const std::string& path, Unreadable kind) {
  // Candidates are tried in order; one is taken only when it is a regular file that an open for
  // reading refuses.
  static const char* const writeOnly[] = {"/sys/bus/cpu/uevent", "/sys/bus/workqueue/uevent", "/sys/bus/pci/rescan"};
  const char* target = nullptr;
  if (kind == Unreadable::ReadFails) {
    target = "/proc/self/mem";
  } else {
    for (const char* candidate : writeOnly) {
      struct stat st;
      if (stat(candidate, &st) != 0 || !S_ISREG(st.st_mode)) continue;
      const int fd = open(candidate, O_RDONLY | O_NONBLOCK);
      // A candidate that opens is readable on this machine, so it is skipped.
      if (fd >= 0) {
        close(fd);
        continue;
      }
      target = candidate;
      break;
    }
  }
  // Without a target the function returns false and leaves whatever is at path untouched.
  if (!target) return false;
  fs::remove_all(path);
  fs::create_symlink(target, path);
  return true;
}

std::vector<PlayerFolder> playerFolders(const std::string& base, size_t length) {
  std::string deep = base;
  // Appends names of up to 200 bytes while at least two bytes remain, one for the slash and one
  // for a name: a base of 10 and a length of 215 gives a name of 200 (rest 205), then one of 3
  // (rest 4), 215 bytes in all.
  while (deep.size() + 2 <= length) {
    const size_t rest = length - deep.size();
    size_t n = std::min<size_t>(200, rest - 1);
    if (rest - n - 1 == 1) --n;  // never leave one byte, which no folder name fills
    deep += "/" + std::string(n, 'd');
  }
  return {{"Cyrillic letters and an emoji", base + "/\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B \xF0\x9F\x8E\xB2"},  // "Игры 🎲"
          {"a byte that is no UTF-8", base + "/Spi\xE9le"},  // "Spiele" with the Latin-1 e acute
          {"a path of that many bytes", deep}};
}

struct PlayerRights::Saved {
  // Two data words hold capability bits 0 to 31 and 32 to 63, as version 3 of the capability
  // interface lays them out.
  __user_cap_data_struct capabilities[2];
  int secureBits;
};

PlayerRights::PlayerRights() {
  // Only root is changed; for any other user saved_ stays empty and the destructor does nothing.
  if (geteuid() != 0) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  auto saved = std::make_unique<Saved>();
  // If the capabilities cannot be read, nothing is changed and no error is raised.
  if (syscall(SYS_capget, &header, saved->capabilities) != 0) return;
  saved->secureBits = prctl(PR_GET_SECUREBITS);
  // The programs started meanwhile get no capabilities for being root, as a player has none.
  if (saved->secureBits < 0 || prctl(PR_SET_SECUREBITS, saved->secureBits | SECBIT_NOROOT) != 0)
    throw std::runtime_error("the secure bits cannot be set");
  __user_cap_data_struct lowered[2] = {saved->capabilities[0], saved->capabilities[1]};
  // Only the effective set loses these three; the permitted set keeps them, which lets the
  // destructor raise them again.
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) lowered[cap / 32].effective &= ~(1u << (cap % 32));
  if (syscall(SYS_capset, &header, lowered) != 0) throw std::runtime_error("the capabilities cannot be lowered");
  // saved_ is set last, and the destructor restores only when it is set.
  saved_ = std::move(saved);
}

PlayerRights::~PlayerRights() {
  if (!saved_) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // The capabilities are restored first and the secure bits second, the reverse of the
  // constructor's order.
  syscall(SYS_capset, &header, saved_->capabilities);
  prctl(PR_SET_SECUREBITS, saved_->secureBits);
}

ReadOnlyFolders::ReadOnlyFolders(std::vector<std::string> paths) : paths_(std::move(paths)) {
  for (const std::string& p : paths_)
    if (chmod(p.c_str(), 0555) != 0) throw std::runtime_error("cannot make " + p + " read-only");
}

ReadOnlyFolders::~ReadOnlyFolders() {
  // Failures are ignored here, and 0755 is set whatever mode the folders had before.
  for (const std::string& p : paths_) chmod(p.c_str(), 0755);
}

void forEachHostileFile(const std::string& path, const std::function<void(const HostileCase&)>& read) {
  for (const HostileCase& c : hostileFiles) {
    SCOPED_TRACE(c.name);
    plantHostile(path, c.kind);
    // The guard is made after planting, so only the read is timed, and it ends with each pass of
    // the loop.
    HangGuard guard(std::string("reading ") + c.name + " at " + path);
    EXPECT_NO_THROW(read(c));
  }
}

struct HangGuard::Shared {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
};

HangGuard::HangGuard(std::string what, std::chrono::seconds limit) : shared_(std::make_unique<Shared>()) {
  watcher_ = std::thread([shared = shared_.get(), what = std::move(what), limit] {
    std::unique_lock<std::mutex> lock(shared->mutex);
    // The predicate form returns true once done is set within the limit, rechecking after any
    // spurious wake-up; the watcher then returns quietly.
    if (shared->ended.wait_for(lock, limit, [&] { return shared->done; })) return;
    std::fprintf(stderr, "%s did not return within %lld s\n", what.c_str(), static_cast<long long>(limit.count()));
    std::fflush(stderr);
    // _Exit ends the process at once without destructors or exit handlers, since the thread stuck
    // in the read can be neither joined nor stopped.
    std::_Exit(1);
  });
}

HangGuard::~HangGuard() {
  {
    // done is set under the lock so that the watcher cannot miss it between its check and its
    // wait; the notify follows, and join waits for the watcher to return.
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->done = true;
  }
  shared_->ended.notify_one();
  watcher_.join();
}
