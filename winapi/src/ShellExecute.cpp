// ShellExecuteEx over posix_spawn: the program itself is started, never a shell.
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cwchar>
#include <string>

#include "Handles.h"
#include "State.h"
#include "crt.h"

extern char** environ;

using namespace standin;
using namespace standin::detail;

namespace {

// The child is reaped by the stand-in when it ends (reapWhenEnded), whether or not its handle is
// still open: the handle only names it.
struct ProcessObject : KernelObject {
  pid_t pid = -1;
  ~ProcessObject() override { reapEndedChildren(); }
};

bool empty(LPCWSTR text) { return !text || !*text; }

bool isProgram(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The Linux program for a Windows program path: as given, or without its ".exe".
std::string programPath(const std::wstring& file) {
  std::string path = hostPath(file);
  if (isProgram(path)) return path;
  if (file.size() > 4 && _wcsicmp(file.c_str() + file.size() - 4, L".exe") == 0) {
    std::string bare = hostPath(file.substr(0, file.size() - 4));
    if (isProgram(bare)) return bare;
  }
  return path;
}

// A page of the web: its address goes to the desktop's opener, never through a shell.
bool isWebAddress(const std::wstring& file) {
  for (const wchar_t* scheme : {L"http://", L"https://"}) {
    const size_t n = std::wcslen(scheme);
    if (file.size() > n && _wcsicmp(file.substr(0, n).c_str(), scheme) == 0) return true;
  }
  return false;
}

BOOL fail(LPSHELLEXECUTEINFO info, int shellError, DWORD error) {
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(shellError));
  SetLastError(error);
  return FALSE;
}

}  // namespace

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info) {
  if (!info || info->cbSize != sizeof(SHELLEXECUTEINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->hProcess = nullptr;
  if (empty(info->lpFile) || !empty(info->lpParameters) || !empty(info->lpDirectory))
    return fail(info, SE_ERR_NOASSOC, ERROR_INVALID_PARAMETER);
  if (!empty(info->lpVerb) && _wcsicmp(info->lpVerb, L"open") != 0)
    return fail(info, SE_ERR_NOASSOC, ERROR_INVALID_PARAMETER);

  std::string path, page;
  if (isWebAddress(info->lpFile)) {
    page = toUtf8(info->lpFile);
    if (backend() == Backend::Headless) {
      recordCall("open page " + page);
      info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
      return TRUE;
    }
    // Never from the current folder, which is the program folder on the desktop.
    path = findHelper("xdg-open");
    if (path.empty()) {
      say("no xdg-open in the absolute folders of PATH: %s is not opened", page.c_str());
      return fail(info, SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    }
  } else {
    path = programPath(info->lpFile);
    if (!isProgram(path)) return fail(info, SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    if (access(path.c_str(), X_OK) != 0) return fail(info, SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED);
  }

  char* argv[] = {path.data(), page.empty() ? nullptr : page.data(), nullptr};
  // The opener is a helper, and what it looks up in turn keeps to the same folders; a program
  // started by its path gets this program's environment as it is.
  ChildEnvironment helper;
  if (!page.empty()) makeChildEnvironment(helper);
  pid_t pid = -1;
  posix_spawnattr_t attributes;
  initSpawnAttributes(&attributes);
  int error = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, page.empty() ? environ : helper.envp.data());
  posix_spawnattr_destroy(&attributes);
  if (error != 0)
    return fail(info, error == ENOENT ? SE_ERR_FNF : SE_ERR_ACCESSDENIED,
                error == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
  reapWhenEnded(pid);

  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));  // above 32: success
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
    auto* process = new ProcessObject;
    process->pid = pid;
    info->hProcess = track(process);
  }
  return TRUE;
}
