#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/BinaryFile.h"
#include "standin.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;
std::wstring path(const TempDir& dir, const char* name) { return standin::fromUtf8(dir.file(name)); }
}  // namespace

TEST(BinaryFile, WritesGoldenLittleEndianBytes) {
  TempDir dir;
  BinaryFile f;
  ASSERT_TRUE(f.openReplacing(path(dir, "a.bin").c_str()));
  f.writeString(L"abc");
  f.writeString(L"");
  f.writeU32(258);
  f.writeU16(0xFFFF);
  f.writeU8(0x07);
  f.writeString(L"\u0416");
  ASSERT_TRUE(f.close());
  EXPECT_EQ(dir.read("a.bin"), std::string("\x03\x00\x61\x00\x62\x00\x63\x00"
                                           "\x00\x00"
                                           "\x02\x01\x00\x00"
                                           "\xFF\xFF"
                                           "\x07"
                                           "\x01\x00\x16\x04",
                                           21));
}

TEST(BinaryFile, ReadsBackAndGivesZeroPastTheEnd) {
  TempDir dir;
  dir.write("b.bin", std::string("\x03\x00x\x00y\x00z\x00\xFF\xFF\x02\x01\x00\x00\x09", 15));
  BinaryFile f;
  ASSERT_TRUE(f.open(path(dir, "b.bin").c_str()));
  EXPECT_EQ(f.fileSize(), 15u);
  EXPECT_STREQ(f.readString(), L"xyz");
  EXPECT_EQ(f.readU16(), 65535u);  // zero-extended, not -1
  EXPECT_EQ(f.readU32(), 258u);
  EXPECT_FALSE(f.atEnd());
  EXPECT_EQ(f.readU32(), 0u);  // only one byte left
  EXPECT_TRUE(f.atEnd());
  EXPECT_EQ(f.readU8(), 0u);
  EXPECT_STREQ(f.readString(), L"");
  EXPECT_FALSE(f.close());  // the short read is reported
}

TEST(BinaryFile, LongStringKeepsPositionAndCutsTo4095Units) {
  TempDir dir;
  {
    BinaryFile f;
    ASSERT_TRUE(f.openReplacing(path(dir, "long.bin").c_str()));
    f.writeString(std::wstring(5000, L'q').c_str());
    f.writeU16(0xBEEF);
    ASSERT_TRUE(f.close());
  }
  BinaryFile f;
  ASSERT_TRUE(f.open(path(dir, "long.bin").c_str()));
  EXPECT_EQ(std::wstring(f.readString()), std::wstring(4095, L'q'));
  EXPECT_EQ(f.readU16(), 0xBEEFu);
  EXPECT_TRUE(f.close());
}

TEST(BinaryFile, ReadAllOfEmptyFileIsOneZeroByte) {
  TempDir dir;
  dir.write("empty.bin", "");
  dir.write("four.bin", "abcd");
  BinaryFile f;
  ASSERT_TRUE(f.open(path(dir, "empty.bin").c_str()));
  const uint8_t* data = f.readAll();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data[0], 0);
  ASSERT_TRUE(f.open(path(dir, "four.bin").c_str()));  // a second open closes the first
  f.readU8();
  data = f.readAll();  // from the start, whatever was read before
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "abcd");
  EXPECT_TRUE(f.close());
}

// A second open ends the first: an unfinished replacement is thrown away, and the writes go to the
// new file alone.
TEST(BinaryFile, SecondOpenEndsTheFirst) {
  TempDir dir;
  dir.write("one.bin", "old");
  BinaryFile f;
  ASSERT_TRUE(f.openReplacing(path(dir, "one.bin").c_str()));
  f.writeU8(1);
  ASSERT_TRUE(f.openReplacing(path(dir, "two.bin").c_str()));
  f.writeU8(2);
  ASSERT_TRUE(f.close());
  EXPECT_EQ(dir.read("one.bin"), "old");
  EXPECT_EQ(dir.read("two.bin"), "\x02");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(BinaryFile, FailuresAreReportedNotSwallowed) {
  TempDir dir;
  dir.write("slot.sav", "old");
  BinaryFile full;
  ASSERT_TRUE(full.openReplacing(path(dir, "slot.sav").c_str()));
  standin::failFileOperation(standin::FileOp::Write, 1);
  full.writeU32(1);
  EXPECT_TRUE(full.failed());
  EXPECT_FALSE(full.close());
  EXPECT_EQ(dir.read("slot.sav"), "old");

  BinaryFile missing;
  EXPECT_FALSE(missing.open(L"/nonexistent/folder/x.bin"));
  EXPECT_EQ(missing.readU32(), 0u);
  EXPECT_FALSE(missing.close());
}

TEST(BinaryFile, ReplacingTakesThePlaceOfTheOldFileOnlyWhenComplete) {
  TempDir dir;
  dir.write("slot.sav", "old");
  {
    BinaryFile f;
    ASSERT_TRUE(f.openReplacing(path(dir, "slot.sav").c_str()));
    f.writeU32(0x64636261);
    EXPECT_EQ(dir.read("slot.sav"), "old") << "nothing is replaced before close";
    f.discard();
  }
  EXPECT_EQ(dir.read("slot.sav"), "old");
  {
    BinaryFile f;
    ASSERT_TRUE(f.openReplacing(path(dir, "slot.sav").c_str()));
    f.writeU16(0x6E65);
    // Dropped without close: what it wrote may be incomplete, so it is not kept.
  }
  EXPECT_EQ(dir.read("slot.sav"), "old");
  BinaryFile f;
  ASSERT_TRUE(f.openReplacing(path(dir, "slot.sav").c_str()));
  f.writeString(L"new");
  EXPECT_TRUE(f.close());
  EXPECT_EQ(dir.read("slot.sav"), std::string("\x03\x00n\x00" "e\x00w\x00", 8));
  EXPECT_FALSE(f.openReplacing(path(dir, "missing/folder/x.sav").c_str()));
}

// Values come from the copy taken at open: many small reads cost no system call each, and a
// file changed behind the reader's back does not change what it reads.
TEST(BinaryFile, ReadsComeFromTheWholeFileTakenAtOpen) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<char>(i * 7));
  dir.write("big.bin", bytes);
  BinaryFile f;
  ASSERT_TRUE(f.open(path(dir, "big.bin").c_str()));
  dir.write("big.bin", "changed");
  for (int i = 0; i < 70000; ++i) ASSERT_EQ(f.readU8(), static_cast<uint8_t>(i * 7)) << i;
  EXPECT_EQ(f.remaining(), 0u);
  EXPECT_TRUE(f.close());

  // And the writes of a large file arrive whole.
  BinaryFile w;
  ASSERT_TRUE(w.openReplacing(path(dir, "out.bin").c_str()));
  for (int i = 0; i < 70000; ++i) w.writeU8(static_cast<uint8_t>(i * 7));
  EXPECT_TRUE(w.close());
  EXPECT_EQ(dir.read("out.bin"), bytes);
}

// Blocks go between the single values in order, also one larger than the write buffer (it goes to
// the system directly, after what is pending); a block longer than what is left reads as nothing.
TEST(BinaryFile, BlocksKeepTheirPlaceAmongTheValues) {
  TempDir dir;
  std::vector<uint8_t> big(100000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 13 + 1);
  {
    BinaryFile w;
    ASSERT_TRUE(w.openReplacing(path(dir, "blocks.bin").c_str()));
    w.writeU16(0x0201);
    w.writeBytes(big.data(), big.size());
    w.writeBytes("xyz", 3);
    w.writeU8(9);
    ASSERT_TRUE(w.close());
  }
  BinaryFile f;
  ASSERT_TRUE(f.open(path(dir, "blocks.bin").c_str()));
  EXPECT_EQ(f.fileSize(), 2u + 100000u + 3u + 1u);
  EXPECT_EQ(f.readU16(), 0x0201u);
  const uint8_t* b = f.readBytes(100000);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(std::equal(big.begin(), big.end(), b));
  b = f.readBytes(3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 3), "xyz");
  EXPECT_EQ(f.readBytes(2), nullptr);  // one byte is left
  EXPECT_TRUE(f.atEnd());
  EXPECT_EQ(f.readU8(), 0u);
  EXPECT_FALSE(f.close());
}

// A value its field cannot hold fails the file as a failed write does, so what could not be read
// back never replaces the old file; the largest values that fit are written as they are.
TEST(BinaryFile, AValueBeyondItsFieldFailsTheFile) {
  const std::wstring longest(0xFFFF, L'a'), tooLong(0x10000, L'a');
  struct {
    const char* name;
    std::function<void(BinaryFile&)> write;
    bool fits;
  } cases[] = {
      {"8-bit 255", [](BinaryFile& f) { f.writeU8(255); }, true},
      {"8-bit 256", [](BinaryFile& f) { f.writeU8(256); }, false},
      {"16-bit 65535", [](BinaryFile& f) { f.writeU16(65535); }, true},
      {"16-bit 65536", [](BinaryFile& f) { f.writeU16(65536); }, false},
      {"signed 16-bit -32768", [](BinaryFile& f) { f.writeI16(-32768); }, true},
      {"signed 16-bit 32767", [](BinaryFile& f) { f.writeI16(32767); }, true},
      {"signed 16-bit 32768", [](BinaryFile& f) { f.writeI16(32768); }, false},
      {"signed 16-bit -32769", [](BinaryFile& f) { f.writeI16(-32769); }, false},
      {"a text of 65535 units", [&](BinaryFile& f) { f.writeString(longest.c_str()); }, true},
      {"a text of 65536 units", [&](BinaryFile& f) { f.writeString(tooLong.c_str()); }, false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("slot.sav", "old");
    BinaryFile f;
    ASSERT_TRUE(f.openReplacing(path(dir, "slot.sav").c_str()));
    f.writeU8(1);
    c.write(f);
    f.writeU8(2);
    EXPECT_EQ(f.close(), c.fits);
    EXPECT_EQ(dir.read("slot.sav") == "old", !c.fits);
  }
}

// Two writers of one file at once, as two games on one program folder: each writes a temporary of
// its own, and each close puts that writer's own bytes in place, whatever the other does.
TEST(BinaryFile, TwoWritersOfOneFileEachPutTheirOwnBytesInPlace) {
  TempDir dir;
  dir.write("slot.sav", "old");
  BinaryFile first, second;
  ASSERT_TRUE(first.openReplacing(path(dir, "slot.sav").c_str()));
  ASSERT_TRUE(second.openReplacing(path(dir, "slot.sav").c_str()));
  first.writeU32(0x31313131);
  second.writeU32(0x32323232);
  ASSERT_FALSE(first.failed());
  ASSERT_FALSE(second.failed());
  EXPECT_TRUE(first.close());
  EXPECT_EQ(dir.read("slot.sav"), "1111");
  second.writeU32(0x32323232);
  EXPECT_TRUE(second.close());
  EXPECT_EQ(dir.read("slot.sav"), "22222222");
  // A third that gives up leaves the file and the folder as they were.
  BinaryFile third;
  ASSERT_TRUE(third.openReplacing(path(dir, "slot.sav").c_str()));
  third.writeU32(0x33333333);
  third.discard();
  EXPECT_EQ(dir.read("slot.sav"), "22222222");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The temporaries of writers that are gone are removed when a new one is made in their folder:
// regular files of the game's shape that nobody holds a lock on and nobody wrote for ten minutes.
// A writer's that is alive (its lock held) or recent (a writer on another machine, whose lock
// may not be seen), a link of that shape and every other name stay.
TEST(BinaryFile, StaleTemporariesOfWritersThatAreGoneAreRemoved) {
  TempDir dir;
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  struct {
    const char* name;
    bool stale;
    bool keep;
  } cases[] = {
      {"slot.sav.tvn-k3j5h2a0b9.tmp", true, false},    // a dead writer's
      {"save3.sav.tvn-0000000000.tmp", true, false},   // of another file of the folder
      {"slot.sav.tvn-lockedlock.tmp", true, true},     // a live writer's: locked below
      {"slot.sav.tvn-recentrece.tmp", false, true},    // written a moment ago
      {"slot.sav.tmp", true, true},                    // not of the game's shape
      {"slot.sav.tvn-short.tmp", true, true},
      {"slot.sav.tvn-ABCDEFGHIJ.tmp", true, true},
      {"notes.txt", true, true},
  };
  for (const auto& c : cases) {
    dir.write(c.name, "bytes");
    if (c.stale) fs::last_write_time(dir.file(c.name), old);
  }
  const int held = open(dir.file("slot.sav.tvn-lockedlock.tmp").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(held, F_OFD_SETLK, &lock), 0);
  fs::create_symlink(dir.file("notes.txt"), dir.file("slot.sav.tvn-linklinkli.tmp"));
  dir.write("elsewhere/auto0.sav.tvn-0000000000.tmp", "another folder's");
  fs::last_write_time(dir.file("elsewhere/auto0.sav.tvn-0000000000.tmp"), old);

  BinaryFile f;
  ASSERT_TRUE(f.openReplacing(path(dir, "slot.sav").c_str()));
  f.writeU8(1);
  ASSERT_TRUE(f.close());
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.file(c.name)), c.keep) << c.name;
  EXPECT_TRUE(fs::is_symlink(dir.file("slot.sav.tvn-linklinkli.tmp")));
  EXPECT_TRUE(fs::exists(dir.file("elsewhere/auto0.sav.tvn-0000000000.tmp")));
  close(held);
}
