#include "tools/launcher/Launcher.h"

#include <cstring>
#include <cwchar>

#include "crt.h"

std::wstring launcherTarget(const std::wstring& modulePath, bool smartphone) {
  size_t cut = modulePath.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return L"";
  std::wstring target = modulePath.substr(0, cut + 1) + (smartphone ? L"tvn-wm5sp.exe" : L"tvn-ppc.exe");
  if (target.size() >= MAX_PATH) return L"";
  return target;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  WCHAR path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 0;  // no path, or a cut one: nothing to start from

  // The reply stays empty when the query fails; that is not a smartphone.
  WCHAR reply[1024];
  std::memset(reply, 0, sizeof reply);
  SystemParametersInfoW(SPI_GETPLATFORMTYPE, 1024, reply, 0);
  bool smartphone = _wcsicmp(reply, L"Smartphone") == 0;

  std::wstring program = launcherTarget(path, smartphone);
  if (program.empty()) return 0;
  SHELLEXECUTEINFO info;
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"Open";
  info.lpFile = program.c_str();
  info.nShow = SW_SHOW;
  // Whether it started is not reported. The game is not waited for: its handle is closed at once.
  if (ShellExecuteEx(&info) && info.hProcess) CloseHandle(info.hProcess);
  return 0;
}
