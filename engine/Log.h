// The diagnostic log: one printf-style line (Windows format codes, see Format.h) to the debugger
// output and to tvn-log.txt in the program folder, which the first line of a run truncates. Off
// while the UI manager exists and its `Logging` setting is 0; before it exists every line is logged.
#pragma once

void writeLog(const wchar_t* format, ...);

// A start that may still turn out to be a second one (the desktop logs its video modes before its
// window, by which it finds a running copy) holds its lines in memory, so that it leaves the
// running copy's log alone. GenericSys::createMainWindow releases the log once its window holds the
// name: the held lines are then the run's first, and every line after goes to the file at once. A
// second start drops the log: it writes no line at all. Any other start that ends before its window
// (no display, no window, no OpenGL) releases the log as it ends: the lines that say why are written.
void holdLog();
void releaseLog();
void dropLog();

// The lines the stand-in says on stderr of the program's own state (standin::setNoticeHook): the
// reason a start ends among them. They join the log as its own lines do (not said on stderr again).
void logNotice(const char* line);
