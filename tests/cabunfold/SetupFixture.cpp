/*
 * Builds the bytes of a cabinet setup file from a FixtureSetup, and reads an extracted folder back
 * so tests can compare it. makeSetupFile writes the strings, directories and files into three
 * separate buffers using the little-endian helpers. It then puts a 100-byte header in front whose
 * counts and offsets point at those buffers. Tests can damage the result afterwards with putU16
 * and putU32 at the header offsets. treeOf walks a folder and records each entry's contents or
 * kind under its relative path.
 */
#include "cabunfold/SetupFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Writes the value low byte first, so 0x1234 becomes 0x34 0x12. If the string ends before at + 2,
// it first grows with zero bytes, so a write past the end extends the string instead of
// overrunning it.
void putU16(std::string& bytes, size_t at, uint16_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2, '\0');
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// The low half goes first, so 0x12345678 lands as 78 56 34 12.
void putU32(std::string& bytes, size_t at, uint32_t value) {
  putU16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
  putU16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

namespace {
void appendU16(std::string& out, uint16_t value) { putU16(out, out.size(), value); }
// The length field counts the closing zero when there is one. "Game" gives length 5, then G a m e
// 0. Unterminated text gives length 4 and no zero, which lets tests build damaged entries.
void appendText(std::string& out, const std::string& text, bool terminated) {
  appendU16(out, static_cast<uint16_t>(text.size() + (terminated ? 1 : 0)));
  out += text;
  if (terminated) out.push_back('\0');
}
}  // namespace

std::string makeSetupFile(const FixtureSetup& setup) {
  std::string strings, directories, files;
  for (const FixtureString& s : setup.strings) {
    appendU16(strings, s.id);
    appendText(strings, s.text, s.terminated);
  }
  for (const FixtureDirectory& d : setup.directories) {
    appendU16(directories, d.id);
    // The length counts two bytes per id, including the closing 0 id, plus extraBytes. Parts {1,
    // 2} terminated give 2 * 3 + 0 = 6; extraBytes 1 makes the length odd.
    size_t ids = d.parts.size() + (d.terminated ? 1 : 0);
    appendU16(directories, static_cast<uint16_t>(2 * ids + d.extraBytes));
    for (uint16_t part : d.parts) appendU16(directories, part);
    if (d.terminated) appendU16(directories, 0);
    directories.append(static_cast<size_t>(d.extraBytes), '\x7F');
  }
  // Members are numbered 1, 2, … in the order of setup.files. f.number is a separate field written
  // after the directory.
  uint16_t fileId = 1;
  for (const FixtureFile& f : setup.files) {
    appendU16(files, fileId++);
    appendU16(files, f.directory);
    appendU16(files, f.number);
    putU32(files, files.size(), 0x12345678);  // flags, unused
    appendText(files, f.name, f.terminated);
  }
  // Sections follow the header with no gaps, so each offset is 100 plus the sizes of the sections
  // before it. Counts are cut to 16 bits.
  std::string bytes(100, '\0');
  putU16(bytes, stringCountAt, static_cast<uint16_t>(setup.strings.size()));
  putU16(bytes, directoryCountAt, static_cast<uint16_t>(setup.directories.size()));
  putU16(bytes, fileCountAt, static_cast<uint16_t>(setup.files.size()));
  putU32(bytes, stringOffsetAt, 100);
  // For gameSetup the strings take (2+2+5+1) + (2+2+4+1) = 19 bytes, so directories start at 119
  // and files at 129.
  putU32(bytes, directoryOffsetAt, static_cast<uint32_t>(100 + strings.size()));
  putU32(bytes, fileOffsetAt, static_cast<uint32_t>(100 + strings.size() + directories.size()));
  return bytes + strings + directories + files;
}

FixtureSetup gameSetup() {
  FixtureSetup s;
  s.strings = {{1, "%CE1%"}, {2, "Game"}};
  s.directories = {{1, {1, 2}}};
  s.files = {{1, 1, "a.txt"}, {1, 2, "b.txt"}};
  return s;
}

std::map<std::string, std::string> treeOf(const std::string& root) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  // With the error_code overload, a root that cannot be opened yields the end iterator, so the map
  // comes back empty instead of throwing.
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
    std::string relative = it->path().lexically_relative(root).string();
    // Links are tested first because is_directory follows them. A link to a folder is recorded as
    // a link, and the iterator does not descend into it by default.
    if (it->is_symlink()) {
      tree[relative] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[relative] = "<dir>";
    } else if (it->is_fifo()) {
      tree[relative] = "<fifo>";
    } else {
      // Any other entry is read in binary mode, so its bytes are kept unchanged.
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream contents;
      contents << in.rdbuf();
      tree[relative] = contents.str();
    }
  }
  return tree;
}
