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

// Writes lines to the log file. The first line of a run starts a new file, renamed over whatever
// was at the name (the last run's log, or a link planted there), which is never written through;
// the others are appended, the file opened and closed for every line, so nothing is lost when the
// program ends abruptly. Where the program folder cannot be written, the stand-in puts the file in
// the user's folder and says so: that line, said while a line is written, follows it.
void put(const std::wstring& path, const std::string& text) {
  if (firstWritePending) {
    standin::TemporaryFile file;
    DWORD written = 0;
    if (file.create(path) &&
        WriteFile(file.handle(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size() && file.commit())
      firstWritePending = false;
    return;
  }
  FILE* f = _wfopen(path.c_str(), L"at");
  if (!f) return;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

void writeFile(const std::string& text) {
  static bool writing = false;
  static std::string following;
  if (writing) {
    following += text;
    return;
  }
  // In the program folder, wherever the program was started from; without one, nowhere.
  const std::wstring folder = sys && sys->folder[0] ? std::wstring(sys->folder) : GenericSys::programFolder();
  if (folder.empty()) return;
  const std::wstring path = folder + L"tvn-log.txt";
  // The caller may be about to tell a failure by its last error: the log's own writes keep it.
  const DWORD error = GetLastError();
  writing = true;
  put(path, text);
  while (!following.empty()) {
    const std::string lines = std::move(following);
    following.clear();
    put(path, lines);
  }
  writing = false;
  SetLastError(error);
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

std::wstring shownPath(const std::wstring& path) {
  if (!path.empty() && (path[0] == L'/' || path[0] == L'\\')) return standin::fromUtf8(standin::hostPath(path));
  std::wstring name = path;
  for (wchar_t& c : name)
    if (c == L'\\') c = L'/';
  return name;
}

std::wstring errorText(DWORD error) {
  wchar_t text[256];
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                 256, nullptr);
  return n ? std::wstring(text, n) : L"error " + std::to_wstring(error);
}

void tellCannotLoad(const std::wstring& failure, bool logged) {
  if (!logged) writeLog(L"Cannot load %s\n", failure.c_str());
  MessageBoxW(sys ? sys->window : nullptr, (L"Cannot load " + failure).c_str(), L"Error", MB_ICONERROR);
}

namespace {
bool noticesHeld = false;
std::string heldNotices;
}  // namespace

void logNotice(const char* line) {
  if (noticesHeld) heldNotices += line;
  else if (!loggingOff()) keep(line);
}

void holdNotices() { noticesHeld = true; }

void releaseNotices() {
  noticesHeld = false;
  const std::string lines = std::move(heldNotices);
  heldNotices.clear();
  if (!lines.empty() && !loggingOff()) keep(lines);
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
