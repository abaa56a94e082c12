// The parts of the Windows C runtime whose behaviour the game depends on and glibc does not share:
// the 15-bit random generator, wide-path file opening and case-blind comparison.
#pragma once

#include <cstdio>
#include <cwchar>

namespace crt {

constexpr int randMax = 32767;

// state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF.
int rand();
void srand(unsigned int seed);

}  // namespace crt

// Compares without regard to the case of the ASCII letters, as the C locale does.
int _wcsicmp(const wchar_t* a, const wchar_t* b);

// Opens a file by a Windows path (backslashes, any case); "t" in the mode is accepted and ignored.
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
