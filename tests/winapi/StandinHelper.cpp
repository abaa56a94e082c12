// A program the stand-in's tests start as a process of its own; its main begins as every program's.
//   open FOLDER PROGRAM: writes FOLDER/inherited (the signal lines of its status as it was
//                        started) and FOLDER/entered (as the entry left them), then starts PROGRAM
//                        as the game starts a program (ShellExecuteEx) and waits for it (exit 0).
//   starve [name]:       with `name`, a window that holds its instance name first; then every
//                        allocation fails, as when the system refuses all memory. With
//                        TVN_STARVE_BEFORE_MAIN set, the first refused allocation is a global
//                        object's, made before main runs.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "standin.h"
#include "windows.h"

namespace {

bool starving = false;

// A global object that allocates, as the game's tables do before main.
struct GlobalTable {
  std::string entries;
  GlobalTable() {
    starving = std::getenv("TVN_STARVE_BEFORE_MAIN") != nullptr;
    entries.assign(100, 'x');
  }
} globalTable;

// The lines of /proc/self/status that tell the signals.
void writeSignals(const std::string& path) {
  std::ifstream status("/proc/self/status");
  std::ofstream out(path);
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0) out << line << "\n";
}

}  // namespace

// Every allocation of the program comes here, as the standard's own would, but for the refusal.
void* operator new(std::size_t size) {
  for (;;) {
    if (void* p = starving ? nullptr : std::malloc(size ? size : 1)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "open" && argc == 4) writeSignals(std::string(argv[2]) + "/inherited");
  standin::enterProgram(argc, argv);
  standin::selectBackend(standin::Backend::Headless);
  if (mode == "open" && argc == 4) {
    writeSignals(std::string(argv[2]) + "/entered");
    const std::wstring file = standin::fromUtf8(argv[3]);
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = file.c_str();
    if (!ShellExecuteEx(&info)) return 2;
    while (wait(nullptr) > 0) {
    }
    return 0;
  }
  if (mode == "starve") {
    if (argc > 2) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.lpszClassName = L"StarvedClass";
      RegisterClassW(&wc);
      if (!CreateWindowExW(0, L"StarvedClass", L"starved", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) return 3;
    }
    starving = true;
    std::string grown(100, 'x');  // the refused allocation
    return static_cast<int>(grown.size() % 7);
  }
  return 10;
}
