// Makes cabinet setup files and extracted folders for the cabunfold tests, valid and damaged.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FixtureString {
  uint16_t id;
  std::string text;
  bool terminated = true;  // a zero byte ends the text within its length
};

struct FixtureDirectory {
  uint16_t id;
  std::vector<uint16_t> parts;  // string ids
  bool terminated = true;       // a 0 id ends the list within its length
  int extraBytes = 0;           // bytes after the list that its length still counts (1: an odd length)
};

struct FixtureFile {
  uint16_t directory;
  uint16_t number;
  std::string name;
  bool terminated = true;
};

struct FixtureSetup {
  std::vector<FixtureString> strings;
  std::vector<FixtureDirectory> directories;
  std::vector<FixtureFile> files;
};

// Header field offsets, for damaging a file.
constexpr size_t stringCountAt = 48, directoryCountAt = 50, fileCountAt = 52;
constexpr size_t stringOffsetAt = 60, directoryOffsetAt = 64, fileOffsetAt = 68;

// The setup file's bytes: the 100-byte header, then the strings, directories and files.
std::string makeSetupFile(const FixtureSetup& setup);
void putU16(std::string& bytes, size_t at, uint16_t value);
void putU32(std::string& bytes, size_t at, uint32_t value);

// The setup file of the usual case: strings 1 "%CE1%" and 2 "Game", directory 1 = [1, 2], and
// members 1 and 2 named a.txt and b.txt in directory 1.
FixtureSetup gameSetup();

// Every file, folder and link below `root`, by path relative to it: a file's contents, "<dir>" for a
// folder, "<fifo>" for a FIFO, "-> target" for a link (never followed).
std::map<std::string, std::string> treeOf(const std::string& root);
