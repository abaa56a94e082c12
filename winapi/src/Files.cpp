// Files and folders over POSIX. Every path goes through hostPath, so the game's Windows paths
// (backslashes, any letter case) find the files of the program folder, and every file the
// stand-in opens (the game's, the input scripts of tests, the battery's in /sys) is opened through
// openHostFile, so a folder, a FIFO, a device or a planted link never passes for one; the files
// that tests and tools ask for whole replace only a regular file (standin::replaceFile). Only the
// sound library's decoders and SDL's own files are opened by the libraries.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "Handles.h"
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

DWORD errorFromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_WRITE_FAULT;
  }
}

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
  ~FileObject() override {
    if (fd >= 0) close(fd);
  }
};
struct FindObject : KernelObject {
  std::string folder;
  std::vector<std::string> names;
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

// Copies into "<to>.copy" and puts that in the target's place only when it is whole and on the
// disk, so a copy that fails or is cut short (a killed process) leaves the target as it was.
bool copyContents(const std::string& from, const std::string& to, bool failIfExists) {
  if (failIfExists && exists(to)) {
    errno = EEXIST;
    return false;
  }
  int in = openHostFile(from, O_RDONLY);
  if (in < 0) return false;
  // A stale copy, or a link planted at its name, goes first: the copy is always a new file.
  const std::string temp = to + ".copy";
  unlink(temp.c_str());
  int out = openHostFile(temp, O_WRONLY | O_CREAT | O_EXCL);
  if (out < 0) {
    close(in);
    return false;
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || write(out, buf, static_cast<size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  int saved = errno;
  close(in);
  if (ok && fsync(out) != 0 && errno != EINVAL && errno != EROFS) ok = false;
  if (close(out) != 0) ok = false;
  // Without replacing: the link fails when the target appeared meanwhile.
  if (ok) ok = failIfExists ? link(temp.c_str(), to.c_str()) == 0 : rename(temp.c_str(), to.c_str()) == 0;
  if (!ok) saved = errno;
  unlink(temp.c_str());
  errno = saved;
  return ok;
}

// Flushes the folder that names the file, so that a rename in it is on the disk.
bool syncFolderOf(const std::string& path) {
  size_t cut = path.rfind('/');
  std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  close(fd);
  return ok;
}

}  // namespace

namespace standin::detail {

int openHostFile(const std::string& host, int flags, unsigned mode) {
  const int access = flags & O_ACCMODE;
  const bool writes = access != O_RDONLY;
  int fd = open(host.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC | (writes ? O_NOFOLLOW : 0), mode);
  if (fd < 0) return -1;
  struct stat st;
  int refused = 0;
  if (fstat(fd, &st) != 0)
    refused = errno;
  else if (S_ISREG(st.st_mode))
    refused = writes && st.st_nlink > 1 ? EACCES : 0;
  else
    refused = S_ISDIR(st.st_mode) ? EISDIR : access == O_WRONLY && S_ISCHR(st.st_mode) ? 0 : EACCES;
  if (!refused && (flags & O_TRUNC) && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) refused = errno;
  // The flag was for the open alone: a file system may honour it on the reads of a regular file
  // too, and a read that would wait then fails. (Of the flags that can change, append is kept.)
  if (!refused && fcntl(fd, F_SETFL, flags & O_APPEND) != 0) refused = errno;
  if (refused) {
    close(fd);
    errno = refused;
    return -1;
  }
  return fd;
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
  std::string temporary = host + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0644) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  int saved = errno;
  if (close(fd) != 0 && ok) ok = false, saved = errno;
  if (ok && !replaceable()) ok = false, saved = errno;
  if (ok && rename(temporary.c_str(), host.c_str()) != 0) ok = false, saved = errno;
  if (!ok) unlink(temporary.c_str());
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
  std::string p = toUtf8(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.empty() || exists(p)) return p;

  std::string resolved = p[0] == '/' ? "/" : "";
  size_t pos = 0;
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

}  // namespace standin

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD, HANDLE) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  int flags = 0;
  bool r = access & GENERIC_READ, w = access & GENERIC_WRITE;
  flags |= (r && w) ? O_RDWR : w ? O_WRONLY : O_RDONLY;
  switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    case OPEN_EXISTING: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  int fd = openHostFile(hostPath(path), flags);
  if (fd < 0) {
    setErrno();
    return INVALID_HANDLE_VALUE;
  }
  auto* f = new FileObject;
  f->fd = fd;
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
      setErrno();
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
      setErrno();
      if (written) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  if (fault) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  FileObject* f = lookup<FileObject>(file);
  if (!f) return FALSE;
  if (plannedFault(FileOp::Flush)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  if (fsync(f->fd) != 0 && errno != EINVAL && errno != EROFS) {
    setErrno();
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
    if (!ok) setErrno();
    f->fd = -1;
    if (plannedFault(FileOp::Close)) {
      SetLastError(ERROR_WRITE_FAULT);
      ok = false;
    }
  }
  delete obj;
  return ok ? TRUE : FALSE;
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::wstring p = pattern;
  size_t cut = p.find_last_of(L"\\/");
  std::wstring folderPart = cut == std::wstring::npos ? L"" : p.substr(0, cut + 1);
  std::wstring namePart = cut == std::wstring::npos ? p : p.substr(cut + 1);
  std::string folder = folderPart.empty() ? "" : hostPath(folderPart);
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');

  auto* find = new FindObject;
  find->folder = folder;
  if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (wildcardMatch(namePart.c_str(), fromUtf8(e->d_name).c_str())) find->names.emplace_back(e->d_name);
    closedir(dir);
  }
  // A fixed order on every machine: by name without regard to case, as NTFS lists folders.
  std::sort(find->names.begin(), find->names.end(),
            [](const std::string& a, const std::string& b) { return folded(a) < folded(b); });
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
  while (find->next < find->names.size())
    if (fillFindData(find->folder, find->names[find->next++], data)) return TRUE;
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
  if (!hostAttributes(hostPath(path), &attributes, &st)) {
    setErrno();
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributes;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path || mkdir(hostPath(path).c_str(), 0755) != 0) {
    setErrno();
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  if (!path || rmdir(hostPath(path).c_str()) != 0) {
    setErrno();
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  if (!path) return FALSE;
  std::string host = hostPath(path);
  struct stat st;
  if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(host.c_str()) != 0) {
    setErrno();
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (!from || !to) return FALSE;
  if (plannedFault(FileOp::Rename)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  std::string src = hostPath(from), dst = hostPath(to);
  if (!exists(src)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && exists(dst)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  bool moved = rename(src.c_str(), dst.c_str()) == 0 ||
               (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && copyContents(src, dst, false) &&
                unlink(src.c_str()) == 0);
  if (moved && (flags & MOVEFILE_WRITE_THROUGH) && !syncFolderOf(dst)) moved = false;
  if (!moved) setErrno();
  return moved ? TRUE : FALSE;
}

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  if (!from || !to) return FALSE;
  if (!copyContents(hostPath(from), hostPath(to), failIfExists)) {
    setErrno();
    return FALSE;
  }
  return TRUE;
}
