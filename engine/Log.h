// The diagnostic log: one printf-style line (Windows format codes, see Format.h) to the debugger
// output and to tvn-log.txt in the program folder, which the first line of a run truncates. Off
// while the UI manager exists and its `Logging` setting is 0; before it exists every line is logged.
#pragma once

#include <string>

#include "windows.h"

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

// A path of the game (Windows separators) as the player's system writes it, for the log and the
// boxes: '/' between its folders and, for a file of the program folder, where it is (in the
// player's own folder, for a copy kept there). A relative name keeps its letters as given.
std::wstring shownPath(const std::wstring& path);
// The system's words for an error code (FormatMessageW): "Permission denied".
std::wstring errorText(DWORD error);
// A file the start needs could not be loaded (`failure`: what failed and why, standin::fileError):
// a box of the system's, "Cannot load <failure>", and the same line in the log unless the reader
// has `logged` it already.
void tellCannotLoad(const std::wstring& failure, bool logged = false);

// The lines the stand-in says on stderr of the program's own state (standin::setNoticeHook): the
// reason a start ends among them. They join the log as its own lines do (not said on stderr again).
void logNotice(const char* line);
// The settings say whether a notice is logged: those said while they are read (where the files
// are kept, said as config.xml is found in the player's own folder) wait until they are.
// GenericUI::loadConfig holds them, and releases them once read.
void holdNotices();
void releaseNotices();
