#include "support/TestSys.h"

#include "standin.h"

int CountingRenderer::destroyed = 0;

LRESULT TestSys::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // When the hook returns true, the message is answered with 0 and nothing below runs.
  if (onMessage && onMessage(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) activate();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void TestSys::idle() {
  ++idles;
  if (onIdle) onIdle();
}

// Layout: a four-byte tag, a little-endian record count, then for each record 64 UTF-16 units (cut
// off or zero-padded) and a little-endian sum. Two records make 8 + 2 × 132 = 272 bytes.
void writeCheckFile(const TempDir& dir, const std::vector<std::pair<std::wstring, uint32_t>>& records) {
  std::string bytes = "TVCC";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
  };
  put32(static_cast<uint32_t>(records.size()));
  for (const auto& [name, sum] : records) {
    for (size_t i = 0; i < 64; ++i) {
      uint32_t unit = i < name.size() ? static_cast<uint32_t>(name[i]) : 0;
      bytes.push_back(static_cast<char>(unit));
      bytes.push_back(static_cast<char>(unit >> 8));
    }
    put32(sum);
  }
  dir.write("checkfile.bin", bytes);
}

void prepareProgramFolder(const TempDir& dir, const std::wstring& title, const std::wstring& className) {
  standin::setModulePath(dir.folder() + L"game.exe");
  standin::setStringResource(1, title);
  standin::setStringResource(2, className);
  writeCheckFile(dir);
}

int runModal(GenericSys& s) {
  // The earlier value is saved and put back, so nested calls leave the outer loop's state as it
  // was.
  uint32_t saved = s.modalRunning;
  s.modalRunning = 1;
  int result = s.run();
  s.modalRunning = saved;
  return result;
}
