#include "tools/matchrun/PlayFolder.h"

#include <stdlib.h>

#include <set>

#include "standin.h"

namespace fs = std::filesystem;

namespace {
// The folders still in use. The data check ends the process from inside a game (exit), past every
// destructor, so what is left here is removed on the way out.
std::set<fs::path>& liveFolders() {
  static std::set<fs::path>* folders = new std::set<fs::path>;  // outlives the static destructors
  return *folders;
}

void removeLiveFolders() {
  std::error_code e;
  for (const fs::path& p : liveFolders()) fs::remove_all(p, e);
  liveFolders().clear();
}
}  // namespace

PlayFolder::PlayFolder(const std::string& data) {
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "tvn-play-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return;
  path_ = pattern;
  static const bool registered = std::atexit(removeLiveFolders) == 0;
  (void)registered;
  liveFolders().insert(path_);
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
  if (path_.empty()) return;
  fs::remove_all(path_, e);  // links are removed, not what they point at
  liveFolders().erase(path_);
}

std::wstring PlayFolder::programPath(const char* program) const {
  return standin::fromUtf8((path_ / program).string());
}
