// The game's readers: mission files (maps and saved games) and the unit and shop scripts.
#include <memory>

#include "Fuzz.h"
#include "engine/BinaryFile.h"
#include "engine/CheckFile.h"
#include "game/Game.h"
#include "game/Mission.h"
#include "game/UnitType.h"
#include "standin.h"

namespace fuzz {
namespace {

// The types of the shipped scripts, with their pictures, as the game reads them.
void setUpTypes() {
  if (!app().attachRenderer(new Renderer(false))) fail("fuzzer", "no renderer");
  if (!loadCheckFile()) fail("fuzzer", "no checkfile.bin in the data folder");
}

// ---- Mission files ----
// Whatever loads must write and load again; the preview of the lists must not trip either.
void runMission(const uint8_t* data, size_t size) {
  writeProgramFile("in.bim", data, size);
  const std::wstring in = programPath("in.bim"), out = programPath("out.bim");
  BinaryFile preview;
  MissionHeader header;
  if (preview.open(in.c_str())) Mission::readHeader(preview, header);
  preview.close();

  GameTrailer trailer;
  std::unique_ptr<Mission> mission(Mission::loadFile(in.c_str(), &trailer));
  if (!mission) return;
  if (!mission->saveFile(out.c_str(), &trailer)) fail("mission", "what loaded cannot be saved");
  std::unique_ptr<Mission> again(Mission::loadFile(out.c_str(), nullptr));
  if (!again) fail("mission", "what was saved does not load");
}

// ---- Unit and shop scripts ----
// The unit script passes the data check as a shipped one would: its sum is entered as expected.
void runUnit(const uint8_t* data, size_t size) {
  writeProgramFile("scripts/units/fuzz.xml", data, size);
  (*checkTable)[L"scripts\\units\\fuzz.xml"] = byteSum(data, static_cast<long>(size), checkSumStart);
  std::unique_ptr<UnitType> type(readUnitType(L"fuzz", false));
  if (type && (type->weapons.count() > MaxWeapons || type->armor < 1 || type->maxTroopers < 1))
    fail("unit", "accepted a type the rules cannot use");
}

void runShop(const uint8_t* data, size_t size) {
  writeProgramFile("scripts/shops/fuzz.xml", data, size);
  std::unique_ptr<BuildingType> type(readBuildingType(L"fuzz"));
}

}  // namespace

const Reader gameReaders[] = {
    {"mission", setUpTypes, runMission},
    {"unit", setUpTypes, runUnit},
    {"shop", setUpTypes, runShop},
    {nullptr, nullptr, nullptr},
};

}  // namespace fuzz
