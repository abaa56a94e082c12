// Files and folders over POSIX. Every path goes through hostPath, so the game's Windows paths
// (backslashes, any letter case) find the files of the program folder, and every file the
// stand-in opens (the game's, the input scripts of tests, the battery's in /sys) is opened through
// openHostFile, so a folder, a FIFO, a device or a planted link never passes for one; the files
// that tests and tools ask for whole replace only a regular file (standin::replaceFile). Every
// file written whole goes through a temporary of its writer's own (HostTemporary). Only the
// sound library's decoders and SDL's own files are opened by the libraries.
//
// Files of the program folder that its user may not write are kept in a folder of the user's own
// (the user folder, $XDG_DATA_HOME/tarvenn/<the program folder's path>), as the system the stand-in
// stands for does it: a copy there is read before the program folder's, a write goes there when the
// program folder's file or its folder cannot be written, and every rule of the program folder's
// files holds there too, since it is the same code on another path.
//
// A failure sets the last error from errno, with a code of its own for each reason, and keeps the
// text of what failed and why for standin::fileError.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "Handles.h"
#include "Notice.h"
#include "State.h"

using namespace standin;
using namespace standin::detail;

namespace {

// Case folding for the letters of the game's languages: ASCII, Latin-1 and Cyrillic.
wchar_t foldCase(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

std::wstring folded(const std::string& utf8) {
  std::wstring w = fromUtf8(utf8);
  for (wchar_t& c : w) c = foldCase(c);
  return w;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The reasons of failures, each with an error code of its own. A code comes back to its errno, so
// FormatMessageW says the system's reason; an errno without a code of Windows gets one of the
// application's (bit 29 set) that carries it.
struct Reason {
  int e;
  DWORD code;
  const char* text;  // null: the system's text of the errno
};
constexpr DWORD errnoCodeMark = 0x20000000u;
const Reason reasons[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND, nullptr},
    {ENOTDIR, ERROR_PATH_NOT_FOUND, nullptr},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES, nullptr},
    {EACCES, ERROR_ACCESS_DENIED, nullptr},
    {EBADF, ERROR_INVALID_HANDLE, "Bad file handle"},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY, nullptr},
    {EROFS, ERROR_WRITE_PROTECT, nullptr},
    {EINVAL, ERROR_INVALID_PARAMETER, nullptr},
    {ENOSPC, ERROR_DISK_FULL, nullptr},
    {EEXIST, ERROR_ALREADY_EXISTS, nullptr},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE, nullptr},
    {kNotRegular, ERROR_BAD_FILE_TYPE, "Not a regular file"},
    {EFBIG, ERROR_FILE_TOO_LARGE, nullptr},
    {kIsLink, ERROR_STOPPED_ON_SYMLINK, "A symbolic link is at its name"},
    {EIO, ERROR_IO_DEVICE, nullptr},
    {kOtherNames, ERROR_TOO_MANY_LINKS, "It has other names (hard links)"},
    {EDQUOT, ERROR_DISK_QUOTA_EXCEEDED, nullptr},
};
// Codes the stand-in sets without an errno.
const struct {
  DWORD code;
  const char* text;
} codeTexts[] = {
    {ERROR_SUCCESS, "Success"},
    {ERROR_NO_MORE_FILES, "No more files"},
    {ERROR_WRITE_FAULT, "The disk could not be written"},
    {ERROR_HANDLE_DISK_FULL, "No space left on device"},
    {ERROR_FILE_EXISTS, "File exists"},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer is too small"},
    {ERROR_ARITHMETIC_OVERFLOW, "A value is beyond what its field of the file holds"},
    {ERROR_FILE_CORRUPT, "The file is damaged"},
};

DWORD errorFromErrno(int e) {
  for (const Reason& r : reasons)
    if (r.e == e) return r.code;
  return errnoCodeMark | static_cast<DWORD>(e);
}

std::string errnoText(int e) {
  for (const Reason& r : reasons)
    if (r.e == e && r.text) return r.text;
  char buffer[256];
  return strerror_r(e, buffer, sizeof buffer);
}

std::string codeText(DWORD code) {
  if (code & errnoCodeMark) return errnoText(static_cast<int>(code & ~errnoCodeMark));
  for (const Reason& r : reasons)
    if (r.code == code) return errnoText(r.e);
  for (const auto& c : codeTexts)
    if (c.code == code) return c.text;
  return "Error " + std::to_string(code);
}

// The last error from errno and what failed: `host`, for the reason, and `key`, the path of the
// program folder it was for (the same but for a file of the user folder).
void recordFailure(const std::string& key, const std::string& text, int e) {
  const DWORD code = errorFromErrno(e);
  SetLastError(code);
  state().failures[key] = State::FileFailure{code, text};
}

void fail(const std::string& host, int e) { recordFailure(host, host + ": " + errnoText(e), e); }

void setErrno() { SetLastError(errorFromErrno(errno)); }

// Counts the call; true when it is the one a test planned to fail.
bool plannedFault(FileOp op) {
  State::FileFaults& f = state().fileFaults;
  int i = static_cast<int>(op);
  if (++f.calls[i] != f.failAt[i]) return false;
  f.failAt[i] = 0;
  return true;
}

struct FileObject : KernelObject {
  int fd = -1;
  std::string host;  // the file opened, for the note of a read that failed
  std::string key;   // the file of the program folder it stands for, for its failures
  ~FileObject() override {
    if (fd >= 0) close(fd);
  }
};
// A failure of an open file: its path, for the file of the program folder it stands for.
void fail(const FileObject& f, int e) { recordFailure(f.key.empty() ? f.host : f.key, f.host + ": " + errnoText(e), e); }

struct FindObject : KernelObject {
  std::vector<std::pair<std::string, std::string>> entries;  // folder (with its '/') and name
  size_t next = 0;
};

// Windows wildcard match (* and ?), without regard to case. A final ".*" also matches a name
// without an extension, so "*.*" lists every entry as it does on Windows.
bool wildcardMatch(const wchar_t* pattern, const wchar_t* name) {
  if (*pattern == 0) return *name == 0;
  if (*name == 0 && pattern[0] == L'.' && pattern[1] == L'*' && pattern[2] == 0) return true;
  if (*pattern == L'*') {
    for (const wchar_t* n = name;; ++n) {
      if (wildcardMatch(pattern + 1, n)) return true;
      if (*n == 0) return false;
    }
  }
  if (*name == 0) return false;
  if (*pattern != L'?' && foldCase(*pattern) != foldCase(*name)) return false;
  return wildcardMatch(pattern + 1, name + 1);
}

// The attributes Windows reports for an entry; what is neither a file nor a folder (a FIFO, a
// device, a socket) is marked as a device. A symbolic link carries the reparse-point mark
// besides the attributes of what it points to (a dangling one only the mark), so callers that must
// not follow links can tell; `st` receives what the link points to.
bool hostAttributes(const std::string& host, DWORD* attributes, struct stat* st) {
  struct stat own;
  if (lstat(host.c_str(), &own) != 0) return false;
  bool link = S_ISLNK(own.st_mode);
  if (link && stat(host.c_str(), st) != 0) {
    std::memset(st, 0, sizeof *st);
    *attributes = FILE_ATTRIBUTE_REPARSE_POINT;
    return true;
  }
  if (!link) *st = own;
  *attributes = S_ISDIR(st->st_mode)   ? FILE_ATTRIBUTE_DIRECTORY
                : S_ISREG(st->st_mode) ? FILE_ATTRIBUTE_ARCHIVE
                                       : FILE_ATTRIBUTE_DEVICE;
  if (!(st->st_mode & S_IWUSR)) *attributes |= FILE_ATTRIBUTE_READONLY;
  if (link) *attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return true;
}

// FILETIME: 100 ns units since 1601.
FILETIME writeTimeOf(const struct stat& st) {
  uint64_t ft = (static_cast<uint64_t>(st.st_mtime) + 11644473600ull) * 10000000ull +
                static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100u;
  return FILETIME{static_cast<DWORD>(ft), static_cast<DWORD>(ft >> 32)};
}

bool fillFindData(const std::string& folder, const std::string& name, LPWIN32_FIND_DATAW data) {
  struct stat st;
  DWORD attributes = 0;
  if (!hostAttributes(folder + name, &attributes, &st)) return false;
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = attributes;
  uint64_t size = static_cast<uint64_t>(st.st_size);
  data->nFileSizeLow = static_cast<DWORD>(size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->ftLastWriteTime = writeTimeOf(st);
  data->ftCreationTime = data->ftLastAccessTime = data->ftLastWriteTime;
  std::wstring w = fromUtf8(name);
  size_t n = std::min(w.size(), static_cast<size_t>(MAX_PATH - 1));
  w.copy(data->cFileName, n);
  data->cFileName[n] = 0;
  return true;
}

// Copies through a temporary of this writer's own, put in the target's place only when it is
// whole and on the disk, so a copy that fails or is cut short (a killed process) leaves the target
// as it was. The copy keeps the source's last write time, as the system's copy does. On failure
// `targetFailed` tells whether the target failed (its folder, its temporary, a write, its place)
// rather than the source.
bool copyContents(const std::string& from, const std::string& to, bool failIfExists, bool realFolder,
                  bool* targetFailed) {
  *targetFailed = true;
  if (failIfExists && exists(to)) {
    errno = EEXIST;
    return false;
  }
  int in = openHostFile(from, O_RDONLY);
  if (in < 0) {
    *targetFailed = false;
    return false;
  }
  HostTemporary temporary;
  int out = temporary.create(to, realFolder) ? temporary.openForWriting() : -1;
  if (out < 0) {
    const int saved = errno;
    close(in);
    errno = saved;
    return false;
  }
  std::vector<char> buf(65536);  // on the heap: a small stack holds no buffer of this size
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      noteUnreadable(from, errno);
      *targetFailed = false;
    }
    if (n < 0 || write(out, buf.data(), static_cast<size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  int saved = errno;
  struct stat source;
  if (ok && fstat(in, &source) == 0) {
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (futimens(out, times) != 0) ok = false, saved = errno;
  }
  close(in);
  if (ok && fsync(out) != 0 && errno != EINVAL && errno != EROFS) ok = false, saved = errno;
  if (close(out) != 0 && ok) ok = false, saved = errno;
  if (ok && !temporary.commit(failIfExists)) ok = false, saved = errno;
  errno = saved;
  return ok;
}

// Flushes the folder `fd` after `path` was renamed into it, so that the rename is on the disk. The
// file is in place already and its bytes are on the disk, so a flush that fails (a failing disk)
// makes no failure of the rename: the game would tell the player the old file is there when the
// new one is. It is said in one line.
void flushFolder(int fd, const std::string& path) {
  const bool failed = plannedFault(FileOp::FolderFlush) ? (errno = EIO, true) : fsync(fd) != 0;
  if (failed && errno != EINVAL && errno != EROFS)
    say("%s is written, but its folder could not be flushed to the disk: %s", path.c_str(), std::strerror(errno));
}

void flushFolderOf(const std::string& path) {
  size_t cut = path.rfind('/');
  std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  flushFolder(fd, path);
  close(fd);
}

}  // namespace

namespace standin::detail {

int openHostFile(const std::string& host, int flags, unsigned mode) {
  const int access = flags & O_ACCMODE;
  const bool writes = access != O_RDONLY;
  int fd = open(host.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC | (writes ? O_NOFOLLOW : 0), mode);
  if (fd < 0) {
    int e = errno;
    if (!writes && e != ENOENT && e != ENOTDIR && e != ENAMETOOLONG && e != ELOOP) noteUnreadable(host, e);
    // Not following it is what refused the link.
    if (writes && e == ELOOP) e = kIsLink;
    noteFailure(host, e);
    errno = e;
    return -1;
  }
  struct stat st;
  int refused = 0;
  if (fstat(fd, &st) != 0)
    refused = errno;
  else if (S_ISREG(st.st_mode))
    refused = writes && st.st_nlink > 1 ? kOtherNames : 0;
  else
    refused = S_ISDIR(st.st_mode) ? EISDIR : access == O_WRONLY && S_ISCHR(st.st_mode) ? 0 : kNotRegular;
  if (!refused && (flags & O_TRUNC) && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) refused = errno;
  // The flag was for the open alone: a file system may honour it on the reads of a regular file
  // too, and a read that would wait then fails. (Of the flags that can change, append is kept.)
  if (!refused && fcntl(fd, F_SETFL, flags & O_APPEND) != 0) refused = errno;
  if (refused) {
    close(fd);
    noteFailure(host, refused);
    errno = refused;
    return -1;
  }
  return fd;
}

void noteFailure(const std::string& host, int e) { fail(host, e); }

namespace {

// A file's name for the record of unreadable files: absolute, as given otherwise.
std::string fileKey(const std::string& host) {
  if (!host.empty() && host[0] == '/') return host;
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + host : host;
}

bool noted(const std::string& host) { return state().unreadableFiles.count(fileKey(host)) != 0; }

// Why a file could not be read this run, as the refusal to write over it.
void refuseUnread(const std::string& host) {
  const auto found = state().unreadableFiles.find(fileKey(host));
  const std::string why = found == state().unreadableFiles.end() ? "" : " (" + errnoText(found->second) + ")";
  recordFailure(host, host + ": it could not be read" + why + ", so nothing is written over it", EACCES);
  errno = EACCES;
}

constexpr char temporaryMark[] = ".tvn-";
constexpr char temporaryEnd[] = ".tmp";
constexpr size_t tokenLength = 10;
constexpr size_t markLength = sizeof temporaryMark - 1;
constexpr size_t endLength = sizeof temporaryEnd - 1;
constexpr time_t staleAge = 10 * 60;
constexpr char tokenLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string randomToken() {
  unsigned char bytes[tokenLength];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy yet: the process, the clock and a count still make the name this writer's.
    static unsigned counter = 0;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t mix = (static_cast<uint64_t>(getpid()) << 40) ^ static_cast<uint64_t>(now.tv_nsec) ^
                   (static_cast<uint64_t>(now.tv_sec) << 20) ^ ++counter;
    for (unsigned char& b : bytes) {
      mix = mix * 6364136223846793005ull + 1442695040888963407ull;
      b = static_cast<unsigned char>(mix >> 56);
    }
  }
  std::string token;
  for (unsigned char b : bytes) token.push_back(tokenLetters[b % 36]);
  return token;
}

// "<name>.tvn-<token>.tmp", the shape of every temporary the stand-in makes.
bool isTemporaryName(const char* entry) {
  const size_t n = std::strlen(entry);
  const size_t tail = markLength + tokenLength + endLength;
  if (n <= tail) return false;
  const char* mark = entry + n - tail;
  if (std::strncmp(mark, temporaryMark, markLength) != 0 || std::strcmp(entry + n - endLength, temporaryEnd) != 0)
    return false;
  for (size_t i = 0; i < tokenLength; ++i)
    if (!std::strchr(tokenLetters, mark[markLength + i]) || mark[markLength + i] == 0) return false;
  return true;
}

bool wholeFileLock(int fd, short type, int command, struct flock* lock) {
  std::memset(lock, 0, sizeof *lock);
  lock->l_type = type;
  lock->l_whence = SEEK_SET;
  return fcntl(fd, command, lock) == 0;
}

// Removes the temporaries of the folder whose writers are gone: a regular file of the shape that
// nobody holds a lock on and nobody wrote for staleAge before `now` (the folder's own clock). Where
// the file system keeps no locks, the age alone decides.
void removeStaleTemporaries(int folder, const std::string& own, const struct timespec& now) {
  const int listing = dup(folder);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return;
  }
  rewinddir(dir);
  while (dirent* e = readdir(dir)) {
    if (!isTemporaryName(e->d_name) || own == e->d_name) continue;
    const int fd = openat(folder, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st, there;
    struct flock lock;
    const bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                       now.tv_sec - st.st_mtim.tv_sec >= staleAge &&
                       (!wholeFileLock(fd, F_WRLCK, F_OFD_GETLK, &lock) || lock.l_type == F_UNLCK);
    if (stale && fstatat(folder, e->d_name, &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == st.st_dev &&
        there.st_ino == st.st_ino)
      unlinkat(folder, e->d_name, 0);
    close(fd);
  }
  closedir(dir);
}

// The folder part and the name part of a host path; false for a path that names no file.
bool splitPath(const std::string& host, std::string* folder, std::string* name) {
  const size_t cut = host.rfind('/');
  *name = cut == std::string::npos ? host : host.substr(cut + 1);
  *folder = cut == std::string::npos ? "." : host.substr(0, cut);
  // A trailing slash would follow a link where the folder stands.
  while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
  if (folder->empty()) *folder = "/";
  return !name->empty() && *name != "." && *name != "..";
}

// Takes the letter case of names that exist from the folders: each component of `p` after its
// first `fixed` bytes (a folder of its own that is taken as it stands) that does not exist with the
// exact name is matched without regard to case; from the first that matches none, the rest as given.
std::string resolveCase(const std::string& p, size_t fixed) {
  if (p.empty() || exists(p)) return p;
  std::string resolved = fixed ? p.substr(0, fixed) + "/" : p[0] == '/' ? "/" : "";
  size_t pos = fixed ? fixed + 1 : 0;
  while (pos <= p.size()) {
    size_t end = p.find('/', pos);
    if (end == std::string::npos) end = p.size();
    std::string part = p.substr(pos, end - pos);
    bool last = end == p.size();
    pos = end + 1;
    if (part.empty()) continue;
    std::string candidate = resolved + part;
    if (!exists(candidate) && part != "." && part != "..") {
      std::string match;
      if (DIR* dir = opendir(resolved.empty() ? "." : resolved.c_str())) {
        std::wstring want = folded(part);
        while (dirent* e = readdir(dir)) {
          if (folded(e->d_name) == want) {
            match = e->d_name;
            break;
          }
        }
        closedir(dir);
      }
      if (match.empty()) return resolved + p.substr(pos - part.size() - 1);  // the rest as given
      candidate = resolved + match;
    }
    resolved = last ? candidate : candidate + "/";
  }
  return resolved;
}

// A game path as a host path of the program folder (or wherever it leads), before the user folder.
std::string resolvedPath(const std::wstring& path) {
  std::string p = toUtf8(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return resolveCase(p, 0);
}

// ---- The user folder ----

// A failure that the user folder takes the file for.
bool refusedWrite(int e) { return e == EACCES || e == EPERM || e == EROFS; }

// 0 when this process may make files in the folder (by its effective rights, as an open decides),
// else why not.
int folderWritable(const std::string& folder) {
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The program folder, the executable's own, without its final '/'; empty when unknown.
std::string programFolder() {
  std::wstring module(4096, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
  if (n == 0 || n >= module.size()) return std::string();
  module.resize(n);
  std::string p = toUtf8(module);
  std::replace(p.begin(), p.end(), '\\', '/');
  const size_t cut = p.rfind('/');
  return cut == std::string::npos || cut == 0 ? std::string() : p.substr(0, cut);
}

// The part of `host` below the program folder ("savegames/save0.sav"), the folder in `folder`;
// empty for a path that is not below it or leads up out of it.
std::string belowProgramFolder(const std::string& host, std::string* folder) {
  *folder = programFolder();
  if (folder->empty() || host.size() <= folder->size() + 1 || host.compare(0, folder->size(), *folder) != 0 ||
      host[folder->size()] != '/')
    return std::string();
  const std::string below = host.substr(folder->size() + 1);
  for (size_t start = 0; start <= below.size();) {
    size_t end = below.find('/', start);
    if (end == std::string::npos) end = below.size();
    const std::string part = below.substr(start, end - start);
    if (part == "." || part == "..") return std::string();
    start = end + 1;
  }
  return below;
}

// Where the user's data go: $XDG_DATA_HOME, else ~/.local/share; empty without a home.
std::string userDataHome() {
  std::string base;
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* user = getpwuid(geteuid());
      home = user && user->pw_dir && user->pw_dir[0] == '/' ? user->pw_dir : nullptr;
    }
    if (!home) return std::string();
    base = std::string(home) + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

// The user folder of the program folder: tarvenn in the user's data, followed by the program
// folder's own path, so two installs never share one. Empty without a home to put it in.
std::string userFolderOf(const std::string& folder) {
  const std::string base = userDataHome();
  if (base.empty()) return base;
  char real[PATH_MAX];
  const std::string path = realpath(folder.c_str(), real) ? real : folder;
  return base + "/tarvenn" + (path == "/" ? "" : path);
}

bool realFolderAt(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One line for each user folder a run, and one when it cannot be written either; the line noted
// first, so that the log's own write, which may come through here, says nothing again.
void sayOnce(const std::string& user, const char* kind, const std::string& line) {
  if (!state().userFolderNotices.insert(std::string(kind) + user).second) return;
  say("%s", line.c_str());
}

// The user folder is used: why the program folder is not (`why`, 0 to find it out now).
void sayUsed(const std::string& folder, const std::string& user, int why) {
  if (!why && refusedWrite(folderWritable(folder))) why = folderWritable(folder);
  if (why)
    sayOnce(user, "u", folder + " cannot be written (" + errnoText(why) + "): the files the game writes there are kept in " +
                           user + ", and read from there first");
  else
    sayOnce(user, "u", "the files the game wrote for " + folder + " are read from " + user + " first");
}

// The copy of a file of the program folder in the user folder, when there is one.
std::string userCopy(const std::string& resolved, bool announce = true) {
  std::string folder;
  const std::string below = belowProgramFolder(resolved, &folder);
  if (below.empty()) return std::string();
  const std::string user = userFolderOf(folder);
  if (user.empty() || !realFolderAt(user)) return std::string();
  const std::string copy = resolveCase(user + "/" + below, user.size());
  if (!exists(copy)) return std::string();
  if (announce) sayUsed(folder, user, 0);
  return copy;
}

// Where a write of a file of the program folder goes.
struct Place {
  std::string resolved;  // the file as the program folder names it
  std::string path;      // where the write goes
  bool user = false;     // in the user folder
  bool fresh = false;    // there as a file the user folder did not have yet
  int programError = 0;  // why not in the program folder
};

// Makes the folders down to the folder of the file `path` of the user folder: new ones for the user
// alone and, from the user's data on (a home's own folders may be links), each a real folder.
// False with errno and the folder that failed in `at`.
bool makeUserFolders(const std::string& path, std::string* at) {
  const size_t base = userDataHome().size();
  for (size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1)) {
    *at = path.substr(0, end);
    if (mkdir(at->c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (end > base && !realFolderAt(*at)) return errno = ENOTDIR, false;
  }
  return true;
}

void failPlaced(const Place& place, int e) {
  if (!place.user || !place.programError) return fail(place.path, e);
  std::string folder;
  belowProgramFolder(place.resolved, &folder);
  const std::string user = userFolderOf(folder);
  recordFailure(place.resolved, place.resolved + ": " + errnoText(place.programError) + "; " + place.path + ": " + errnoText(e), e);
  sayOnce(user, "n", folder + " cannot be written (" + errnoText(place.programError) + "), nor " + place.path + " (" +
                        errnoText(e) + "): the files the game writes there are not kept");
  errno = e;
}

// Moves the place to the user folder, the program folder having refused the write with `e` (with
// `always`, whatever the failure); false when that is no way out (another failure, a file of no
// program folder) or the user folder fails too, its failure noted then.
bool moveToUserFolder(Place* place, int e, bool always = false) {
  if (place->user || (!always && !refusedWrite(e))) return false;
  std::string folder;
  const std::string below = belowProgramFolder(place->resolved, &folder);
  if (below.empty()) return false;
  place->user = place->fresh = true;
  place->programError = e;
  const std::string user = userFolderOf(folder);
  if (user.empty()) {
    place->path = "~/.local/share/tarvenn";
    failPlaced(*place, ENOENT);
    return false;
  }
  place->path = resolveCase(user + "/" + below, user.size());
  std::string at;
  if (!makeUserFolders(place->path, &at)) {
    const int made = errno;
    const std::string file = place->path;
    place->path = at;
    failPlaced(*place, made);
    place->path = file;
    return false;
  }
  sayUsed(folder, user, e);
  return true;
}

// Where a write of `resolved` goes: its copy in the user folder when there is one (it is read
// first); else the program folder's file, unless its folder cannot be written (or is missing there
// while the user folder has it), when the user folder takes it, its folders made. False with the
// failure noted when neither can take it, or the file could not be read this run.
bool placeWrite(const std::string& resolved, Place* place) {
  *place = Place{};
  place->resolved = place->path = resolved;
  const std::string copy = userCopy(resolved);
  const std::string& read = copy.empty() ? resolved : copy;
  if (noted(read)) {
    refuseUnread(read);
    return false;
  }
  if (!copy.empty()) {
    place->path = copy;
    place->user = true;
    return true;
  }
  std::string folder;
  if (belowProgramFolder(resolved, &folder).empty()) return true;
  const std::string parent = resolved.substr(0, resolved.rfind('/'));
  const int e = folderWritable(parent);
  if (!e) return true;
  // A folder the user folder made: what goes into it goes there too.
  if (e == ENOENT && !userCopy(parent, false).empty()) return moveToUserFolder(place, folderWritable(folder), true);
  if (!refusedWrite(e)) return true;  // the write fails there as it will
  return moveToUserFolder(place, e);
}

}  // namespace

void noteUnreadable(const std::string& host, int e) { state().unreadableFiles.emplace(fileKey(host), e); }

bool HostTemporary::create(const std::string& target, bool realFolder) {
  discard();
  if (!splitPath(target, &folderPath_, &name_)) {
    errno = EINVAL;
    return false;
  }
  if (noted(target)) {
    errno = EACCES;
    return false;
  }
  folder_ = open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (realFolder ? O_NOFOLLOW : 0));
  if (folder_ < 0) {
    if (errno == ELOOP) errno = ENOTDIR;
    return false;
  }
  for (int attempt = 0; attempt < 8 && guard_ < 0; ++attempt) {
    temporary_ = name_ + temporaryMark + randomToken() + temporaryEnd;
    guard_ = openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (guard_ < 0 && errno != EEXIST) break;
  }
  if (guard_ < 0) {
    const int e = errno;
    close(folder_);
    folder_ = -1;
    errno = e;
    return false;
  }
  // Where the file system keeps no locks, the age of the file alone tells a dead writer's.
  struct flock lock;
  wholeFileLock(guard_, F_WRLCK, F_OFD_SETLK, &lock);
  struct stat made;
  if (fstat(guard_, &made) == 0) removeStaleTemporaries(folder_, temporary_, made.st_mtim);
  target_ = target;
  path_ = folderPath_ + "/" + temporary_;
  return true;
}

int HostTemporary::openForWriting() const {
  if (guard_ < 0) {
    errno = EBADF;
    return -1;
  }
  return fcntl(guard_, F_DUPFD_CLOEXEC, 0);
}

bool HostTemporary::commit(bool failIfExists) {
  if (guard_ < 0) {
    errno = EBADF;
    return false;
  }
  int e = 0;
  struct stat held, there;
  if (fstat(folder_, &held) != 0 || lstat(folderPath_.c_str(), &there) != 0 || !S_ISDIR(there.st_mode) ||
      there.st_dev != held.st_dev || there.st_ino != held.st_ino)
    e = ENOTDIR;  // the folder was moved away or replaced meanwhile
  else if (noted(target_))
    e = EACCES;
  else if (failIfExists ? linkat(folder_, temporary_.c_str(), folder_, name_.c_str(), 0) != 0
                        : renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
    e = errno;
  else
    flushFolder(folder_, target_);  // the new file is in place now, whatever the flush says
  if (e || failIfExists) {
    discard();
  } else {
    close(guard_);
    close(folder_);
    guard_ = folder_ = -1;
  }
  errno = e;
  return e == 0;
}

void HostTemporary::discard() {
  if (guard_ >= 0) {
    // Only the file this writer made: the name is its own, and the descriptor tells it apart.
    struct stat own, there;
    if (fstat(guard_, &own) == 0 && fstatat(folder_, temporary_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        own.st_dev == there.st_dev && own.st_ino == there.st_ino)
      unlinkat(folder_, temporary_.c_str(), 0);
    close(guard_);
    guard_ = -1;
  }
  if (folder_ >= 0) close(folder_);
  folder_ = -1;
}

}  // namespace standin::detail

namespace standin {

bool replaceFile(const std::string& host, const std::string& bytes) {
  // Only a regular file or nothing may be replaced; the name is looked at again just before.
  auto replaceable = [&host] {
    struct stat st;
    if (lstat(host.c_str(), &st) == 0) {
      if (S_ISREG(st.st_mode)) return true;
      errno = EEXIST;
      return false;
    }
    return errno == ENOENT;
  };
  if (!replaceable()) return false;
  detail::HostTemporary temporary;
  const int fd = temporary.create(host, false) ? temporary.openForWriting() : -1;
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  int saved = errno;
  if (close(fd) != 0 && ok) ok = false, saved = errno;
  if (ok && !replaceable()) ok = false, saved = errno;
  if (ok && !temporary.commit(false)) ok = false, saved = errno;
  errno = saved;
  return ok;
}

void failFileOperation(FileOp op, int n) {
  State::FileFaults& f = state().fileFaults;
  int i = static_cast<int>(op);
  f.failAt[i] = n > 0 ? f.calls[i] + n : 0;
}

int fileOperations(FileOp op) { return state().fileFaults.calls[static_cast<int>(op)]; }

std::string hostPath(const std::wstring& path) {
  const std::string resolved = resolvedPath(path);
  const std::string copy = userCopy(resolved);
  return copy.empty() ? resolved : copy;
}

std::wstring fileError(const std::wstring& path) {
  const DWORD error = GetLastError();
  const std::string resolved = resolvedPath(path);
  const std::string copy = userCopy(resolved, false);
  const auto& failures = state().failures;
  for (const std::string& key : {resolved, copy}) {
    const auto f = key.empty() ? failures.end() : failures.find(key);
    if (f != failures.end() && f->second.code == error) return fromUtf8(f->second.text);
  }
  return fromUtf8((copy.empty() ? resolved : copy) + ": " + codeText(error));
}

}  // namespace standin

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, void*) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & ~(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS)) ||
      !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::wstring text = fromUtf8(codeText(messageId));
  if (text.size() >= size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

namespace {

// Opens a file of the game to write where placeWrite puts it, and again in the user folder when
// the program folder refuses it. A file made there anew never passes over one of the program
// folder's: an exclusive creation fails when the program folder has the file, and a write that
// keeps what the file holds (an append) starts from a copy of it.
int openPlaced(const std::string& resolved, int flags, std::string* opened) {
  Place place;
  if (!placeWrite(resolved, &place)) return -1;
  for (;;) {
    int e = 0;
    const bool there = place.fresh && exists(resolved);
    bool targetFailed = true;
    if (there && (flags & O_EXCL)) {
      fail(resolved, EEXIST);
      return -1;
    }
    if (there && !(flags & O_TRUNC) && !copyContents(resolved, place.path, true, true, &targetFailed) &&
             errno != EEXIST)
      e = errno;
    if (!targetFailed) return -1;  // the program folder's file could not be read: noted
    if (!e) {
      const int fd = openHostFile(place.path, flags);
      if (fd >= 0) {
        *opened = place.path;
        return fd;
      }
      e = errno;
    }
    if (!moveToUserFolder(&place, e)) {
      if (place.user) failPlaced(place, e);
      errno = e;
      return -1;
    }
  }
}

}  // namespace

namespace standin::detail {

int openGameFile(const std::wstring& path, int flags, std::string* host) {
  if ((flags & O_ACCMODE) == O_RDONLY && !(flags & (O_CREAT | O_TRUNC))) return openHostFile(*host = hostPath(path), flags);
  return openPlaced(resolvedPath(path), flags, host);
}

}  // namespace standin::detail

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD, HANDLE) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  int flags = 0;
  const bool append = (access & FILE_APPEND_DATA) && !(access & GENERIC_WRITE);
  bool r = access & GENERIC_READ, w = (access & GENERIC_WRITE) || append;
  flags |= (r && w) ? O_RDWR : w ? O_WRONLY : O_RDONLY;
  if (append) flags |= O_APPEND;
  switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    case OPEN_EXISTING: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  std::string host;
  const int fd = openGameFile(path, flags, &host);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  auto* f = new FileObject;
  f->fd = fd;
  f->host = host;
  if ((flags & O_ACCMODE) != O_RDONLY) f->key = resolvedPath(path);
  return track(f);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD readCount, LPOVERLAPPED) {
  FileObject* f = lookup<FileObject>(file);
  if (readCount) *readCount = 0;
  if (!f || (!buffer && toRead)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD done = 0;
  while (done < toRead) {
    ssize_t n = read(f->fd, static_cast<char*>(buffer) + done, toRead - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      if (!f->host.empty()) noteUnreadable(f->host, e);
      fail(*f, e);
      if (readCount) *readCount = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (readCount) *readCount = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED) {
  FileObject* f = lookup<FileObject>(file);
  if (written) *written = 0;
  if (!f || (!buffer && toWrite)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const bool fault = plannedFault(FileOp::Write);
  if (fault) toWrite /= 2;
  DWORD done = 0;
  while (done < toWrite) {
    ssize_t n = write(f->fd, static_cast<const char*>(buffer) + done, toWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(*f, errno);
      if (written) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  if (fault) {
    fail(*f, ENOSPC);
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  FileObject* f = lookup<FileObject>(file);
  if (!f) return FALSE;
  if (plannedFault(FileOp::Flush)) {
    fail(*f, EIO);
    return FALSE;
  }
  if (fsync(f->fd) != 0 && errno != EINVAL && errno != EROFS) {
    fail(*f, errno);
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  FileObject* f = lookup<FileObject>(file);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size);
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  FileObject* f = lookup<FileObject>(file);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const FILETIME t = writeTimeOf(st);
  for (LPFILETIME out : {creation, lastAccess, lastWrite})
    if (out) *out = t;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
  FileObject* f = lookup<FileObject>(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  int64_t offset = distanceHigh ? (static_cast<int64_t>(*distanceHigh) << 32) | static_cast<uint32_t>(distance) : distance;
  int whence = method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : SEEK_SET;
  off_t pos = lseek(f->fd, offset, whence);
  if (pos < 0) {
    setErrno();
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
  return static_cast<DWORD>(pos);
}


BOOL CloseHandle(HANDLE object) {
  auto* obj = static_cast<KernelObject*>(object);
  if (!live().erase(obj)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool ok = true;
  if (auto* f = dynamic_cast<FileObject*>(obj)) {
    ok = close(f->fd) == 0;
    if (!ok) fail(*f, errno);
    f->fd = -1;
    if (plannedFault(FileOp::Close)) {
      fail(*f, EIO);
      ok = false;
    }
  }
  delete obj;
  return ok ? TRUE : FALSE;
}

namespace {

// The entries of a host folder that match the pattern, added to `names` by folded name unless one
// of that name is there already.
void listMatches(const std::string& folder, const std::wstring& pattern,
                 std::vector<std::pair<std::string, std::string>>* entries) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  std::set<std::wstring> had;
  for (const auto& [place, name] : *entries) had.insert(folded(name));
  while (dirent* e = readdir(dir))
    if (wildcardMatch(pattern.c_str(), fromUtf8(e->d_name).c_str()) && !had.count(folded(e->d_name)))
      entries->emplace_back(folder, e->d_name);
  closedir(dir);
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::wstring p = pattern;
  size_t cut = p.find_last_of(L"\\/");
  std::wstring folderPart = cut == std::wstring::npos ? L"" : p.substr(0, cut + 1);
  std::wstring namePart = cut == std::wstring::npos ? p : p.substr(cut + 1);
  std::string folder = folderPart.empty() ? "" : resolvedPath(folderPart);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

  auto* find = new FindObject;
  // The user folder's entries first: a file it has is the one read.
  std::string copy = folder.empty() ? "" : userCopy(folder);
  if (!copy.empty()) listMatches(copy + "/", namePart, &find->entries);
  listMatches(folder.empty() ? "" : folder + "/", namePart, &find->entries);
  // A fixed order on every machine: by name without regard to case, as NTFS lists folders.
  std::sort(find->entries.begin(), find->entries.end(),
            [](const auto& a, const auto& b) { return folded(a.second) < folded(b.second); });
  HANDLE h = track(find);
  if (!FindNextFileW(h, data)) {
    live().erase(find);
    delete find;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data) {
  FindObject* find = lookup<FindObject>(search);
  if (!find || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  while (find->next < find->entries.size()) {
    const auto& [folder, name] = find->entries[find->next++];
    if (fillFindData(folder, name, data)) return TRUE;
  }
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

BOOL FindClose(HANDLE search) {
  FindObject* find = lookup<FindObject>(search);
  if (!find) return FALSE;
  return CloseHandle(search);
}

DWORD GetFileAttributesW(LPCWSTR path) {
  struct stat st;
  DWORD attributes = 0;
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::string host = hostPath(path);
  if (!hostAttributes(host, &attributes, &st)) {
    fail(host, errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributes;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string resolved = resolvedPath(path);
  Place place;
  if (exists(hostPath(path))) {
    fail(hostPath(path), EEXIST);
    return FALSE;
  }
  if (!placeWrite(resolved, &place)) return FALSE;
  // The folder itself as a file of the folder it is in: its own part is made by mkdir.
  while (mkdir(place.path.c_str(), place.user ? 0700 : 0755) != 0) {
    const int e = errno;
    if (!moveToUserFolder(&place, e)) {
      if (place.user) failPlaced(place, e);
      else fail(place.path, e);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string host = hostPath(path);
  if (rmdir(host.c_str()) != 0) {
    fail(host, errno);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  if (!path) return FALSE;
  std::string host = hostPath(path);
  struct stat st;
  if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    fail(host, EISDIR);
    return FALSE;
  }
  if (unlink(host.c_str()) != 0) {
    fail(host, errno);
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (!from || !to) return FALSE;
  std::string src = hostPath(from), dst = hostPath(to);
  if (plannedFault(FileOp::Rename)) {
    fail(dst, EIO);
    return FALSE;
  }
  if (!exists(src)) {
    fail(src, ENOENT);
    return FALSE;
  }
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && exists(dst)) {
    fail(dst, EEXIST);
    return FALSE;
  }
  bool targetFailed = true;
  bool moved = rename(src.c_str(), dst.c_str()) == 0 ||
               (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) &&
                copyContents(src, dst, false, false, &targetFailed) && unlink(src.c_str()) == 0);
  if (!moved) fail(targetFailed ? dst : src, errno);
  if (moved && (flags & MOVEFILE_WRITE_THROUGH)) flushFolderOf(dst);
  return moved ? TRUE : FALSE;
}

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  if (!from || !to) return FALSE;
  const std::string source = hostPath(from);
  const std::string resolved = resolvedPath(to);
  Place place;
  if (!placeWrite(resolved, &place)) return FALSE;
  for (;;) {
    bool targetFailed = true;
    if (failIfExists && place.fresh && exists(resolved)) {
      fail(resolved, EEXIST);
      return FALSE;
    }
    if (copyContents(source, place.path, failIfExists, true, &targetFailed)) return TRUE;
    const int e = errno;
    if (!targetFailed) {
      fail(source, e);
      return FALSE;
    }
    if (!moveToUserFolder(&place, e)) {
      if (place.user) failPlaced(place, e);
      else fail(place.path, e);
      return FALSE;
    }
  }
}

namespace standin {

bool couldNotRead(const std::wstring& path) { return path.size() && detail::noted(hostPath(path)); }

TemporaryFile::TemporaryFile() : host_(new detail::HostTemporary) {}

TemporaryFile::~TemporaryFile() { discard(); }

bool TemporaryFile::create(const std::wstring& target) {
  discard();
  Place place;
  if (!placeWrite(resolvedPath(target), &place)) return false;
  while (!host_->create(place.path, true)) {
    const int e = errno;
    if (!moveToUserFolder(&place, e)) {
      if (place.user) failPlaced(place, e);
      else fail(place.path, e);
      return false;
    }
  }
  const int fd = host_->openForWriting();
  if (fd < 0) {
    fail(place.path, errno);
    host_->discard();
    return false;
  }
  auto* f = new FileObject;
  f->fd = fd;
  f->host = place.path;
  f->key = place.resolved;
  file_ = track(f);
  return true;
}

bool TemporaryFile::commit() {
  if (file_ == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  FileObject* f = lookup<FileObject>(file_);
  const std::string key = f ? f->key : std::string();
  const std::string host = host_->target();
  bool ok = CloseHandle(file_) != FALSE;
  file_ = INVALID_HANDLE_VALUE;
  const int e = ok && plannedFault(FileOp::Rename) ? EIO : ok && !host_->commit(false) ? errno : 0;
  if (e) {
    ok = false;
    recordFailure(key.empty() ? host : key, host + ": " + errnoText(e), e);
  }
  host_->discard();
  return ok;
}

void TemporaryFile::discard() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  host_->discard();
}

}  // namespace standin
