// A GenericSys for tests: a program folder in a temporary directory with a valid checkfile.bin,
// a window procedure that activates and quits like the real ones, and hooks for extra handling.
#pragma once

#include <functional>
#include <string>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "support/TempDir.h"
#include "tools/support/Windowless.h"

class TestSys : public GenericSys {
 public:
  // Called first for every message; return true when handled.
  std::function<bool(UINT, WPARAM, LPARAM)> onMessage;
  std::function<void()> onIdle;
  int idles = 0;

  LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void idle() override;
  int openDisplay() override { return 1; }
  int closeDisplay() override { return 1; }
  uint32_t getPowerStatus() override { return 100; }
};

// A renderer that counts its frames and draws nothing.
class CountingRenderer : public PictureLoader {
 public:
  bool initResult = true;
  int frames = 0;
  int begun = 0;
  static int destroyed;
  ~CountingRenderer() override { ++destroyed; }
  bool init(HWND) override { return initResult; }
  void beginDraw() override { ++begun; }
  void endDraw() override { ++frames; }
};

// Writes checkfile.bin with the given records (name, sum) into `dir`.
void writeCheckFile(const TempDir& dir, const std::vector<std::pair<std::wstring, uint32_t>>& records = {});

// Program folder, string resources 1 (title) and 2 (class) and the check file, ready for
// createMainWindow.
void prepareProgramFolder(const TempDir& dir, const std::wstring& title = L"Tarvenn Test",
                          const std::wstring& className = L"TVNTEST");

// A temporary program folder prepared as above; declare it before the TestSys that uses it.
struct ProgramFolder {
  explicit ProgramFolder(const std::wstring& title = L"Tarvenn Test", const std::wstring& className = L"TVNTEST") {
    prepareProgramFolder(dir, title, className);
  }
  TempDir dir;
};

// Runs a nested main loop the way a modal dialog does.
int runModal(GenericSys& s);
