// The runtime library's random generator (15-bit, as the game's odds assume), _wfopen and
// whole-file reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "State.h"
#include "crt.h"

namespace {
uint32_t randState = 1;
}

namespace crt {

int rand() {
  randState = randState * 214013u + 2531011u;
  return static_cast<int>((randState >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { randState = seed; }

bool readAll(FILE* file, size_t limit, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (!file) return false;
  struct stat st;
  const long at = std::ftell(file);
  // A position past the end leaves nothing to read, and nothing to reserve.
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && at >= 0 && st.st_size >= at) {
    if (static_cast<uint64_t>(st.st_size) > static_cast<uint64_t>(at) + limit) return errno = EFBIG, false;
    bytes->reserve(static_cast<size_t>(st.st_size - at));
  }
  // The size taken above is only a hint: the file may grow while it is read.
  std::vector<uint8_t> chunk(65536);  // on the heap: a small stack holds no buffer of this size
  while (size_t n = std::fread(chunk.data(), 1, chunk.size(), file)) {
    if (bytes->size() + n > limit) return errno = EFBIG, false;
    bytes->insert(bytes->end(), chunk.data(), chunk.data() + n);
  }
  return !std::ferror(file);
}

bool readWholeFile(const wchar_t* path, size_t limit, std::vector<uint8_t>* bytes) {
  bytes->clear();
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  bool ok = readAll(f, limit, bytes);
  if (!ok) {
    const int e = std::ferror(f) ? errno : EFBIG;
    const std::string host = standin::hostPath(path);
    if (std::ferror(f)) standin::detail::noteUnreadable(host, e);
    standin::detail::noteFailure(host, e);
  }
  std::fclose(f);
  return ok;
}

}  // namespace crt

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
  if (!path || !mode) return nullptr;
  int flags;
  switch (mode[0]) {
    case L'r': flags = O_RDONLY; break;
    case L'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case L'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  std::string m(1, static_cast<char>(mode[0]));
  for (const wchar_t* p = mode + 1; *p; ++p) {
    if (*p == L'+') {
      flags = (flags & ~O_ACCMODE) | O_RDWR;
      m.push_back('+');
    } else if (*p == L'x' && mode[0] == L'w') {
      flags |= O_EXCL;
    } else if (*p != L'b' && *p != L't') {  // Linux has no text mode
      errno = EINVAL;
      return nullptr;
    }
  }
  std::string host;
  int fd = standin::detail::openGameFile(path, flags, &host);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, m.c_str());
  if (!f) close(fd);
  return f;
}

int _wcsicmp(const wchar_t* a, const wchar_t* b) {
  auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c + 32 : c; };
  for (;; ++a, ++b) {
    wchar_t x = fold(*a), y = fold(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}
