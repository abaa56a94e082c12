/*
 * Formats printf-style into fixed buffers, one template serving both wchar_t and char. formatAny
 * walks the format, and parseSpec reads each conversion into a Spec. The value is then fetched
 * from the va_list by its length modifier and turned into text by formatInteger, formatFloat,
 * formatString or formatChar. emit applies the width and writes into Output, which cuts at the
 * buffer size and always terminates. argumentsOf runs the same parseSpec over a wide format to
 * list the argument kinds it reads, so that formatTakes can compare a format against the arguments
 * a caller supplies.
 */
#include "engine/Format.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "engine/Text.h"
#include "windows.h"

namespace {

template <class Ch>
class Output {
 public:
  // size counts the terminator; a size of 0 writes nothing, not even the terminator.
  Output(Ch* out, size_t size) : out_(out), size_(size) {}
  void put(Ch c) {
    if (room()) out_[len_++] = c;
  }
  void fill(Ch c, int n) {
    for (int i = 0; i < n && room(); ++i) put(c);
  }
  // One unit is always kept for the terminator, so a size of 5 holds 4 characters.
  bool room() const { return size_ && len_ + 1 < size_; }
  size_t size() const { return size_; }
  size_t finish() {
    if (size_) out_[len_] = 0;
    // This is the count actually written, not the length the whole text would have: "hello" into a
    // size of 4 gives "hel" and returns 3.
    return len_;
  }

 private:
  Ch* out_;
  size_t size_;
  size_t len_ = 0;
};

// Widths and precisions saturate here while they are read: far above any buffer the game formats
// into, and each conversion is bounded by the output's size besides, so neither the parse nor the
// padding costs more than the text it writes.
constexpr int kFieldLimit = 1 << 24;

struct Spec {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = 0;
  int precision = -1;
  enum { None, Short, Char, Long, LongLong, Size } length = None;
  bool narrow = false, wide = false;  // h / l or w on strings and characters
  bool widthArgument = false, precisionArgument = false;  // '*': taken from the arguments
};

// Writes `body` (already converted to Ch) with the width rules.
template <class Ch>
void emit(Output<Ch>& out, const Spec& s, const std::basic_string<Ch>& prefix, const std::basic_string<Ch>& body,
          bool numericZeroPad) {
  int len = static_cast<int>(prefix.size() + body.size());
  // Padding covers what prefix and body leave of the width: width 6 with "-42" gives 3.
  int pad = s.width > len ? s.width - len : 0;
  // Space padding goes before the sign or prefix, and zero padding after it: "%6d" gives "   -42"
  // and "%06d" gives "-00042".
  if (!s.left && !numericZeroPad) out.fill(Ch(' '), pad);
  for (Ch c : prefix) out.put(c);
  if (!s.left && numericZeroPad) out.fill(Ch('0'), pad);
  for (Ch c : body) out.put(c);
  if (s.left) out.fill(Ch(' '), pad);
}

template <class Ch>
std::basic_string<Ch> widen(const char* s) {
  std::basic_string<Ch> r;
  // Each byte becomes the unit of the same value. It is used for snprintf output and for fixed
  // prefixes.
  for (; *s; ++s) r.push_back(static_cast<Ch>(static_cast<unsigned char>(*s)));
  return r;
}

template <class Ch>
void formatInteger(Output<Ch>& out, const Spec& s, Ch conv, uint64_t magnitude, bool negative) {
  unsigned base = (conv == 'x' || conv == 'X') ? 16 : conv == 'o' ? 8 : 10;
  const char* digits = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::basic_string<Ch> body;
  // A magnitude of 0 leaves the body empty, so the zero comes only from minDigits; "%.0d" of 0
  // prints nothing, as in C.
  while (magnitude) {
    body.insert(body.begin(), static_cast<Ch>(digits[magnitude % base]));
    magnitude /= base;
  }
  int minDigits = s.precision < 0 ? 1 : s.precision;
  // "%.5d" of 42 gives "00042".
  if (static_cast<int>(body.size()) < minDigits) body.insert(0, static_cast<size_t>(minDigits) - body.size(), Ch('0'));
  std::basic_string<Ch> prefix;
  // Only d and i take a sign; u, x and o ignore the plus and space flags.
  if (conv == 'd' || conv == 'i') {
    if (negative) prefix.push_back(Ch('-'));
    else if (s.plus) prefix.push_back(Ch('+'));
    else if (s.space) prefix.push_back(Ch(' '));
  } else if (s.alt && !body.empty() && body != std::basic_string<Ch>(1, Ch('0'))) {
    if (base == 16) prefix = widen<Ch>(conv == 'X' ? "0X" : "0x");
    else if (base == 8 && body[0] != Ch('0')) prefix.push_back(Ch('0'));
  }
  // Any precision turns zero padding off, as the C rule has it.
  emit(out, s, prefix, body, s.zero && !s.left && s.precision < 0);
}

template <class Ch>
void formatFloat(Output<Ch>& out, const Spec& s, char conv, double value) {
  // The number without its width, which emit() applies, so that no width costs more than the output.
  char spec[32];
  char* p = spec;
  *p++ = '%';
  if (s.plus) *p++ = '+';
  if (s.space) *p++ = ' ';
  if (s.alt) *p++ = '#';
  char buf[512];
  if (s.precision >= 0) {
    std::snprintf(p, sizeof spec - static_cast<size_t>(p - spec), ".*%c", conv);
    // "%.3f" of 2.5 gives "2.500"; the precision is capped at the buffer's size.
    std::snprintf(buf, sizeof buf, spec, std::min(s.precision, static_cast<int>(sizeof buf)), value);
  } else {
    std::snprintf(p, sizeof spec - static_cast<size_t>(p - spec), "%c", conv);
    std::snprintf(buf, sizeof buf, spec, value);
  }
  // The sign is split off as the prefix so that zero padding goes after it: "%08.2f" of -1.5 gives
  // "-0001.50".
  const bool signed_ = buf[0] == '-' || buf[0] == '+' || buf[0] == ' ';
  // Infinities and NaNs are padded with spaces even under the 0 flag.
  emit(out, s, widen<Ch>(std::string(buf, signed_ ? 1 : 0).c_str()), widen<Ch>(buf + (signed_ ? 1 : 0)),
       s.zero && !s.left && std::isfinite(value));
}

// A string argument: `narrowArg` tells which kind the caller passed.
template <class Ch>
void formatString(Output<Ch>& out, const Spec& s, const void* arg, bool narrowArg) {
  std::basic_string<Ch> body;
  if (!arg) {
    // "(null)" is still subject to the precision cut below.
    body = widen<Ch>("(null)");
  } else if constexpr (sizeof(Ch) == sizeof(wchar_t)) {
    body = narrowArg ? narrowToWide(static_cast<const char*>(arg)) : std::wstring(static_cast<const wchar_t*>(arg));
  } else {
    body = narrowArg ? std::string(static_cast<const char*>(arg)) : wideToNarrow(static_cast<const wchar_t*>(arg));
  }
  // The precision counts units of the converted text.
  if (s.precision >= 0 && static_cast<int>(body.size()) > s.precision) body.resize(static_cast<size_t>(s.precision));
  emit(out, s, std::basic_string<Ch>(), body, false);
}

template <class Ch>
void formatChar(Output<Ch>& out, const Spec& s, int value, bool narrowArg) {
  std::basic_string<Ch> body;
  if constexpr (sizeof(Ch) == sizeof(wchar_t)) {
    if (narrowArg) {
      // A narrow character is converted as a one-character string.
      char c[2] = {static_cast<char>(value), 0};
      body = narrowToWide(c);
    } else {
      body.push_back(static_cast<Ch>(value));
    }
  } else {
    if (narrowArg) {
      body.push_back(static_cast<Ch>(value));
    } else {
      wchar_t c[2] = {static_cast<wchar_t>(value), 0};
      body = wideToNarrow(c);
    }
  }
  emit(out, s, std::basic_string<Ch>(), body, false);
}

// Reads one conversion's flags, width, precision and length after its '%'; a '*' width or
// precision is marked, for the caller to take from the arguments. Returns what follows the length.
template <class Ch>
const Ch* parseSpec(const Ch* f, Spec& s) {
  // Flags may come in any order and may repeat.
  for (;; ++f) {
    if (*f == Ch('-')) s.left = true;
    else if (*f == Ch('+')) s.plus = true;
    else if (*f == Ch(' ')) s.space = true;
    else if (*f == Ch('0')) s.zero = true;
    else if (*f == Ch('#')) s.alt = true;
    else break;
  }
  // A width or precision: '*' (taken from the arguments) or digits.
  const auto number = [&f](int& value, bool& fromArgument) {
    if (*f == Ch('*')) {
      fromArgument = true;
      ++f;
      return;
    }
    // Each step saturates, so a value can reach at most 2^24 * 10 + 9 before the cut and the int
    // never overflows; "99999999999" stays at 16777216.
    for (; *f >= Ch('0') && *f <= Ch('9'); ++f) value = std::min(kFieldLimit, value * 10 + static_cast<int>(*f - Ch('0')));
  };
  number(s.width, s.widthArgument);
  if (*f == Ch('.')) {
    ++f;
    // A "." with no digits means a precision of 0, as in "%.f".
    s.precision = 0;
    number(s.precision, s.precisionArgument);
  }
  if (*f == Ch('h')) {
    ++f;
    s.narrow = true;
    s.length = Spec::Short;
    if (*f == Ch('h')) ++f, s.length = Spec::Char;
  } else if (*f == Ch('l')) {
    ++f;
    s.wide = true;
    s.length = Spec::Long;
    if (*f == Ch('l')) ++f, s.length = Spec::LongLong;
  } else if (*f == Ch('w')) {
    ++f;
    s.wide = true;
  } else if (*f == Ch('I') && f[1] == Ch('6') && f[2] == Ch('4')) {
    f += 3;
    s.length = Spec::LongLong;
  } else if (*f == Ch('I') && f[1] == Ch('3') && f[2] == Ch('2')) {
    f += 3;
  } else if (*f == Ch('z') || *f == Ch('I')) {
    ++f;
    s.length = Spec::Size;
  }
  return f;
}

// The kind of argument a conversion of a wide format reads (see formatArguments), or 0 for none.
char argumentKind(const Spec& s, wchar_t conv) {
  // h and hh still read an int, because such arguments are promoted.
  const bool wider = s.length == Spec::Long || s.length == Spec::LongLong || s.length == Spec::Size;
  switch (conv) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o': return wider ? 'l' : 'd';
    case 'c':
    // Characters are passed promoted to int.
    case 'C': return 'd';
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A': return 'f';
    case 's':
    case 'S': {
      const bool narrowArg = s.narrow ? true : s.wide ? false : conv == 'S';
      return narrowArg ? 'S' : 's';
    }
    case 'p':
    // %n is listed as taking a pointer although nothing is written through it.
    case 'n': return 'p';
    // %% and unknown codes take no argument.
    default: return 0;
  }
}

std::string argumentsOf(const wchar_t* f) {
  std::string kinds;
  while (f && *f) {
    if (*f++ != L'%') continue;
    Spec s;
    f = parseSpec(f, s);
    // Star values come before the converted value: L"%*d %ls" lists "dds".
    if (s.widthArgument) kinds += 'd';
    if (s.precisionArgument) kinds += 'd';
    // A format ending inside a conversion reads nothing more.
    if (!*f) break;
    if (char kind = argumentKind(s, *f++)) kinds += kind;
  }
  return kinds;
}

template <class Ch>
size_t formatAny(Ch* dst, size_t size, const Ch* f, va_list args) {
  constexpr bool wideFormat = sizeof(Ch) == sizeof(wchar_t);
  Output<Ch> out(dst, size);
  if (!f) return out.finish();
  va_list ap;
  // The loop consumes a copy, so `args` is left as the caller passed it.
  va_copy(ap, args);
  while (*f) {
    if (*f != Ch('%')) {
      out.put(*f++);
      continue;
    }
    const Ch* start = f++;
    Spec s;
    f = parseSpec(f, s);
    if (s.widthArgument) {
      const int width = va_arg(ap, int);
      // A negative star width means left-justify with its magnitude. INT_MIN cannot be negated as
      // an int, so it maps to the limit instead.
      if (width < 0) s.left = true;
      s.width = width == INT_MIN ? kFieldLimit : std::min(kFieldLimit, std::abs(width));
    }
    // A negative star precision stays negative and so counts as no precision.
    if (s.precisionArgument) s.precision = std::min(kFieldLimit, va_arg(ap, int));
    // Digits or characters past the output's size are cut anyway (padding stops where the output
    // is full).
    s.precision = std::min(s.precision, static_cast<int>(std::min<size_t>(out.size(), kFieldLimit)));
    Ch conv = *f;
    // A format ending after a '%' and its flags writes nothing for that fragment.
    if (!conv) break;
    ++f;
    switch (conv) {
      case 'd':
      case 'i': {
        int64_t v;
        switch (s.length) {
          case Spec::LongLong: v = va_arg(ap, long long); break;
          case Spec::Long: v = va_arg(ap, long); break;
          case Spec::Size: v = va_arg(ap, ptrdiff_t); break;
          // The value is narrowed after promotion: "%hd" of 70000 gives 4464.
          case Spec::Short: v = static_cast<short>(va_arg(ap, int)); break;
          case Spec::Char: v = static_cast<signed char>(va_arg(ap, int)); break;
          default: v = va_arg(ap, int); break;
        }
        // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude is 2^63.
        uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        formatInteger(out, s, conv, m, v < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        uint64_t v;
        switch (s.length) {
          case Spec::LongLong: v = va_arg(ap, unsigned long long); break;
          case Spec::Long: v = va_arg(ap, unsigned long); break;
          case Spec::Size: v = va_arg(ap, size_t); break;
          case Spec::Short: v = static_cast<unsigned short>(va_arg(ap, unsigned)); break;
          case Spec::Char: v = static_cast<unsigned char>(va_arg(ap, unsigned)); break;
          default: v = va_arg(ap, unsigned); break;
        }
        formatInteger(out, s, conv, v, false);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': formatFloat(out, s, static_cast<char>(conv), va_arg(ap, double)); break;
      case 'c':
      case 'C': {
        // In a wide format %c reads a wide character and %C a narrow one; a narrow format reverses
        // this. h and l or w override both.
        bool narrowArg = s.narrow ? true : s.wide ? false : ((conv == 'c') != wideFormat);
        formatChar(out, s, va_arg(ap, int), narrowArg);
        break;
      }
      case 's':
      case 'S': {
        bool narrowArg = s.narrow ? true : s.wide ? false : ((conv == 's') != wideFormat);
        formatString(out, s, va_arg(ap, const void*), narrowArg);
        break;
      }
      case 'p': {
        char buf[32];
        // The pointer's text form is whatever the C library's %p produces.
        std::snprintf(buf, sizeof buf, "%p", va_arg(ap, void*));
        emit(out, s, std::basic_string<Ch>(), widen<Ch>(buf), false);
        break;
      }
      case 'n': (void)va_arg(ap, void*); break;  // never written through: outside formats must not poke memory
      case '%': out.put(Ch('%')); break;
      default:
        // Unknown code: shown as written.
        for (const Ch* c = start; c < f; ++c) out.put(*c);
        break;
    }
  }
  va_end(ap);
  // The count excludes the terminator and is never more than size - 1.
  return out.finish();
}

}  // namespace

size_t formatWideV(wchar_t* out, size_t size, const wchar_t* format, va_list args) {
  return formatAny<wchar_t>(out, size, format, args);
}

size_t formatNarrowV(char* out, size_t size, const char* format, va_list args) {
  return formatAny<char>(out, size, format, args);
}

std::string formatArguments(const wchar_t* format) { return argumentsOf(format); }

// This is an exact match of kinds in order: L"%s: %d" takes "sd".
bool formatTakes(const wchar_t* format, const char* arguments) { return argumentsOf(format) == arguments; }

size_t formatWide(wchar_t* out, size_t size, const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  size_t n = formatWideV(out, size, format, ap);
  va_end(ap);
  return n;
}

size_t formatNarrow(char* out, size_t size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  size_t n = formatNarrowV(out, size, format, ap);
  va_end(ap);
  return n;
}
