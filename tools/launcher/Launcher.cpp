#include "tools/launcher/Launcher.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "crt.h"
#include "standin.h"

std::wstring launcherTarget(const std::wstring& modulePath, bool smartphone) {
  size_t cut = modulePath.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return L"";
  return modulePath.substr(0, cut + 1) + (smartphone ? L"tvn-wm5sp.exe" : L"tvn-ppc.exe");
}

namespace {

// The launcher's own path, whole however long it is: a path cut to a buffer would name another
// folder. Empty when the system does not give it.
std::wstring ownPath() {
  for (DWORD size = MAX_PATH;; size *= 2) {
    std::wstring path(size, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), size);
    if (n == 0) return L"";
    if (n < size) return path.substr(0, n);
    if (size >= (1u << 20)) return L"";  // far beyond any path the system takes
  }
}

// Nothing was started: one line says why.
int fail(const std::string& why) {
  std::fprintf(stderr, "tvn-start: %s\n", why.c_str());
  return 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  const std::wstring path = ownPath();
  if (path.empty()) return fail("its own path cannot be had: no game started");

  // The reply stays empty when the query fails; that is not a smartphone.
  WCHAR reply[1024];
  std::memset(reply, 0, sizeof reply);
  SystemParametersInfoW(SPI_GETPLATFORMTYPE, 1024, reply, 0);
  bool smartphone = _wcsicmp(reply, L"Smartphone") == 0;

  std::wstring program = launcherTarget(path, smartphone);
  if (program.empty()) return fail("its path " + standin::toUtf8(path) + " names no folder: no game started");
  SHELLEXECUTEINFO info;
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"Open";
  info.lpFile = program.c_str();
  info.nShow = SW_SHOW;
  if (!ShellExecuteEx(&info)) {
    const DWORD error = GetLastError();
    // Named as the system names the Linux program: without ".exe", a byte that is no UTF-8 that
    // byte again, not U+FFFD.
    return fail("cannot start " + standin::hostPath(program.substr(0, program.size() - 4)) + ": " +
                (error == ERROR_FILE_NOT_FOUND    ? "not found"
                 : error == ERROR_ACCESS_DENIED ? "permission denied"
                                                : "the system refused it"));
  }
  // The game is not waited for: its handle is closed at once.
  if (info.hProcess) CloseHandle(info.hProcess);
  return 0;
}
