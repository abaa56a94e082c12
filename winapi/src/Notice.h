// What the stand-in says of the program's own state, apart from State.h so that the X display's
// file, whose Xlib names clash with the Windows ones, says it too.
#pragma once

namespace standin::detail {

// One line "<program>: <text>" on stderr, and to the notice hook (standin::setNoticeHook).
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace standin::detail
