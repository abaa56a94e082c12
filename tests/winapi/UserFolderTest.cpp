// Files of a program folder its player may not write, as of a game root installed: the stand-in
// keeps them in the player's own folder, reads them back from there first and keeps every rule of
// the program folder's files there; and a failure of a file names what failed and why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "crt.h"
#include "standin.h"
#include "support/HostileFiles.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "windows.h"

namespace {
namespace fs = std::filesystem;

std::vector<std::string> notices;
void keepNotice(const char* line) { notices.emplace_back(line); }

// Every entry below a folder with what a file holds ("/" for a folder).
std::map<std::string, std::string> contents(const std::string& folder) {
  std::map<std::string, std::string> found;
  if (!fs::exists(folder)) return found;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).string();
    if (fs::is_symlink(e.symlink_status())) found[name] = "->";
    else if (e.is_directory()) found[name] = "/";
    else {
      std::ifstream in(e.path(), std::ios::binary);
      found[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return found;
}

// A program folder as root's earlier run left it: data, settings, a score and a saved game.
class Installed : public ::testing::Test {
 public:
  void SetUp() override {
    program.write("scripts/data.xml", "shipped");
    program.write("config.xml", "root's settings");
    program.write("hiscores.txt", "A\n");
    program.write("savegames/save0.sav", "root's game");
    standin::setModulePath(program.folder() + L"game.exe");
    dataHome = std::make_unique<ScopedEnv>("XDG_DATA_HOME", home.path());
    notices.clear();
    standin::setNoticeHook(keepNotice);
  }
  void TearDown() override { standin::setNoticeHook(nullptr); }

  // The program folder's user folder.
  std::string user() const {
    char real[PATH_MAX];
    return home.path() + "/tarvenn" + (realpath(program.path().c_str(), real) ? real : program.path().c_str());
  }
  std::wstring at(const std::string& name) const { return program.folder() + standin::fromUtf8(name); }
  // What the game reads at the name.
  std::string read(const std::string& name) const {
    std::vector<uint8_t> bytes;
    if (!crt::readWholeFile(at(name).c_str(), 1 << 20, &bytes)) return "(cannot be read)";
    return std::string(bytes.begin(), bytes.end());
  }
  // Replaces the file as a save does.
  bool replace(const std::string& name, const std::string& bytes) const {
    standin::TemporaryFile file;
    DWORD written = 0;
    return file.create(at(name)) &&
           WriteFile(file.handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           file.commit();
  }
  std::vector<std::wstring> listing(const std::string& pattern) const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(at(pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(data.cFileName);
    while (FindNextFileW(h, &data));
    FindClose(h);
    return names;
  }
  std::string prefix() const { return std::string(program_invocation_short_name) + ": "; }

  TempDir program, home;
  std::unique_ptr<ScopedEnv> dataHome;
};

}  // namespace

TEST_F(Installed, WhatTheProgramFolderRefusesGoesToTheUserFolderAndIsReadFromThereFirst) {
  const auto shipped = contents(program.path());
  {
    ReadOnlyFolders readOnly({program.path(), program.file("savegames")});
    PlayerRights player;
    // Replaced whole: the settings, and a save into a slot the program folder has not.
    EXPECT_TRUE(replace("config.xml", "the player's settings"));
    EXPECT_TRUE(replace("savegames\\save1.sav", "a new game"));
    // Made new: a slot the program folder has is not emptied by a slot made beside it.
    EXPECT_EQ(CreateFileW(at("savegames\\save0.sav").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE made = CreateFileW(at("savegames\\Save2.sav").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    // Appended: from what the program folder's file holds.
    FILE* scores = _wfopen(at("hiscores.txt").c_str(), L"at");
    ASSERT_NE(scores, nullptr);
    std::fputs("B\n", scores);
    std::fclose(scores);
    EXPECT_TRUE(CopyFileW(at("savegames\\save1.sav").c_str(), at("savegames\\auto0.sav").c_str(), FALSE));
    EXPECT_TRUE(CreateDirectoryW(at("replays").c_str(), nullptr));
    EXPECT_TRUE(replace("replays\\first.txt", "into the folder made there"));

    EXPECT_EQ(read("config.xml"), "the player's settings");
    EXPECT_EQ(read("hiscores.txt"), "A\nB\n");
    EXPECT_EQ(read("savegames\\save0.sav"), "root's game");
    EXPECT_EQ(read("SCRIPTS\\data.xml"), "shipped");
    EXPECT_EQ(GetFileAttributesW(at("replays").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(listing("savegames\\save*.sav"), (std::vector<std::wstring>{L"save0.sav", L"save1.sav", L"Save2.sav"}));
    EXPECT_TRUE(replace("savegames\\save0.sav", "the player's game"));
    EXPECT_EQ(read("savegames\\save0.sav"), "the player's game");
    EXPECT_EQ(listing("savegames\\*.sav"),
              (std::vector<std::wstring>{L"auto0.sav", L"save0.sav", L"save1.sav", L"Save2.sav"}));
  }
  EXPECT_EQ(contents(program.path()), shipped) << "the program folder is as it was";
  EXPECT_EQ(contents(user()), (std::map<std::string, std::string>{{"config.xml", "the player's settings"},
                                                                   {"hiscores.txt", "A\nB\n"},
                                                                   {"replays", "/"},
                                                                   {"replays/first.txt", "into the folder made there"},
                                                                   {"savegames", "/"},
                                                                   {"savegames/Save2.sav", ""},
                                                                   {"savegames/auto0.sav", "a new game"},
                                                                   {"savegames/save0.sav", "the player's game"},
                                                                   {"savegames/save1.sav", "a new game"}}));
  EXPECT_EQ(fs::status(user()).permissions() & fs::perms::all, fs::perms::owner_all) << "the user's alone";
  EXPECT_EQ(notices, std::vector<std::string>{prefix() + program.path() +
                                              " cannot be written (Permission denied): the files the game writes "
                                              "there are kept in " + user() + ", and read from there first\n"});
  // Another run, the program folder writable now, reads them back from there and says so.
  standin::reset();
  standin::setModulePath(program.folder() + L"game.exe");
  notices.clear();
  EXPECT_EQ(read("config.xml"), "the player's settings");
  EXPECT_TRUE(replace("config.xml", "changed again"));
  EXPECT_EQ(program.read("config.xml"), "root's settings") << "the copy is the file that is written";
  EXPECT_EQ(notices, std::vector<std::string>{prefix() + "the files the game wrote for " + program.path() +
                                              " are read from " + user() + " first\n"});
}

// The rules of the program folder's files hold in the user folder: no write through a link planted
// at a name, no save through a save folder that is a link, and a file that could not be read is
// not written over, in the program folder or by a copy in the user folder; the other files go
// there all the same.
TEST_F(Installed, TheUserFolderKeepsTheRulesOfTheProgramFolder) {
  TempDir elsewhere;
  elsewhere.write("target", "outside");
  struct Case {
    const char* name;
    std::function<bool(Installed&)> plant;  // false: this machine cannot have it
    std::function<bool(Installed&)> write;
    const char* other;                       // a file that goes to the user folder all the same
  } cases[] = {
      {"a link at the name of the high scores",
       [&](Installed& t) {
         fs::create_directories(t.user());
         fs::create_symlink(elsewhere.file("target"), t.user() + "/hiscores.txt");
         return true;
       },
       [](Installed& t) {
         FILE* f = _wfopen(t.at("hiscores.txt").c_str(), L"at");
         if (f) std::fclose(f);
         return f != nullptr;
       },
       "config.xml"},
      {"a save folder that is a link",
       [&](Installed& t) {
         fs::create_directories(t.user());
         fs::create_directory_symlink(elsewhere.path(), t.user() + "/savegames");
         return true;
       },
       [](Installed& t) { return t.replace("savegames\\save1.sav", "new"); }, "config.xml"},
      {"settings that could not be read",
       [](Installed& t) {
         if (!plantUnreadable(t.program.file("config.xml"), Unreadable::NoRightToRead)) return false;
         return t.read("config.xml") == "(cannot be read)";
       },
       [](Installed& t) { return t.replace("config.xml", "defaults"); }, "hiscores.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home.path() + "/tarvenn");
    standin::reset();
    standin::setModulePath(program.folder() + L"game.exe");
    if (!c.plant(*this)) continue;
    const auto before = contents(user());
    {
      ReadOnlyFolders readOnly({program.path(), program.file("savegames")});
      PlayerRights player;
      EXPECT_FALSE(c.write(*this));
      EXPECT_TRUE(replace(c.other, "other"));
    }
    EXPECT_EQ(elsewhere.read("target"), "outside");
    EXPECT_EQ(contents(elsewhere.path()).size(), 1u);
    auto after = contents(user());
    EXPECT_EQ(after[c.other], "other");
    after.erase(c.other);
    EXPECT_EQ(after, before);
  }
}

// Where the user folder cannot be written either, the failure names both places and their reasons,
// and one line says so.
TEST_F(Installed, WhereNeitherCanBeWrittenTheFailureNamesBoth) {
  ReadOnlyFolders readOnly({program.path(), home.path()});
  PlayerRights player;
  EXPECT_FALSE(replace("config.xml", "settings"));
  EXPECT_EQ(standin::fileError(at("config.xml")),
            standin::fromUtf8(program.file("config.xml") + ": Permission denied; " + home.path() +
                              "/tarvenn: Permission denied"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(_wfopen(at("hiscores.txt").c_str(), L"at"), nullptr);
  EXPECT_EQ(notices, std::vector<std::string>{prefix() + program.path() + " cannot be written (Permission denied), nor " +
                                              home.path() + "/tarvenn (Permission denied): the files the game writes there "
                                              "are not kept\n"});
}

// Each failure of a file is told as what it is: its path as the system writes it, and its reason.
TEST(Files, AFailureNamesItsPathAndItsReason) {
  TempDir dir;
  dir.write("file.txt", "bytes");
  dir.write("folder/x", "");
  mkfifo(dir.file("fifo").c_str(), 0600);
  fs::create_symlink(dir.file("file.txt"), dir.file("link.txt"));
  fs::create_hard_link(dir.file("file.txt"), dir.file("other-name.txt"));
  auto opens = [&](const char* name, DWORD access) {
    HANDLE h = CreateFileW((dir.folder() + standin::fromUtf8(name)).c_str(), access, 0, nullptr,
                           access == GENERIC_READ ? OPEN_EXISTING : OPEN_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return h != INVALID_HANDLE_VALUE;
  };
  auto reads = [&](const char* name, size_t limit) {
    std::vector<uint8_t> bytes;
    return crt::readWholeFile((dir.folder() + standin::fromUtf8(name)).c_str(), limit, &bytes);
  };
  struct Case {
    const char* what;
    const char* name;
    std::function<bool()> fails;  // false: this machine cannot show it
    const char* reason;
    DWORD code;
  } cases[] = {
      {"missing", "none.txt", [&] { return !opens("none.txt", GENERIC_READ); }, "No such file or directory",
       ERROR_FILE_NOT_FOUND},
      {"a folder", "folder", [&] { return !opens("folder", GENERIC_READ); }, "Is a directory", 0},
      {"a FIFO", "fifo", [&] { return !opens("fifo", GENERIC_READ); }, "Not a regular file", ERROR_BAD_FILE_TYPE},
      {"no right to read", "locked.txt",
       [&] { return plantUnreadable(dir.file("locked.txt"), Unreadable::NoRightToRead) && !reads("locked.txt", 100); },
       "Permission denied", ERROR_ACCESS_DENIED},
      {"a failing read", "failing.txt",
       [&] { return plantUnreadable(dir.file("failing.txt"), Unreadable::ReadFails) && !reads("failing.txt", 100); },
       "Input/output error", ERROR_IO_DEVICE},
      {"too large", "file.txt", [&] { return !reads("file.txt", 2); }, "File too large", ERROR_FILE_TOO_LARGE},
      {"a link to write through", "link.txt", [&] { return !opens("link.txt", GENERIC_WRITE); },
       "A symbolic link is at its name", ERROR_STOPPED_ON_SYMLINK},
      {"a file of other names to write", "other-name.txt", [&] { return !opens("other-name.txt", GENERIC_WRITE); },
       "It has other names (hard links)", ERROR_TOO_MANY_LINKS},
      {"too many open files", "file.txt",
       [&] {
         rlimit kept;
         getrlimit(RLIMIT_NOFILE, &kept);
         int highest = 0;
         for (int fd = 0; fd < 4096; ++fd)
           if (fcntl(fd, F_GETFD) >= 0) highest = fd;
         rlimit tight = kept;
         tight.rlim_cur = static_cast<rlim_t>(highest + 1);
         setrlimit(RLIMIT_NOFILE, &tight);
         std::vector<int> filling;  // the free descriptors below the limit
         for (int fd; (fd = dup(0)) >= 0;) filling.push_back(fd);
         const bool failed = !opens("file.txt", GENERIC_READ);
         for (int fd : filling) close(fd);
         setrlimit(RLIMIT_NOFILE, &kept);
         return failed;
       },
       "Too many open files", ERROR_TOO_MANY_OPEN_FILES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.fails()) {
      EXPECT_TRUE(std::string(c.name) == "locked.txt" || std::string(c.name) == "failing.txt") << "it did not fail";
      continue;
    }
    const std::wstring path = dir.folder() + standin::fromUtf8(c.name);
    EXPECT_EQ(standin::fileError(path), standin::fromUtf8(dir.file(c.name) + ": " + c.reason));
    if (c.code) {
      EXPECT_EQ(GetLastError(), c.code);
    }
    wchar_t text[128];
    ASSERT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                             text, 128, nullptr),
              0u);
    EXPECT_EQ(std::wstring(text), standin::fromUtf8(c.reason));
  }
  // A full disk, as a write tells it.
  HANDLE full = CreateFileW(L"/dev/full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(full, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(full, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(standin::fileError(L"/dev/full"), L"/dev/full: No space left on device");
  CloseHandle(full);
}
