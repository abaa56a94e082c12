/*
 * Parses the bytes of a setup file into the string, directory and file tables that unfolding
 * needs, through a little-endian reader that checks every field against the end of the data.
 * readSetupFile reads the header's counts and offsets, then the strings, then the directories,
 * then the file records. The strings come first because directory records name their path parts by
 * string id. Each table has its own reader, starting at its own offset. isBareName screens
 * directory parts here, and its caller screens file names with it too.
 */
#include "tools/cabunfold/SetupFile.h"

#include <cstring>

namespace {

// Reads fields from a position of the file; every read fails, and the reader stays failed, when
// the field would pass the end.
class Reader {
 public:
  Reader(const std::vector<unsigned char>& bytes, uint64_t at) : bytes_(bytes), pos_(at) {}

  bool ok() const { return ok_; }

  const unsigned char* take(size_t n) {
    // pos_ is tested first so that size - pos_ cannot wrap, since a header offset can lie far past
    // the end.
    if (!ok_ || pos_ > bytes_.size() || n > bytes_.size() - pos_) {
      ok_ = false;
      return nullptr;
    }
    const unsigned char* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
  }
  uint16_t u16() {
    const unsigned char* p = take(2);
    // A failed read gives 0, so callers test ok() rather than the value.
    return p ? static_cast<uint16_t>(p[0] | p[1] << 8) : 0;
  }
  uint32_t u32() {
    const unsigned char* p = take(4);
    return p ? static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24) : 0;
  }
  // n bytes of text, cut at the first zero byte.
  std::string text(size_t n) {
    const unsigned char* p = take(n);
    if (!p) return {};
    const char* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, n));
  }

 private:
  const std::vector<unsigned char>& bytes_;
  uint64_t pos_;
  bool ok_ = true;
};

}  // namespace

bool isBareName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c)) return false;
  return true;
}

bool readSetupFile(const std::vector<unsigned char>& bytes, SetupFile& out) {
  out = SetupFile{};
  if (bytes.size() < setupHeaderSize) return false;
  // The counts sit at 48, 50 and 52 and the offsets at 60, 64 and 68, and the six bytes between
  // them are skipped; the size check above keeps every header read inside the data.
  Reader header(bytes, 48);
  uint16_t stringCount = header.u16(), directoryCount = header.u16(), fileCount = header.u16();
  header.take(6);
  uint32_t stringOffset = header.u32(), directoryOffset = header.u32(), fileOffset = header.u32();

  Reader strings(bytes, stringOffset);
  for (int i = 0; i < stringCount && strings.ok(); ++i) {
    uint16_t id = strings.u16();
    uint16_t n = strings.u16();
    std::string text = strings.text(n);
    // A later string with the same id replaces the earlier one.
    if (strings.ok()) out.setupStrings[id] = text;
  }
  if (!strings.ok()) return false;

  Reader directories(bytes, directoryOffset);
  for (int i = 0; i < directoryCount && directories.ok(); ++i) {
    uint16_t id = directories.u16();
    uint16_t n = directories.u16();
    // The whole n bytes are taken, so an odd length cannot shift the next record.
    const unsigned char* list = directories.take(n);
    if (!list) break;
    std::string path;
    bool safe = true;
    // k + 1 < n leaves out a lone last byte: with n = 5, the ids at bytes 0 and 2 are read.
    for (size_t k = 0; k + 1 < n; k += 2) {
      int stringId = list[k] | list[k + 1] << 8;
      if (stringId == 0) break;
      auto part = out.setupStrings.find(stringId);
      if (part == out.setupStrings.end() || part->second.empty()) continue;
      if (part->second.find("%CE") != std::string::npos) continue;  // a Windows CE folder macro
      if (!isBareName(part->second)) safe = false;
      path += part->second + "\\";
    }
    // If the ids name "Game" and "Data", the path becomes "Game\Data\". If every part was skipped,
    // the path is empty.
    out.setupDirectories[id] = path;
    // Erasing as well as inserting lets a later record with the same id decide its safety, just as
    // it replaces the path.
    if (safe) out.unsafeDirectories.erase(id);
    else out.unsafeDirectories.insert(id);
  }
  if (!directories.ok()) return false;

  Reader files(bytes, fileOffset);
  for (int i = 0; i < fileCount && files.ok(); ++i) {
    SetupFileRecord record;
    // The unused fields are still read, so that the position moves past them.
    files.u16();  // file id
    record.directory = files.u16();
    record.number = files.u16();
    files.u32();  // flags
    uint16_t n = files.u16();
    record.name = files.text(n);
    if (files.ok()) out.files.push_back(std::move(record));
  }
  return files.ok();
}
