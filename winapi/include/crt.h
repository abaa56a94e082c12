// The parts of the Windows C runtime whose behaviour the game depends on and glibc does not share:
// the 15-bit random generator, wide-path file opening and case-blind comparison; and reading a
// file whole within a size limit, as every reader of the game's files does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace crt {

constexpr int randMax = 32767;

// state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF.
int rand();
void srand(unsigned int seed);

}  // namespace crt

// Compares without regard to the case of the ASCII letters, as the C locale does.
int _wcsicmp(const wchar_t* a, const wchar_t* b);

// Opens a file by a Windows path (backslashes, any case); "t" in the mode is accepted and ignored,
// "x" after "w" makes the open fail when the file exists. Only a regular file opens (for writing
// alone, a character device such as /dev/null too), and the open never blocks: a folder, a FIFO or
// another device counts as missing. A file opened to write or append is never reached through a
// symbolic link at its name and never has other names (hard links).
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);

namespace crt {

// Reads what is left of an open file, refusing it (false) when it holds more than `limit` bytes
// or a read fails. A file whose size already exceeds the limit is refused before anything is read.
bool readAll(FILE* file, size_t limit, std::vector<uint8_t>* bytes);
// Opens a file with _wfopen and reads it whole as readAll does; false when it does not open.
bool readWholeFile(const wchar_t* path, size_t limit, std::vector<uint8_t>* bytes);

}  // namespace crt
