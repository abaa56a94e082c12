// The setup file of a Windows CE installation cabinet (its member numbered 000), as far as
// unfolding needs it: where each extracted member goes and under which name. All numbers are
// little-endian; texts are 8-bit, in the system code page.
//
// Header (100 bytes; only these fields are read, nothing else is checked):
//   48 u16 string records     60 u32 offset of the first string record
//   50 u16 directory records  64 u32 offset of the first directory record
//   52 u16 file records       68 u32 offset of the first file record
// The records of each kind follow one another from their offset:
//   string:    u16 id, u16 n, n bytes of text (cut at its first zero byte)
//   directory: u16 id, u16 n, n bytes of u16 string ids naming the path parts, ended by id 0
//   file:      u16 id (unused), u16 directory id, u16 member number, u32 flags (unused),
//              u16 n, n bytes of the file's name (cut at its first zero byte)
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct SetupFileRecord {
  uint16_t directory = 0;  // directory id
  uint16_t number = 0;     // the extracted member's number: the last three characters of its name
  std::string name;        // the name the file is to have
};

struct SetupFile {
  std::map<int, std::string> setupStrings;  // string id -> text
  // Directory id -> its path relative to the folder, each part followed by a backslash ("Game\Data\");
  // empty for none. Parts that are folder macros (containing "%CE") are left out, and so are empty ones.
  std::map<int, std::string> setupDirectories;
  // Directories with a part that is not a bare folder name: nothing may be put there.
  std::set<int> unsafeDirectories;
  std::vector<SetupFileRecord> files;  // in the file's order
};

constexpr size_t setupHeaderSize = 100;

// Reads a whole setup file from its bytes. Every field is checked against the end of the file:
// false when the header or any record the header counts does not lie within it.
bool readSetupFile(const std::vector<unsigned char>& bytes, SetupFile& out);

// A name that stays where it is put: not empty, not "." or "..", no path separator, no colon
// (drive or stream), no wildcard, quote, angle bracket, bar or control character, and no final dot
// or blank (which Windows drops, turning ".. " into "..").
bool isBareName(const std::string& name);
