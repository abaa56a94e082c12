// The diagnostic log: one printf-style line (Windows format codes, see Format.h) to the debugger
// output and to tvn-log.txt in the program folder, which the first line of a run truncates. Off while the UI manager
// exists and its `Logging` setting is 0; before it exists every line is logged.
#pragma once

void writeLog(const wchar_t* format, ...);
