// The landscape compiler: turns the battle landscapes written as text (tools/content/lands/
// <name>.txt) into the game's files data/lands/<name>.land, and reads each one back with the
// game's own cell reader as the last step.
//
//   landc DATA_FOLDER SOURCE...           compile each source to DATA_FOLDER/lands/<name>.land
//   landc --check DATA_FOLDER SOURCE...   fail when a compiled landscape is missing or out of
//                                         date, or the sources are not exactly the game's 29
//
// A source holds five rows of 13 cells in the map sources' notation (two characters per cell,
// see TerrainText.h); '#' at the start of a line makes it a comment. The defender's half is
// drawn at the top of the battle window and the attacker's below it, so an "-att" landscape is
// seen from the south and a "-def" one from the north: the ground nearer the enemy lies at the
// bottom of a "-def" field and at the top of an "-att" one.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/BinaryFile.h"
#include "game/Map.h"
#include "screens/BattleLands.h"
#include "standin.h"
#include "tools/content/TerrainText.h"

namespace fs = std::filesystem;

namespace {

constexpr int landWidth = 13;
constexpr int landHeight = 5;

[[noreturn]] void fail(const std::string& path, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, what.c_str());
  std::exit(1);
}

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The grid of a source, with its pictures chosen as the map compiler chooses them.
void readSource(const std::string& path, Map& map) {
  std::ifstream in(path);
  if (!in) fail(path, 0, "cannot be read");
  std::vector<std::string> rows;
  std::vector<int> lines;
  std::string text;
  for (int n = 1; std::getline(in, text); ++n) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    rows.push_back(text);
    lines.push_back(n);
  }
  if (rows.size() != landHeight) fail(path, 0, "a landscape has " + std::to_string(landHeight) + " rows");
  map.resize(landWidth, landHeight);
  for (int y = 0; y < landHeight; ++y) {
    const std::string& row = rows[static_cast<size_t>(y)];
    if (row.size() != 2 * landWidth) fail(path, lines[y], "a row holds 13 cells of two characters");
    for (int x = 0; x < landWidth; ++x) {
      char t = row[static_cast<size_t>(2 * x)], o = row[static_cast<size_t>(2 * x + 1)];
      MapCell& c = map.cellAt(CellPos(x, y));
      if (!isOverlayChar(o) || !readCellChars(c, t, o))
        fail(path, lines[y], std::string("unknown cell '") + t + o + "' in column " + std::to_string(x));
      // A road may cross water (a causeway); a fortification stands on land only.
      if (c.fortification != NoOverlay && isWaterTerrain(c.terrain))
        fail(path, lines[y], "a fortification on water in column " + std::to_string(x));
    }
  }
  pickPictures(map, rows, {});
}

void put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The file: width, height, then the six words of every cell, row by row.
std::string landFile(const Map& map) {
  std::string out;
  put16(out, static_cast<uint32_t>(map.width));
  put16(out, static_cast<uint32_t>(map.height));
  for (const MapCell& c : map.cells) {
    put16(out, c.terrain);
    put16(out, c.terrainPicture);
    put16(out, c.road);
    put16(out, c.rail);
    put16(out, c.fortification);
    put16(out, c.object);
  }
  return out;
}

// The game's reader must give back every word that was written.
bool readsBack(const fs::path& file, const Map& map) {
  BinaryFile in;
  if (!in.open(standin::fromUtf8(file.string()).c_str())) return false;
  std::vector<MapCell> cells;
  int w = 0, h = 0;
  if (!readLandCells(in, cells, w, h) || w != map.width || h != map.height) return false;
  for (size_t i = 0; i < cells.size(); ++i) {
    const MapCell &a = cells[i], &b = map.cells[i];
    if (a.terrain != b.terrain || a.terrainPicture != b.terrainPicture || a.road != b.road || a.rail != b.rail ||
        a.fortification != b.fortification || a.object != b.object)
      return false;
  }
  return in.remaining() == 0;
}

int run(bool check, const fs::path& data, const std::vector<std::string>& sources) {
  standin::selectBackend(standin::Backend::Headless);
  const fs::path lands = fs::absolute(data) / "lands";
  fs::create_directories(lands);
  std::set<std::string> names;
  int stale = 0;
  for (const std::string& path : sources) {
    const std::string stem = fs::path(path).stem().string();
    names.insert(stem);
    Map map;
    readSource(path, map);
    const std::string bytes = landFile(map);
    const fs::path out = lands / (stem + ".land");
    const fs::path target =
        check ? fs::temp_directory_path() / ("landc-" + std::to_string(getpid()) + "-" + stem + ".land") : out;
    if (!standin::replaceFile(target.string(), bytes))
      fail(path, 0, "cannot write " + target.string() + ": " + std::strerror(errno));
    if (!readsBack(target, map)) fail(path, 0, "the game does not read the compiled landscape back");
    if (check) {
      const bool same = fs::exists(out) && bytesOf(out) == bytes;
      fs::remove(target);
      if (!same) {
        std::fprintf(stderr, "landc: %s is not the compiled %s: run landc %s %s\n", out.string().c_str(),
                     path.c_str(), data.string().c_str(), path.c_str());
        ++stale;
      }
      continue;
    }
    std::printf("landc: %s -> %s\n", path.c_str(), out.string().c_str());
  }
  if (check) {
    std::set<std::string> wanted;
    for (const wchar_t* n : battleLandNames) wanted.insert(standin::toUtf8(n));
    for (const std::string& n : wanted)
      if (!names.count(n)) {
        std::fprintf(stderr, "landc: the game loads the landscape %s, which has no source\n", n.c_str());
        ++stale;
      }
    for (const std::string& n : names)
      if (!wanted.count(n)) {
        std::fprintf(stderr, "landc: %s is a landscape the game never loads\n", n.c_str());
        ++stale;
      }
  }
  return stale ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool check = argc > 1 && std::string(argv[1]) == "--check";
  if (check) ++first;
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: landc [--check] DATA_FOLDER SOURCE...\n");
    return 2;
  }
  return run(check, argv[first], std::vector<std::string>(argv + first + 1, argv + argc));
}
