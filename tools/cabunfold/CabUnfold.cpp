#include "tools/cabunfold/CabUnfold.h"

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "crt.h"
#include "tools/cabunfold/SetupFile.h"

namespace {

// A real setup file is a few kilobytes; anything this large is not one.
constexpr size_t maxSetupFileSize = 64u << 20;

// path (x): the folder path followed by a backslash and x.
std::string path(const std::string& folder, const std::string& x) { return folder + "\\" + x; }

std::wstring wide(const std::string& text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), n);
  out.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
  return out;
}

// Names compared as the Windows file system does, for the letters of the system code page
// (1252): ASCII and the accented capitals.
std::string folded(std::string name) {
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 32);
  }
  return name;
}

// The number an entry's name gives it, or -1 when the name is no member's; folders are ignored.
int memberNumber(const WIN32_FIND_DATAA& entry) {
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  const char* name = entry.cFileName;
  if (std::strlen(name) != 12) return -1;
  for (int i = 9; i < 12; ++i)
    if (name[i] < '0' || name[i] > '9') return -1;
  return 100 * (name[9] - '0') + 10 * (name[10] - '0') + (name[11] - '0');
}

// Only a regular file is a member: a link or a FIFO with a member's name stays where it is.
bool regularFile(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

// Makes the folder when it is missing (noted in `made`). It must then be a real folder: a link
// could lead out.
bool ensureFolder(const std::string& folder, std::vector<std::string>& made) {
  DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (CreateDirectoryA(folder.c_str(), nullptr)) made.push_back(folder);
    attributes = GetFileAttributesA(folder.c_str());
  }
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Moves one member to the place its record gives; false when it stays where it is, and then the
// folders made for it go again (a target too long to make, say, leaves no empty folders).
// `waiting` holds the folded names of the entries not moved yet, `written` the folded targets
// (relative to the folder) that this run has put a member at: a second member for one of them
// would replace the first, which would then be lost.
bool moveMember(const std::string& folder, const std::string& source, const SetupFileRecord& record,
                const SetupFile& setup, const std::set<std::string>& waiting, std::set<std::string>& written) {
  if (!isBareName(record.name) || setup.unsafeDirectories.count(record.directory)) return false;
  if (!regularFile(GetFileAttributesA(path(folder, source).c_str()))) return false;
  auto directory = setup.setupDirectories.find(record.directory);
  std::string relative = directory == setup.setupDirectories.end() ? "" : directory->second;

  std::vector<std::string> made;
  auto stays = [&made] {
    for (auto f = made.rbegin(); f != made.rend(); ++f) RemoveDirectoryA(f->c_str());
    return false;
  };
  // Every missing level is made, not only the last.
  std::string targetFolder = folder;
  for (size_t start = 0, end; (end = relative.find('\\', start)) != std::string::npos; start = end + 1) {
    targetFolder = path(targetFolder, relative.substr(start, end - start));
    if (!ensureFolder(targetFolder, made)) return stays();
  }
  if (relative.empty() && waiting.count(folded(record.name)) && folded(record.name) != folded(source))
    return stays();  // it would replace the setup file or an entry that has yet to move
  const std::string target = folded(relative + record.name);
  if (written.count(target)) return stays();
  if (!MoveFileExA(path(folder, source).c_str(), path(targetFolder, record.name).c_str(), MOVEFILE_REPLACE_EXISTING))
    return stays();
  written.insert(target);
  return true;
}

// Whether a record whose member is not in the folder had it moved by an earlier run: its target
// holds a regular file that this run did not put there. Otherwise the member was never extracted,
// and the setup file must stay for the run that has it.
bool movedBefore(const std::string& folder, const SetupFileRecord& record, const SetupFile& setup,
                 const std::set<std::string>& written) {
  if (!isBareName(record.name) || setup.unsafeDirectories.count(record.directory)) return false;
  auto directory = setup.setupDirectories.find(record.directory);
  const std::string relative = directory == setup.setupDirectories.end() ? "" : directory->second;
  if (written.count(folded(relative + record.name))) return false;
  return regularFile(GetFileAttributesA(path(folder, relative + record.name).c_str()));
}

}  // namespace

bool unfoldCabinetFolder(const std::string& folder) {
  if (folder.empty()) return false;  // not the root of the drive
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(path(folder, "*.*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  // The members by number; a number that more than one entry carries names none of them (which
  // one the setup file means cannot be told), and neither does one that is no regular file.
  std::map<int, std::string> fileNumbers;
  std::set<int> unclear;
  std::set<std::string> waiting, written;
  do {
    const int number = memberNumber(entry);
    if (number < 0) continue;
    waiting.insert(folded(entry.cFileName));
    if (fileNumbers.count(number) || !regularFile(entry.dwFileAttributes)) unclear.insert(number);
    fileNumbers[number] = entry.cFileName;
  } while (FindNextFileA(search, &entry));
  FindClose(search);

  auto setupMember = fileNumbers.find(0);
  if (setupMember == fileNumbers.end() || unclear.count(0)) return false;
  const std::string setupPath = path(folder, setupMember->second);
  std::vector<unsigned char> bytes;
  SetupFile setup;
  if (!crt::readWholeFile(wide(setupPath).c_str(), maxSetupFileSize, &bytes) || !readSetupFile(bytes, setup))
    return false;

  bool everyMemberMoved = true;
  for (const SetupFileRecord& record : setup.files) {
    auto member = fileNumbers.find(record.number);
    // The setup file itself is never moved; a number without a member has nothing to move now.
    if (record.number == 0) continue;
    if (member == fileNumbers.end()) {
      if (!movedBefore(folder, record, setup, written)) everyMemberMoved = false;
      continue;
    }
    if (!unclear.count(record.number) && moveMember(folder, member->second, record, setup, waiting, written))
      waiting.erase(folded(member->second));
    else
      everyMemberMoved = false;
  }
  if (everyMemberMoved) DeleteFileA(setupPath.c_str());
  return true;
}

std::string folderFromCommandLine(const std::string& commandLine) {
  if (commandLine.size() >= 2 && commandLine.front() == '"' && commandLine.back() == '"')
    return commandLine.substr(1, commandLine.size() - 2);
  return commandLine;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  return unfoldCabinetFolder(folderFromCommandLine(commandLine ? commandLine : "")) ? 1 : 0;
}
