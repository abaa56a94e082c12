// The tools' readers: the setup file of a cabinet, through the whole of cabunfold.
#include <filesystem>
#include <string>

#include "Fuzz.h"
#include "standin.h"
#include "tools/cabunfold/CabUnfold.h"

namespace fs = std::filesystem;

namespace fuzz {
namespace {

// The cabinet folder lies two levels below a folder that holds nothing else, so a file that
// leaves it shows.
std::string outer, cabinet;

void setUpCabinet() {
  outer = workFolder() + "outer/";
  cabinet = outer + "mid/cab";
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) fail("cabinet", "cannot write its input file");
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void runCabinet(const uint8_t* data, size_t size) {
  std::error_code ignored;
  fs::remove_all(outer, ignored);
  fs::create_directories(cabinet);
  writeFile(cabinet + "/TARVEN~1.000", data, size);
  // Members to move: numbers 1 to 3, one name in other letter case.
  static const uint8_t member[] = "member";
  for (const char* name : {"/TARVEN~1.001", "/TARVEN~1.002", "/tarven~1.003"}) writeFile(cabinet + name, member, 6);
  unfoldCabinetFolder(standin::fromUtf8(cabinet));
  for (const auto& e : fs::recursive_directory_iterator(outer)) {
    std::string path = e.path().string();
    if (path != outer + "mid" && path.compare(0, cabinet.size(), cabinet) != 0)
      fail("cabinet", ("a file left the cabinet folder: " + path).c_str());
    if (e.is_symlink()) fail("cabinet", "a link appeared");
  }
}

}  // namespace

const Reader toolReaders[] = {
    {"cabinet", setUpCabinet, runCabinet},
    {nullptr, nullptr, nullptr},
};

}  // namespace fuzz
