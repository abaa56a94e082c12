// The data fuzzer: one libFuzzer program with a reader for every kind of data file the game reads,
// chosen by its first option (libFuzzer leaves options with two dashes alone):
//   data_fuzzer --reader=NAME [libFuzzer options] CORPUS...
// Each reader takes any bytes as its file, in a program folder of its own: the game must refuse
// what it cannot use without a crash, a hang, a leak, an exit or undefined behaviour, and what
// it accepts must keep the promises checked here (such as writing back what it read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/TestSys.h"

namespace fuzz {

struct Reader {
  const char* name;
  void (*setUp)();  // once, before the first input
  void (*run)(const uint8_t* data, size_t size);
};

// The readers of each group, ended by an entry without a name.
extern const Reader engineReaders[];
extern const Reader gameReaders[];
extern const Reader screenReaders[];
extern const Reader toolReaders[];

// The folder the fuzzer works in, and the program folder inside it ("<work>/program/"), in
// which the game's textures, sounds, fonts, strings, unit and shop scripts and check file are
// links into the shipped data/.
const std::string& workFolder();
const std::string& programFolder();
std::wstring programPath(const std::string& relative);
// Writes the input as a file of the program folder, replacing a link there (never its target).
void writeProgramFile(const std::string& relative, const uint8_t* data, size_t size);
// Removes a link to the shipped data so that a reader can write its own file in its place.
void unlinkShipped(const std::string& relative);

// A broken promise: says which and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(const char* reader, const char* what);

// The stand-in as at start, before every input; a modal run that waits ends (as if quit).
void freshStandIn();

// A renderer that loads textures (through the real TGA reader and the texture cache), with the
// shipped fonts when asked, and draws nothing. A modal run ends after its first frame, answered
// as if quit: a run that draws on every pass (an animation holds the redraw) never waits.
class Renderer : public CountingRenderer {
 public:
  explicit Renderer(bool fonts) : fonts_(fonts) { width = 240, height = 320; }
  bool init(HWND window) override { return !fonts_ || GenericRender::init(window); }
  void endDraw() override {
    if (sys && sys->modalRunning) sys->endModal = 1;
  }

 private:
  bool fonts_;
};

// The one application object; its renderer is attached by the readers that need one.
TestSys& app();

}  // namespace fuzz
