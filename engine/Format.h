// printf-style formatting with the Windows meaning of the codes, the one formatter of the game:
// in a wide format %s is a wide string and %S a narrow one; in a narrow format the reverse. %hs is
// always narrow and %ls / %ws always wide. Understood: flags "-+ 0#", width and precision (also *),
// the length prefixes h, hh, l, ll, I64, z, and %d %i %u %o %x %X %c %C %s %S %f %F %e %E %g %G %p %%.
// Narrow strings in a wide format, and the reverse, convert with the current code page.
// The result is cut to fit `size` and always ends with a NUL; the length written is returned.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

size_t formatWideV(wchar_t* out, size_t size, const wchar_t* format, va_list args);
size_t formatNarrowV(char* out, size_t size, const char* format, va_list args);
size_t formatWide(wchar_t* out, size_t size, const wchar_t* format, ...);
size_t formatNarrow(char* out, size_t size, const char* format, ...);

// The arguments a wide format reads (wide formats are the only kind that comes from files), a
// letter each in order: 'd' an int (also a '*' width or precision, and a character), 'l' a 64-bit
// integer, 'f' a double, 's' a wide string, 'S' a narrow one, 'p' a pointer. A format that comes from a file is used only when it reads exactly what the
// code passes: formatTakes(text, "s") for one wide string.
std::string formatArguments(const wchar_t* format);
bool formatTakes(const wchar_t* format, const char* arguments);
