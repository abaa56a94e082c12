/*
 * Gives each test a uniquely named folder under the system's temp directory, made by mkdtemp.
 * Files are written and read by names relative to it. When the object ends, the process leaves the
 * folder if enter() made it current, and the folder is removed with everything in it.
 */
#include "support/TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "standin.h"

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tvn-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so `pattern` then holds the created path; failure
  // throws.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // previous_ is set only by enter(). The process returns there before the removal, so it does not
  // stay in a deleted directory. The error_code keeps the destructor from throwing.
  if (!previous_.empty()) {
    int ignored = chdir(previous_.c_str());
    (void)ignored;
  }
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::wstring TempDir::folder() const { return standin::fromUtf8(path_ + "/"); }

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path p = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void TempDir::enter() {
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}
