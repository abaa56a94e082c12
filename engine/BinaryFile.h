// Little-endian binary files of the game: maps, saved games, battle landscapes and the text lists.
// Values are 8-, 16- and 32-bit integers and strings stored as a 16-bit count of UTF-16 units.
// A read past the end gives 0 (the file formats rely on it). Any failed or short read or write
// sets a sticky error: close() then returns false, so a damaged save is never taken for a good one.
#pragma once

#include <cstdint>
#include <string>

#include "windows.h"

class BinaryFile {
 public:
  BinaryFile() = default;
  ~BinaryFile();  // closes a handle still open and frees the whole-file buffer
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  // Closes a handle still open. Writing creates or truncates the file; reading takes its size.
  bool open(const wchar_t* path, bool write);
  // True when the file was open and every read and write since open() succeeded.
  bool close();

  uint32_t readU8();
  uint32_t readU16();
  uint32_t readU32();
  void writeU8(uint32_t value);
  void writeU16(uint32_t value);
  void writeU32(uint32_t value);
  // At most 65535 units are stored (the count is 16-bit).
  void writeString(const wchar_t* text);
  // A shared buffer valid until the next call; a longer stored string is read to its end but only
  // its first 4095 units are kept.
  const wchar_t* readString();
  // The whole file, with a 0 byte behind its `size` bytes; owned by this object. Null on failure.
  const uint8_t* readAll();

  uint32_t fileSize() const { return size; }
  bool isOpen() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  // True after any failed or short read or write since open().
  bool failed() const { return error; }
  // True when a read came short: the file ended before a value.
  bool atEnd() const { return pastEnd; }

 private:
  bool readBytes(void* out, uint32_t n);
  void writeBytes(const void* in, uint32_t n);

  HANDLE handle = nullptr;
  uint32_t writing = 0;
  uint32_t size = 0;
  uint8_t* data = nullptr;
  bool error = false;
  bool pastEnd = false;
};
