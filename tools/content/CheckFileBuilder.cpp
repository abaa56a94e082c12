/*
 * Builds, writes and reads the checkfile table. collectCheckRecords goes through each checked
 * folder and skips any that is missing. It sums every regular file with that folder's extension
 * using byteSum and checkSumStart, names each file in lower case with backslashes, and sorts the
 * records by name. checkFileBytes serializes those records, and parseCheckFile turns the bytes
 * back into records, so a parsed file can be compared with freshly collected records.
 */
#include "tools/content/CheckFileBuilder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/CheckFile.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t nameUnits = 64;
// Each record is 64 UTF-16 units of name (128 bytes) plus a 4-byte sum, 132 bytes in all.
constexpr size_t recordSize = nameUnits * 2 + 4;

// The folders checked by the game and the extension of their checked files.
struct CheckedFolder {
  const char* folder;
  const char* extension;
};
constexpr CheckedFolder checkedFolders[] = {{"scripts/units", ".xml"}, {"maps", ".bim"}};

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

uint32_t get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Little-endian: the loop starts at the highest byte, so each shift makes room for the next
  // lower one, and the byte at `at` ends up lowest.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}

}  // namespace

bool collectCheckRecords(const fs::path& data, std::vector<CheckRecord>* records, std::string* error) {
  records->clear();
  for (const CheckedFolder& checked : checkedFolders) {
    const fs::path dir = data / checked.folder;
    std::error_code ec;
    // A folder that is missing or cannot be examined adds no records and causes no failure.
    if (!fs::is_directory(dir, ec)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
      // The extension is compared in lower case, so TANK.XML is counted too.
      if (!e.is_regular_file(ec) || lower(e.path().extension().string()) != checked.extension) continue;
      std::string name = lower(std::string(checked.folder) + "/" + e.path().filename().string());
      std::replace(name.begin(), name.end(), '/', '\\');
      if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        *error = "not a plain ASCII name: " + name;
        return false;
      }
      // A name must leave room for a zero unit inside its 64 units, so 63 characters is the
      // longest allowed.
      if (name.size() >= nameUnits) {
        *error = "name too long for a record: " + name;
        return false;
      }
      std::ifstream in(e.path(), std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A file that could not be opened leaves failbit set without eof, and this test catches it.
      if (!in.good() && !in.eof()) {
        *error = "cannot read " + e.path().string();
        return false;
      }
      records->push_back({name, byteSum(bytes.data(), static_cast<long>(bytes.size()), checkSumStart)});
    }
    if (ec) {
      *error = "cannot list " + dir.string();
      return false;
    }
  }
  // Sorting makes the bytes depend only on the folder's contents, not on the order the directory
  // listing gives.
  std::sort(records->begin(), records->end(),
            [](const CheckRecord& a, const CheckRecord& b) { return a.name < b.name; });
  return true;
}

std::string checkFileBytes(const std::vector<CheckRecord>& records) {
  std::string bytes = "TVCC";
  put32(bytes, static_cast<uint32_t>(records.size()));
  for (const CheckRecord& r : records) {
    for (size_t i = 0; i < nameUnits; ++i) {
      // Each ASCII character becomes a UTF-16 unit with a zero high byte, and the units after the
      // name are zero.
      bytes.push_back(i < r.name.size() ? r.name[i] : '\0');
      bytes.push_back('\0');
    }
    put32(bytes, r.sum);
  }
  return bytes;
}

bool parseCheckFile(const std::string& bytes, std::vector<CheckRecord>* records) {
  records->clear();
  if (bytes.size() < 8 || bytes.compare(0, 4, "TVCC") != 0) return false;
  const uint32_t n = get32(bytes, 4);
  // The size must be exactly 8 bytes plus n records: with n = 2 that is 8 + 2 × 132 = 272 bytes. A
  // partial record or a wrong count is refused.
  if ((bytes.size() - 8) % recordSize != 0 || (bytes.size() - 8) / recordSize != n) return false;
  for (size_t at = 8; at < bytes.size(); at += recordSize) {
    std::string name;
    for (size_t i = 0; i < nameUnits; ++i) {
      const uint32_t unit = static_cast<uint8_t>(bytes[at + 2 * i]) | static_cast<uint8_t>(bytes[at + 2 * i + 1]) << 8;
      if (!unit) break;
      // The first zero unit ends the name, and a unit outside ASCII becomes '?'.
      name.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    // The sum follows the name at byte 128 of the record.
    records->push_back({name, get32(bytes, at + nameUnits * 2)});
  }
  return true;
}
