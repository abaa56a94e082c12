// A program the engine tests start as a process of its own.
//   first FOLDER TITLE:  opens the game window in the background and waits to be activated from
//                        outside (exit 0), or gives up after 20 s (exit 2).
//   second FOLDER TITLE: must find the first and end without a window of its own (exit 3), else 4.
//   race FOLDER TITLE GO STOP: writes FOLDER/ready-<pid>, waits for the file GO, then starts as
//                        the game does; a first start
//                        writes FOLDER/first-<pid> and runs until the file STOP exists (exit 0),
//                        a second start ends (exit 3).
//   log FOLDER WHERE:    started in the folder WHERE, writes two log lines as the first lines of a
//                        run of a program in FOLDER (exit 0).
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Log.h"
#include "standin.h"
#include "support/Process.h"
#include "support/TestSys.h"

int main(int argc, char** argv) {
  standin::enterProgram(argc, argv);
  if (argc < 3) return 10;
  standin::selectBackend(standin::Backend::Headless);
  std::string mode = argv[1];
  if (mode == "log") {
    if (argc < 4 || chdir(argv[3]) != 0) return 11;
    standin::setModulePath(standin::fromUtf8(std::string(argv[2]) + "/game.exe"));
    writeLog(L"Load texture: %s\n", L"a%b\\c");
    writeLog(L"second %d\n", 2);
    return 0;
  }
  if (argc < 4) return 10;
  standin::setModulePath(standin::fromUtf8(std::string(argv[2]) + "/game.exe"));
  standin::setStringResource(1, standin::fromUtf8(argv[3]));
  standin::setStringResource(2, L"TVNSECOND");
  TestSys s;
  s.loadWindowStrings(1, 2);
  if (mode == "race") {
    if (argc < 6) return 10;
    const timespec pause{0, 100000};
    const std::string ready = std::string(argv[2]) + "/ready-" + std::to_string(getpid());
    if (FILE* f = std::fopen(ready.c_str(), "w")) std::fclose(f);
    while (access(argv[4], F_OK) != 0) nanosleep(&pause, nullptr);
    if (!s.createMainWindow(SW_SHOW, nullptr)) return 3;
    const std::string mark = std::string(argv[2]) + "/first-" + std::to_string(getpid());
    if (FILE* f = std::fopen(mark.c_str(), "w")) std::fclose(f);
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (access(argv[5], F_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      nanosleep(&pause, nullptr);
    }
    return 0;
  }
  bool created = s.createMainWindow(SW_SHOW, nullptr);
  if (mode == "second") return created ? 4 : 3;
  if (!created) return 5;
  s.releaseScreen();
  bool activated = false;
  // Until the test's second start comes, however long the machine takes.
  auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  s.onMessage = [&](UINT m, WPARAM w, LPARAM) {
    if (m == WM_ACTIVATE && LOWORD(w) != WA_INACTIVE) {
      activated = true;
      PostQuitMessage(0);
    }
    return false;
  };
  s.onIdle = [&] {
    timespec pause{0, 2000000};
    nanosleep(&pause, nullptr);  // the headless clock does not sleep; real time must pass here
    if (std::chrono::steady_clock::now() > deadline) PostQuitMessage(0);
  };
  s.run();
  return activated && s.inBackground == 0 ? 0 : 2;
}
