// The data fuzzer's program: the reader choice, the work folder and the libFuzzer entry points.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Fuzz.h"
#include "standin.h"

namespace fs = std::filesystem;

namespace fuzz {
namespace {

const Reader* chosen = nullptr;
std::string work, program;

const Reader* findReader(const std::string& name) {
  for (const Reader* group : {engineReaders, gameReaders, screenReaders, toolReaders})
    for (const Reader* r = group; r->name; ++r)
      if (name == r->name) return r;
  return nullptr;
}

void listReaders() {
  std::fprintf(stderr, "data_fuzzer: choose a reader with --reader=NAME:");
  for (const Reader* group : {engineReaders, gameReaders, screenReaders, toolReaders})
    for (const Reader* r = group; r->name; ++r) std::fprintf(stderr, " %s", r->name);
  std::fprintf(stderr, "\n");
}

void removeWork() {
  std::error_code ignored;
  if (!work.empty()) fs::remove_all(work, ignored);
}

// A run that crashed ends without its exit handlers: its folder goes when a later run finds its
// process gone.
void removeFoldersOfEndedRuns(const fs::path& base) {
  std::error_code ignored;
  for (const auto& e : fs::directory_iterator(base, ignored)) {
    std::string name = e.path().filename().string();
    size_t dash = name.rfind('-');
    if (name.compare(0, 9, "tvn-fuzz-") != 0 || dash == std::string::npos) continue;
    pid_t pid = static_cast<pid_t>(std::atoi(name.c_str() + dash + 1));
    if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ignored);
  }
}

// A real folder at `to` holding a link to every entry of `from`; the folders that readers write
// into are made the same way one level down, so inputs land in real folders only.
void linkEntries(const fs::path& from, const fs::path& to, size_t depth) {
  static const std::vector<std::string> own[] = {{"scripts", "textures", "lands"},
                                                 {"units", "shops", "strings", "campaigns"}};
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) {
    std::string name = e.path().filename().string();
    if (depth < 2 && std::find(own[depth].begin(), own[depth].end(), name) != own[depth].end())
      linkEntries(e.path(), to / name, depth + 1);
    else
      fs::create_symlink(e.path(), to / name);
  }
}

void makeProgramFolder() { linkEntries(TVN_DATA_DIR, program, 0); }

}  // namespace

const std::string& workFolder() { return work; }
const std::string& programFolder() { return program; }
std::wstring programPath(const std::string& relative) { return standin::fromUtf8(program + relative); }

void unlinkShipped(const std::string& relative) {
  std::error_code ignored;
  if (fs::is_symlink(program + relative)) fs::remove(program + relative, ignored);
}

void writeProgramFile(const std::string& relative, const uint8_t* data, size_t size) {
  unlinkShipped(relative);
  // Never into the shipped data through a linked folder.
  static const fs::path inside = fs::canonical(work);
  fs::path folder = fs::canonical(fs::path(program + relative).parent_path());
  if (folder.string().compare(0, inside.string().size(), inside.string()) != 0)
    fail("fuzzer", "an input file would land outside the work folder");
  FILE* f = std::fopen((program + relative).c_str(), "wb");
  if (!f) fail("fuzzer", "cannot write its input file");
  if (size && std::fwrite(data, 1, size, f) != size) fail("fuzzer", "cannot write its input file");
  std::fclose(f);
}

void fail(const char* reader, const char* what) {
  std::fprintf(stderr, "data_fuzzer %s: %s\n", reader, what);
  std::abort();
}

TestSys& app() {
  static TestSys* s = new TestSys;  // lives as long as the process, as the game's does
  return *s;
}

void freshStandIn() {
  standin::reset();
  standin::captureDebugOutput(true);
  standin::setModulePath(standin::fromUtf8(program + "fuzzer"));
  // The game's own message boxes and dialogs run modally: the first wait ends them, as a quit would.
  standin::setIdleHook([] {
    if (sys && sys->modalRunning) sys->endModal = 1;
  });
}

}  // namespace fuzz

using namespace fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "--reader=", 9) == 0) chosen = findReader((*argv)[i] + 9);
  if (!chosen) {
    listReaders();
    std::exit(2);
  }
  // In memory where there is such a folder: many readers write their input as a file every time.
  fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  removeFoldersOfEndedRuns(base);
  work = (base / ("tvn-fuzz-" + std::string(chosen->name) + "-" + std::to_string(getpid()))).string() + "/";
  program = work + "program/";
  fs::create_directories(work);
  std::atexit(removeWork);
  makeProgramFolder();
  fs::current_path(work);
  // The game's log goes nowhere.
  fs::create_symlink("/dev/null", "tvn-log.txt");

  standin::selectBackend(standin::Backend::Headless);
  freshStandIn();
  app();  // takes the program folder from the module path
  chosen->setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The stand-in's records of the last input are dropped: memory that grows from one input to the
  // next makes libFuzzer look for leaks after every input, which costs more than the input.
  freshStandIn();
  chosen->run(data, size);
  return 0;
}
