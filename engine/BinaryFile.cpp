#include "engine/BinaryFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/Text.h"

BinaryFile::~BinaryFile() {
  close();
  delete[] data;
}

bool BinaryFile::open(const wchar_t* path, bool write) {
  close();
  writing = write ? 1 : 0;
  error = false;
  pastEnd = false;
  size = 0;
  if (write) {
    handle = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  } else {
    handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (isOpen()) {
      DWORD high = 0;
      DWORD low = GetFileSize(handle, &high);
      if (low == INVALID_FILE_SIZE || high != 0) {
        // Unknown or above 4 GiB: no game file is, so it is not one of ours.
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
      } else {
        size = low;
      }
    }
  }
  return isOpen();
}

bool BinaryFile::close() {
  if (!isOpen()) {
    handle = nullptr;
    return false;
  }
  bool ok = !error;
  if (writing && !FlushFileBuffers(handle)) ok = false;
  if (!CloseHandle(handle)) ok = false;
  handle = nullptr;
  return ok;
}

bool BinaryFile::readBytes(void* out, uint32_t n) {
  std::memset(out, 0, n);
  DWORD got = 0;
  if (!isOpen() || !ReadFile(handle, out, n, &got, nullptr)) {
    error = true;
    return false;
  }
  if (got < n) {
    std::memset(static_cast<uint8_t*>(out) + got, 0, n - got);
    pastEnd = true;
    error = true;
    return false;
  }
  return true;
}

void BinaryFile::writeBytes(const void* in, uint32_t n) {
  DWORD put = 0;
  if (!isOpen() || !WriteFile(handle, in, n, &put, nullptr) || put != n) error = true;
}

uint32_t BinaryFile::readU8() {
  uint8_t b[1];
  return readBytes(b, 1) ? b[0] : 0;
}

uint32_t BinaryFile::readU16() {
  uint8_t b[2];
  return readBytes(b, 2) ? static_cast<uint32_t>(b[0] | (b[1] << 8)) : 0;
}

uint32_t BinaryFile::readU32() {
  uint8_t b[4];
  if (!readBytes(b, 4)) return 0;
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

void BinaryFile::writeU8(uint32_t value) {
  uint8_t b[1] = {static_cast<uint8_t>(value)};
  writeBytes(b, 1);
}

void BinaryFile::writeU16(uint32_t value) {
  uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  writeBytes(b, 2);
}

void BinaryFile::writeU32(uint32_t value) {
  uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 24)};
  writeBytes(b, 4);
}

void BinaryFile::writeString(const wchar_t* text) {
  size_t len = text ? std::wcslen(text) : 0;
  if (len > 0xFFFF) len = 0xFFFF;
  std::vector<uint8_t> bytes(2 + 2 * len);
  bytes[0] = static_cast<uint8_t>(len);
  bytes[1] = static_cast<uint8_t>(len >> 8);
  for (size_t i = 0; i < len; ++i) {
    uint32_t unit = static_cast<uint32_t>(text[i]) & 0xFFFF;
    bytes[2 + 2 * i] = static_cast<uint8_t>(unit);
    bytes[3 + 2 * i] = static_cast<uint8_t>(unit >> 8);
  }
  writeBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

const wchar_t* BinaryFile::readString() {
  static wchar_t buffer[sharedTextSize];
  uint32_t count = readU16();
  std::vector<uint8_t> bytes(2 * static_cast<size_t>(count));
  if (count) readBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  size_t keep = std::min<size_t>(count, sharedTextSize - 1);
  for (size_t i = 0; i < keep; ++i) buffer[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  buffer[keep] = 0;
  return buffer;
}

const uint8_t* BinaryFile::readAll() {
  delete[] data;
  data = nullptr;
  if (!isOpen()) return nullptr;
  data = new uint8_t[static_cast<size_t>(size) + 1];
  data[size] = 0;
  if (SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER || !readBytes(data, size)) {
    error = true;
    delete[] data;
    data = nullptr;
  }
  return data;
}
