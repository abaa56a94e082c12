// SystemParametersInfoW: the platform type query of Windows CE, answered from the environment.
#include <cstdlib>
#include <cstring>
#include <string>

#include "State.h"

BOOL SystemParametersInfoW(UINT action, UINT param, PVOID value, UINT) {
  if (action != SPI_GETPLATFORMTYPE || !value) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const char* setting = std::getenv("TVN_PLATFORM_TYPE");
  // Unset or empty, the variable fails as not found.
  if (!setting || !*setting) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::wstring type = standin::fromUtf8(setting);
  // param counts bytes; the text needs one unit beyond its length for the closing zero, so 10
  // units hold at most 9 characters, and too small a buffer gets nothing written.
  size_t units = param / sizeof(WCHAR);
  if (type.size() + 1 > units) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  WCHAR* out = static_cast<WCHAR*>(value);
  type.copy(out, type.size());
  out[type.size()] = 0;
  return TRUE;
}
