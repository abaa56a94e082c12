/*
 * Splits a list file into entries and tests whether a plain file exists below the program folder.
 * readListFile reads the whole file through BinaryFile, walks it byte by byte and converts each
 * entry with narrowToWide. fileExists joins the path to sys->folder and asks Windows for the
 * file's attributes.
 */
#include "screens/ScreenFiles.h"

#include <string>

#include "engine/BinaryFile.h"
#include "engine/GenericSys.h"
#include "engine/Text.h"
#include "windows.h"

namespace {

// An entry of this many bytes or more is dropped, so 1023 is the longest kept.
constexpr size_t maxEntryBytes = 1024;

bool isBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<std::wstring> readListFile(const std::wstring& path) {
  std::vector<std::wstring> entries;
  BinaryFile file;
  if (!file.open(path.c_str())) return entries;
  const uint8_t* text = file.readAll();
  if (!text) return entries;
  const uint32_t size = file.fileSize();
  uint32_t i = 0;
  while (i < size) {
    // NUL bytes separate entries just as blanks do, so a file padded with zeros still splits
    // cleanly.
    if (isBlank(text[i]) || text[i] == 0) {
      ++i;
      continue;
    }
    const uint32_t start = i;
    while (i < size && !isBlank(text[i]) && text[i] != 0) ++i;
    // The overlong run is skipped whole: i already stands past it, so no part of it is kept as a
    // shorter entry.
    if (i - start >= maxEntryBytes) continue;
    entries.push_back(narrowToWide(std::string(reinterpret_cast<const char*>(text + start), i - start).c_str()));
  }
  return entries;
}

bool fileExists(const std::wstring& relativePath) {
  // Without a system there is no folder to join, so nothing is reported as existing.
  if (!sys) return false;
  const DWORD attributes = GetFileAttributesW((std::wstring(sys->folder) + relativePath).c_str());
  // A directory of that name does not count as a file.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
