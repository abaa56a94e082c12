// A program the engine tests start as a process of its own.
//   first FOLDER TITLE:  opens the game window in the background and waits to be activated from
//                        outside (exit 0), or gives up after 20 s (exit 2).
//   second FOLDER TITLE: must find the first and end without a window of its own (exit 3), else 4.
//   log FOLDER:          writes two log lines in FOLDER, as the first lines of a run (exit 0).
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "engine/Log.h"
#include "standin.h"
#include "support/Process.h"
#include "support/TestSys.h"

int main(int argc, char** argv) {
  if (argc < 3) return 10;
  standin::selectBackend(standin::Backend::Headless);
  std::string mode = argv[1];
  if (mode == "log") {
    if (chdir(argv[2]) != 0) return 11;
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
