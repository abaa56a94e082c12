#include "tools/matchrun/PlayFolder.h"

#include <stdlib.h>

#include "standin.h"

namespace fs = std::filesystem;

PlayFolder::PlayFolder(const std::string& data) {
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "tvn-play-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return;
  path_ = pattern;
  std::error_code e;
  for (const fs::directory_entry& entry : fs::directory_iterator(data, e)) {
    // The saves and settings of this game are its own.
    if (entry.path().filename() == "savegames" || entry.path().filename() == "config.xml") continue;
    fs::create_symlink(fs::absolute(entry.path()), path_ / entry.path().filename(), e);
  }
  fs::create_directory(path_ / "savegames", e);
}

PlayFolder::~PlayFolder() {
  std::error_code e;
  if (!path_.empty()) fs::remove_all(path_, e);  // links are removed, not what they point at
}

std::wstring PlayFolder::programPath(const char* program) const {
  return standin::fromUtf8((path_ / program).string());
}
