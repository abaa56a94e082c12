// The runtime library's random generator (15-bit, as the game's odds assume) and _wfopen.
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

}  // namespace crt

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
  if (!path || !mode) return nullptr;
  std::string m;
  for (const wchar_t* p = mode; *p; ++p)
    if (*p != L't') m.push_back(static_cast<char>(*p));  // Linux has no text mode
  return std::fopen(standin::hostPath(path).c_str(), m.c_str());
}

int _wcsicmp(const wchar_t* a, const wchar_t* b) {
  auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c + 32 : c; };
  for (;; ++a, ++b) {
    wchar_t x = fold(*a), y = fold(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}
