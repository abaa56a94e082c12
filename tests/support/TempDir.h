// A temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The folder as the game writes paths: wide, with a final separator.
  std::wstring folder() const;
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file (folders on the way are created).
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  // Runs the test with this folder as the current directory until the object ends.
  void enter();

 private:
  std::string path_;
  std::string previous_;
};
