// What a hostile environment puts where the game expects one of its files, for the tables that
// check every reader refuses it at once: a folder, a FIFO that nobody writes, a link to the
// endless /dev/zero, and a sparse file larger than any reader takes (it costs no disk).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

enum class Hostile { Folder, Fifo, EndlessDevice, Huge };

// `reason` is the system's word for the refusal, as a failure message gives it.
struct HostileCase {
  Hostile kind;
  const char* name;
  const wchar_t* reason;
};
inline constexpr HostileCase hostileFiles[] = {{Hostile::Folder, "a folder", L"Is a directory"},
                                               {Hostile::Fifo, "a FIFO", L"Not a regular file"},
                                               {Hostile::EndlessDevice, "a link to /dev/zero", L"Not a regular file"},
                                               {Hostile::Huge, "a sparse file of 1 GiB", L"File too large"}};

// Puts the thing at `path` in place of whatever was there (folders on the way are created).
void plantHostile(const std::string& path, Hostile kind);

// The table of a reader: for each case, plants it at `path` and runs `read` (which checks that the
// file was refused) under a HangGuard, traced with the case's name. An exception fails the case.
void forEachHostileFile(const std::string& path, const std::function<void(const HostileCase&)>& read);

// Files that are there but cannot be read, as on a failing disk or without the right to read
// them: a link (only the way to put such a file at a name) to /proc/self/mem, whose read at its
// start fails with EIO, or to a write-only attribute of /sys, which nobody may open to read, root
// neither.
enum class Unreadable { ReadFails, NoRightToRead };
struct UnreadableCase {
  Unreadable kind;
  const char* name;
  const wchar_t* reason;
};
inline constexpr UnreadableCase unreadableFiles[] = {
    {Unreadable::ReadFails, "a file whose read fails with EIO", L"Input/output error"},
    {Unreadable::NoRightToRead, "a file nobody may read", L"Permission denied"}};
// Puts it at `path` in place of whatever was there; false when this machine has no such file.
bool plantUnreadable(const std::string& path, Unreadable kind);

// Folders a player's system may hold, which every program takes as the games do: a name with
// Cyrillic letters and an emoji, one with a byte that is no UTF-8 (as older systems wrote Latin-1),
// and folders in folders (each name within the system's 255 bytes) whose path is `length` bytes in
// all. The paths lie in `base`; nothing is made.
struct PlayerFolder {
  const char* what;
  std::string path;
};
std::vector<PlayerFolder> playerFolders(const std::string& base, size_t length);

// The file rights of an ordinary player, for this thread and the programs it starts, until the
// object ends: for root, without the capabilities that pass over a file's mode, so that a folder
// of mode 0555 refuses it as it refuses a player (as the player of a game root installed). Nothing
// changes for another user.
class PlayerRights {
 public:
  PlayerRights();
  ~PlayerRights();
  PlayerRights(const PlayerRights&) = delete;
  PlayerRights& operator=(const PlayerRights&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// Folders made unwritable (mode 0555, as a folder a distribution installs) until the object ends,
// and writable again then, so that their test folders can be removed.
class ReadOnlyFolders {
 public:
  explicit ReadOnlyFolders(std::vector<std::string> paths);
  ~ReadOnlyFolders();
  ReadOnlyFolders(const ReadOnlyFolders&) = delete;
  ReadOnlyFolders& operator=(const ReadOnlyFolders&) = delete;

 private:
  std::vector<std::string> paths_;
};

// Turns a hang into a failure: when the scope has not ended after `limit`, the process says what
// hung and ends with exit code 1. A reader blocked on a FIFO never returns, so nothing else could
// report it. The limit is generous: a reader that refuses at once never comes near it.
class HangGuard {
 public:
  explicit HangGuard(std::string what, std::chrono::seconds limit = std::chrono::seconds(60));
  ~HangGuard();
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
  std::thread watcher_;
};
