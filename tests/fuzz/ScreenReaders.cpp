// The screens' readers: the battle landscapes and the list file maps.txt.
#include <filesystem>

#include "Fuzz.h"
#include "game/Map.h"
#include "screens/BattleLands.h"
#include "screens/ScreenFiles.h"

namespace fuzz {
namespace {

void none() {}

// ---- Battle landscapes ----
void setUpLandscape() { std::filesystem::create_directories(programFolder() + "lands"); }

void runLandscape(const uint8_t* data, size_t size) {
  writeProgramFile("lands/fuzz.land", data, size);
  freeBattleLands();
  if (!loadLand(L"fuzz")) return;
  const BattleLand& land = battleLands.at(L"fuzz");
  if (land.width < 1 || land.height < 1 || land.cells.size() != static_cast<size_t>(land.width) * land.height)
    fail("landscape", "a landscape whose cells do not fill its size");
  for (const MapCell& c : land.cells)
    if (c.terrain >= TerrainCount) fail("landscape", "a cell of unknown terrain");
}

// ---- maps.txt ----
// The list file's entries: each a run of bytes without blanks, shorter than 1024 bytes.
void runMaps(const uint8_t* data, size_t size) {
  writeProgramFile("maps.txt", data, size);
  for (const std::wstring& entry : readListFile(programPath("maps.txt")))
    if (entry.empty() || entry.size() >= 1024 || entry.find_first_of(L" \t\r\n") != std::wstring::npos)
      fail("maps", "an entry that is empty, too long or holds a blank");
}

}  // namespace

const Reader screenReaders[] = {
    {"landscape", setUpLandscape, runLandscape},
    {"maps", none, runMaps},
    {nullptr, nullptr, nullptr},
};

}  // namespace fuzz
