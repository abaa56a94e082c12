// matchrun: plays a match of computer players headless and prints its trace and a hash of the
// saved mission.
//
//   matchrun [--data DIR] [--seed N] [--rounds N] [--sides LETTERS] [--enemy-speed N]
//            [--clock-step MS] [--stats] [--log] [--out FILE] MAP
//
// MAP is a map of the data folder ("duel" for maps\duel.bim). --sides gives one letter per player
// in turn order: c computer, p passive (only ends its turns), h a human seat the computer plays;
// at least one, and no more than the map has players. --out writes a new file, or replaces a
// regular one; anything else at its name is left alone.
// --stats adds the work done (frames, ranges, paths, visibility updates, fights), which is not
// part of the trace. Exit code 0 when the map loaded, 2 for bad arguments, 1 otherwise, with the
// reason on stderr.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "standin.h"
#include "tools/matchrun/Match.h"

namespace {
int usage() {
  std::fprintf(stderr,
               "usage: matchrun [--data DIR] [--seed N] [--rounds N] [--sides LETTERS] [--enemy-speed N]\n"
               "                [--clock-step MS] [--stats] [--log] [--out FILE] MAP\n");
  return 2;
}

// The game's message boxes go nowhere headless, and a data check that fails ends the process from
// inside the check (exit code 1): what they said is printed on the way out of a run that failed.
bool succeeded = false;

void printMessageBoxes() {
  if (succeeded) return;
  for (const standin::MessageBoxRecord& box : standin::messageBoxes()) {
    std::string text = standin::toUtf8(box.text);
    for (char& c : text)
      if (c == '\n') c = ' ';
    std::fprintf(stderr, "matchrun: %s%s%s\n", standin::toUtf8(box.caption).c_str(), box.caption.empty() ? "" : ": ",
                 text.c_str());
  }
}

bool number(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return *text && !*end && out >= lo && out <= hi;
}
}  // namespace

int main(int argc, char** argv) {
  standin::enterProgram(argc, argv);
  standin::messageBoxes();  // the record outlives the handler that reads it at exit
  std::atexit(printMessageBoxes);
  MatchOptions options;
  options.dataFolder = TVN_DATA_DIR;
  bool stats = false;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    long v = 0;
    if (a == "--data" && hasValue) {
      options.dataFolder = argv[++i];
    } else if (a == "--seed" && hasValue && number(argv[i + 1], 0, 0xFFFFFFFFL, v)) {
      options.seed = static_cast<uint32_t>(v);
      ++i;
    } else if (a == "--rounds" && hasValue && number(argv[i + 1], 1, 10000, v)) {
      options.rounds = static_cast<int>(v);
      ++i;
    } else if (a == "--sides" && hasValue && *argv[i + 1] && std::strspn(argv[i + 1], "cph") == std::strlen(argv[i + 1])) {
      options.sides = argv[++i];
    } else if (a == "--enemy-speed" && hasValue && number(argv[i + 1], 0, 9, v)) {
      options.enemySpeed = static_cast<int>(v);
      ++i;
    } else if (a == "--clock-step" && hasValue && number(argv[i + 1], 1, 1000, v)) {
      options.clockStep = static_cast<uint32_t>(v);
      ++i;
    } else if (a == "--out" && hasValue) {
      out = argv[++i];
    } else if (a == "--stats") {
      stats = true;
    } else if (a == "--log") {
      options.log = true;
    } else if (!a.empty() && a[0] != '-' && options.map.empty()) {
      options.map = a;
    } else {
      return usage();
    }
  }
  if (options.map.empty() || options.map.find_first_of("/\\.") != std::string::npos) return usage();
  const MatchReport report = playMatch(options);
  if (!report.refused.empty()) {
    succeeded = true;
    std::fprintf(stderr, "matchrun: %s\n", report.refused.c_str());
    return 2;
  }
  succeeded = report.loaded;
  if (!report.loaded && standin::messageBoxes().empty())
    std::fprintf(stderr, "matchrun: maps\\%s.bim does not load from %s: its checkfile.bin is missing or damaged\n",
                 options.map.c_str(), options.dataFolder.c_str());
  const std::string text = formatReport(report, stats);
  if (out.empty()) {
    std::fputs(text.c_str(), stdout);
  } else if (!standin::replaceFile(out, text)) {
    // Only a regular file or nothing is replaced: never a FIFO, a device, a folder or a link.
    std::fprintf(stderr, "matchrun: cannot write %s: %s\n", out.c_str(),
                 errno == EEXIST ? "something other than a file is there" : std::strerror(errno));
    return 1;
  }
  return report.loaded ? 0 : 1;
}
