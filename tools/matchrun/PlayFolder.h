// A program folder of our own for a game played headless: it shows the entries of the game's data
// folder (linked, not copied), and keeps what the game writes (saves, scores, the log) to itself
// until it is removed with everything in it: when the object goes, at the process's exit and at a
// termination signal (SIGTERM, SIGINT, SIGHUP), which then ends the process as it would have. In
// memory where the system offers such a folder, since every human turn ends with an autosave
// flushed to the disk.
#pragma once

#include <filesystem>
#include <string>

class PlayFolder {
 public:
  explicit PlayFolder(const std::string& data);
  ~PlayFolder();
  PlayFolder(const PlayFolder&) = delete;
  PlayFolder& operator=(const PlayFolder&) = delete;

  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return path_; }
  // The program path whose folder this is, for the stand-in's module path.
  std::wstring programPath(const char* program) const;

 private:
  std::filesystem::path path_;
};
