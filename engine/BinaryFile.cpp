#include "engine/BinaryFile.h"

#include <algorithm>
#include <cstring>

#include "engine/Text.h"
#include "standin.h"

namespace {
// Writes are handed to the system in blocks of this size.
constexpr size_t flushSize = 64 * 1024;
}  // namespace

void BinaryFile::beyondField() {
  error = true;
  SetLastError(ERROR_ARITHMETIC_OVERFLOW);
}

BinaryFile::BinaryFile() = default;

BinaryFile::~BinaryFile() {
  if (replacing)
    discard();
  else
    close();
  delete[] data;
}

void BinaryFile::start(bool write) {
  if (replacing)
    discard();
  else
    close();
  writing = write ? 1 : 0;
  error = false;
  pastEnd = false;
  size = 0;
  pos = 0;
  pending.clear();
}

bool BinaryFile::open(const wchar_t* path) {
  start(false);
  handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!isOpen()) return false;
  DWORD high = 0;
  DWORD low = GetFileSize(handle, &high);
  if (low == INVALID_FILE_SIZE || high != 0 || low > sizeLimit) {
    // Unknown or above the limit: no game file is that large, so it is not one of ours.
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
  }
  delete[] data;
  data = new uint8_t[static_cast<size_t>(low) + 1];
  DWORD got = 0;
  if (low && !ReadFile(handle, data, low, &got, nullptr)) got = 0;
  // A file that shrank since its size was taken reads as what it still holds, and as damaged. One
  // of no size is read all the same: a read that fails (or finds bytes) is no empty file.
  if (got < low) error = true;
  DWORD probe = 0;
  if (!low && (!ReadFile(handle, data, 1, &probe, nullptr) || probe)) error = true;
  size = got;
  data[size] = 0;
  return true;
}

bool BinaryFile::openReplacing(const wchar_t* path) {
  start(true);
  auto temporary = std::make_unique<standin::TemporaryFile>();
  if (!path || !temporary->create(path)) return false;
  handle = temporary->handle();
  replacing = std::move(temporary);
  return true;
}

void BinaryFile::flush() {
  if (pending.empty()) return;
  DWORD put = 0;
  if (!isOpen() || !WriteFile(handle, pending.data(), static_cast<DWORD>(pending.size()), &put, nullptr) ||
      put != pending.size())
    error = true;
  pending.clear();
}

bool BinaryFile::finish(bool keep) {
  if (!isOpen()) {
    handle = nullptr;
    pending.clear();
    replacing.reset();
    return false;
  }
  if (writing) flush();
  bool ok = !error;
  if (writing && !FlushFileBuffers(handle)) ok = false;
  if (replacing) {
    // The temporary's handle is its own: it closes it, in place or thrown away.
    ok = keep && ok && replacing->commit();
    replacing.reset();
  } else if (!CloseHandle(handle)) {
    ok = false;
  }
  handle = nullptr;
  return ok && keep;
}

bool BinaryFile::close() { return finish(true); }

void BinaryFile::discard() {
  if (!replacing) {
    close();
    return;
  }
  finish(false);
}

bool BinaryFile::failed() {
  if (writing && isOpen()) flush();
  return error;
}

const uint8_t* BinaryFile::take(uint32_t n) {
  if (!isOpen() || writing) {
    error = true;
    return nullptr;
  }
  if (size - pos < n) {
    pos = size;
    pastEnd = true;
    error = true;
    return nullptr;
  }
  const uint8_t* p = data + pos;
  pos += n;
  return p;
}

void BinaryFile::put(const void* in, size_t n) {
  if (!isOpen() || !writing) {
    error = true;
    return;
  }
  if (pending.size() + n > flushSize) {
    flush();
    if (n >= flushSize) {
      // A large block goes to the system as it is, without a copy.
      DWORD put = 0;
      if (!WriteFile(handle, in, static_cast<DWORD>(n), &put, nullptr) || put != n) error = true;
      return;
    }
  }
  if (pending.capacity() < flushSize) pending.reserve(flushSize);
  const size_t at = pending.size();
  pending.resize(at + n);
  std::memcpy(pending.data() + at, in, n);
}

uint32_t BinaryFile::readU8() {
  const uint8_t* b = take(1);
  return b ? b[0] : 0;
}

uint32_t BinaryFile::readU16() {
  const uint8_t* b = take(2);
  return b ? static_cast<uint32_t>(b[0] | (b[1] << 8)) : 0;
}

uint32_t BinaryFile::readU32() {
  const uint8_t* b = take(4);
  if (!b) return 0;
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

void BinaryFile::writeU8(uint32_t value) {
  if (value > 0xFF) {
    beyondField();
    return;
  }
  uint8_t b[1] = {static_cast<uint8_t>(value)};
  put(b, 1);
}

void BinaryFile::writeU16(uint32_t value) {
  if (value > 0xFFFF) {
    beyondField();
    return;
  }
  uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  put(b, 2);
}

void BinaryFile::writeI16(int32_t value) {
  if (value < INT16_MIN || value > INT16_MAX) {
    beyondField();
    return;
  }
  writeU16(static_cast<uint16_t>(value));
}

void BinaryFile::writeU32(uint32_t value) {
  uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 24)};
  put(b, 4);
}

void BinaryFile::writeString(const wchar_t* text) {
  const size_t len = text ? std::wcslen(text) : 0;
  if (len > 0xFFFF) {
    beyondField();
    return;
  }
  // The count and the units in one piece; names and titles fit the buffer on the stack.
  uint8_t small[2 + 2 * 64];
  std::vector<uint8_t> large;
  uint8_t* b = small;
  if (len > 64) {
    large.resize(2 + 2 * len);
    b = large.data();
  }
  b[0] = static_cast<uint8_t>(len);
  b[1] = static_cast<uint8_t>(len >> 8);
  for (size_t i = 0; i < len; ++i) {
    b[2 + 2 * i] = static_cast<uint8_t>(text[i]);
    b[3 + 2 * i] = static_cast<uint8_t>(text[i] >> 8);
  }
  put(b, 2 + 2 * len);
}

const wchar_t* BinaryFile::readString() {
  static wchar_t buffer[sharedTextSize];
  uint32_t count = readU16();
  // A count beyond the end takes what is left, units and all, so the text holds what was there.
  uint32_t have = std::min<uint32_t>(count, remaining() / 2);
  const uint8_t* b = have ? data + pos : nullptr;
  size_t keep = std::min<size_t>(count, sharedTextSize - 1);
  for (size_t i = 0; i < keep; ++i)
    buffer[i] = i < have ? static_cast<wchar_t>(b[2 * i] | (b[2 * i + 1] << 8)) : 0;
  buffer[keep] = 0;
  if (count) take(2 * count);
  return buffer;
}

const uint8_t* BinaryFile::readAll() {
  if (!isOpen() || writing || !data) return nullptr;
  pos = size;
  return data;
}
