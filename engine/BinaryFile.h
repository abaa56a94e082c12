// Little-endian binary files of the game: maps, saved games, battle landscapes and the text lists.
// Values are 8-, 16- and 32-bit integers and strings stored as a 16-bit count of UTF-16 units.
// A read past the end gives 0 (the file formats rely on it). Any failed or short read or write
// sets a sticky error: close() then returns false, so a damaged save is never taken for a good one.
//
// A file opened for reading is read whole at open(), and its values come from memory; writes are
// gathered in memory and go out in large blocks (at the latest at close()). A map of 64 x 64 cells
// holds some 40,000 values: one system call each would cost more than all the rest of a load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

namespace standin {
class TemporaryFile;
}

class BinaryFile {
 public:
  BinaryFile();
  // Closes a handle still open and frees the whole-file buffer. A file opened with openReplacing
  // and not closed is thrown away: the file it was to replace stays as it was.
  ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  // The largest file read. The shipped maps and the saves made of them are below 100 KB; a file
  // above this is not one of ours.
  static constexpr uint32_t sizeLimit = 64u << 20;

  // Opens for reading, closing a handle still open: takes the file's size and its contents, and
  // fails for a file above sizeLimit.
  bool open(const wchar_t* path);
  // The one way to write: opens a temporary file of this writer's own beside `path`
  // (standin::TemporaryFile); close() puts it in place of `path` only when every write succeeded,
  // so a failed save never damages the file it was to replace, and two programs saving one file
  // never disturb each other.
  bool openReplacing(const wchar_t* path);
  // True when the file was open and every read and write since open() succeeded (and, after
  // openReplacing, the new file took the old one's place).
  bool close();
  // Closes without keeping what was written after openReplacing (the temporary file is removed);
  // otherwise the same as close().
  void discard();

  uint32_t readU8();
  uint32_t readU16();
  uint32_t readU32();
  // A value that does not fit its field is not written: it fails the file as a failed write does
  // (the last error ERROR_ARITHMETIC_OVERFLOW), so a file that could not be read back is never put
  // in place.
  void writeU8(uint32_t value);
  void writeU16(uint32_t value);
  // A signed 16-bit field, stored as its bit pattern: -32768 to 32767.
  void writeI16(int32_t value);
  void writeU32(uint32_t value);
  // At most 65535 units (the count is 16-bit); a longer text fails the file.
  void writeString(const wchar_t* text);
  // A shared buffer valid until the next call; a longer stored string is read to its end but only
  // its first 4095 units are kept.
  const wchar_t* readString();
  // The whole file, with a 0 byte behind its `size` bytes; owned by this object. Null on failure.
  // Later reads continue at the end of the file, as after reading all of it.
  const uint8_t* readAll();
  // The next n bytes, valid until the next open() or the end of the object; null when fewer are left,
  // which then counts as a short read as for the single values. Records of many cells are read
  // and written this way in one step.
  const uint8_t* readBytes(uint32_t n) { return take(n); }
  void writeBytes(const void* bytes, size_t n) { put(bytes, n); }

  uint32_t fileSize() const { return size; }
  // Bytes not read yet; callers bound the counts they read by it.
  uint32_t remaining() const { return size - pos; }
  bool isOpen() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  // True after any failed or short read or write since open(). Pending writes are pushed out
  // first, so the answer covers them.
  bool failed();
  // True when a read came short: the file ended before a value.
  bool atEnd() const { return pastEnd; }

 private:
  // Closes what is open and clears the state for a new file.
  void start(bool write);
  // Takes n bytes at the read position; null (and the position at the end) when fewer are left.
  const uint8_t* take(uint32_t n);
  void put(const void* in, size_t n);
  void flush();
  bool finish(bool keep);
  // A value its field cannot hold: the file fails, and the last error says why.
  void beyondField();

  HANDLE handle = nullptr;
  uint32_t writing = 0;
  uint32_t size = 0;
  uint32_t pos = 0;
  uint8_t* data = nullptr;       // the whole file while reading
  std::vector<uint8_t> pending;  // writes not yet handed to the system
  std::unique_ptr<standin::TemporaryFile> replacing;  // after openReplacing
  bool error = false;
  bool pastEnd = false;
};
