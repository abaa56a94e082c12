#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "crt.h"
#include "engine/Format.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "standin.h"
#include "windows.h"

namespace {

bool firstWritePending = true;
enum class Held { No, Yes, Dropped };
Held held = Held::No;
std::string heldLines;  // what the log says while it is held

void writeFile(const std::string& text) {
  // In the program folder, wherever the program was started from; without one, nowhere.
  const std::wstring folder = sys && sys->folder[0] ? std::wstring(sys->folder) : GenericSys::programFolder();
  if (folder.empty()) return;
  const std::wstring path = folder + L"tvn-log.txt";
  // Opened and closed for every line, so nothing is lost when the program ends abruptly. The first
  // line starts a new file: whatever is at the name (the last run's log, or a link planted there)
  // is removed, never written through.
  if (firstWritePending) DeleteFileW(path.c_str());
  FILE* f = _wfopen(path.c_str(), firstWritePending ? L"wtx" : L"at");
  if (!f) return;
  firstWritePending = false;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

bool loggingOff() { return sys && sys->ui && sys->ui->getIntVar(L"Logging") == 0; }

void keep(const std::string& line) {
  if (held == Held::Yes) heldLines += line;
  else if (held == Held::No) writeFile(line);
}

const bool noticesLogged = (standin::setNoticeHook(logNotice), true);

}  // namespace

void writeLog(const wchar_t* format, ...) {
  if (loggingOff()) return;
  static wchar_t line[sharedTextSize];
  va_list ap;
  va_start(ap, format);
  formatWideV(line, sharedTextSize, format, ap);
  va_end(ap);
  OutputDebugStringW(line);
  keep(standin::toUtf8(line));
}

void logNotice(const char* line) {
  if (!loggingOff()) keep(line);
}

void holdLog() {
  held = Held::Yes;
  heldLines.clear();
}

void releaseLog() {
  if (held != Held::Yes) return;
  held = Held::No;
  if (!heldLines.empty()) writeFile(heldLines);
  heldLines.clear();
}

void dropLog() {
  held = Held::Dropped;
  heldLines.clear();
}
