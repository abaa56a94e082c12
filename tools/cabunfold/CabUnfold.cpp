#include "tools/cabunfold/CabUnfold.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <set>
#include <vector>

#include "crt.h"
#include "standin.h"
#include "tools/cabunfold/SetupFile.h"

namespace {

// A real setup file is a few kilobytes; anything this large is not one.
constexpr size_t maxSetupFileSize = 64u << 20;

// path (x): the folder path followed by a backslash and x.
std::wstring path(const std::wstring& folder, const std::wstring& x) { return folder + L"\\" + x; }

// A text of the setup file, which is in the system code page.
std::wstring wide(const std::string& text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), n);
  out.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
  return out;
}

// Names compared as the Windows file system does, for the letters of the system code page
// (1252): ASCII and the accented capitals.
std::wstring folded(std::wstring name) {
  for (wchar_t& c : name)
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<wchar_t>(c + 32);
  return name;
}

// The number an entry's name gives it, or -1 when the name is no member's; folders are ignored.
int memberNumber(const WIN32_FIND_DATAW& entry) {
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  const wchar_t* name = entry.cFileName;
  if (std::wcslen(name) != 12) return -1;
  for (int i = 9; i < 12; ++i)
    if (name[i] < L'0' || name[i] > L'9') return -1;
  return 100 * (name[9] - L'0') + 10 * (name[10] - L'0') + (name[11] - L'0');
}

// Only a regular file is a member: a link or a FIFO with a member's name stays where it is.
bool regularFile(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

// Makes the folder when it is missing (noted in `made`). It must then be a real folder: a link
// could lead out.
bool ensureFolder(const std::wstring& folder, std::vector<std::wstring>& made) {
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (CreateDirectoryW(folder.c_str(), nullptr)) made.push_back(folder);
    attributes = GetFileAttributesW(folder.c_str());
  }
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Moves one member to the place its record gives; false when it stays where it is, and then the
// folders made for it go again (a target too long to make, say, leaves no empty folders).
// `waiting` holds the folded names of the entries not moved yet, `written` the folded targets
// (relative to the folder) that this run has put a member at: a second member for one of them
// would replace the first, which would then be lost.
bool moveMember(const std::wstring& folder, const std::wstring& source, const SetupFileRecord& record,
                const SetupFile& setup, const std::set<std::wstring>& waiting, std::set<std::wstring>& written) {
  if (!isBareName(record.name) || setup.unsafeDirectories.count(record.directory)) return false;
  if (!regularFile(GetFileAttributesW(path(folder, source).c_str()))) return false;
  auto directory = setup.setupDirectories.find(record.directory);
  const std::wstring relative = wide(directory == setup.setupDirectories.end() ? "" : directory->second);
  const std::wstring name = wide(record.name);

  std::vector<std::wstring> made;
  auto stays = [&made] {
    for (auto f = made.rbegin(); f != made.rend(); ++f) RemoveDirectoryW(f->c_str());
    return false;
  };
  // Every missing level is made, not only the last.
  std::wstring targetFolder = folder;
  for (size_t start = 0, end; (end = relative.find(L'\\', start)) != std::wstring::npos; start = end + 1) {
    targetFolder = path(targetFolder, relative.substr(start, end - start));
    if (!ensureFolder(targetFolder, made)) return stays();
  }
  if (relative.empty() && waiting.count(folded(name)) && folded(name) != folded(source))
    return stays();  // it would replace the setup file or an entry that has yet to move
  const std::wstring target = folded(relative + name);
  if (written.count(target)) return stays();
  if (!MoveFileExW(path(folder, source).c_str(), path(targetFolder, name).c_str(), MOVEFILE_REPLACE_EXISTING))
    return stays();
  written.insert(target);
  return true;
}

// Whether a record whose member is not in the folder had it moved by an earlier run: its target
// holds a regular file that this run did not put there. Otherwise the member was never extracted,
// and the setup file must stay for the run that has it.
bool movedBefore(const std::wstring& folder, const SetupFileRecord& record, const SetupFile& setup,
                 const std::set<std::wstring>& written) {
  if (!isBareName(record.name) || setup.unsafeDirectories.count(record.directory)) return false;
  auto directory = setup.setupDirectories.find(record.directory);
  const std::wstring target = wide((directory == setup.setupDirectories.end() ? "" : directory->second) + record.name);
  if (written.count(folded(target))) return false;
  return regularFile(GetFileAttributesW(path(folder, target).c_str()));
}

// Why a folder cannot be listed, as far as the system tells.
std::string whyNotListed(const std::wstring& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "no such folder"
           : error == ERROR_ACCESS_DENIED                                  ? "permission denied"
                                                                           : "the system refused it";
  }
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? "the system refused to list it" : "not a folder";
}

}  // namespace

bool unfoldCabinetFolder(const std::wstring& folder, std::string* note) {
  std::string ignored;
  std::string& why = note ? *note : ignored;
  why.clear();
  // Named as the system names it: a byte that is no UTF-8 is that byte again, not U+FFFD.
  const std::string shown = standin::hostPath(folder);
  if (folder.empty()) {  // not the root of the drive
    why = "no folder given: cabunfold FOLDER";
    return false;
  }
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(path(folder, L"*.*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    why = shown + " cannot be listed: " + whyNotListed(folder);
    return false;
  }
  // The members by number; a number that more than one entry carries names none of them (which
  // one the setup file means cannot be told), and neither does one that is no regular file.
  std::map<int, std::wstring> fileNumbers;
  std::set<int> unclear;
  std::set<std::wstring> waiting, written;
  do {
    const int number = memberNumber(entry);
    if (number < 0) continue;
    waiting.insert(folded(entry.cFileName));
    if (fileNumbers.count(number) || !regularFile(entry.dwFileAttributes)) unclear.insert(number);
    fileNumbers[number] = entry.cFileName;
  } while (FindNextFileW(search, &entry));
  FindClose(search);

  auto setupMember = fileNumbers.find(0);
  if (setupMember == fileNumbers.end()) {
    why = shown + " holds no setup file (a member whose name ends in 000): nothing moved";
    return false;
  }
  if (unclear.count(0)) {
    why = shown + " holds no setup file that can be told: two members end in 000, or the one is no regular file";
    return false;
  }
  const std::wstring setupPath = path(folder, setupMember->second);
  std::vector<unsigned char> bytes;
  SetupFile setup;
  FILE* file = _wfopen(setupPath.c_str(), L"rb");
  if (!file) {
    why = "the setup file " + standin::toUtf8(setupMember->second) + " cannot be opened: " + std::strerror(errno);
    return false;
  }
  const bool read = crt::readAll(file, maxSetupFileSize, &bytes);
  std::fclose(file);
  if (!read || !readSetupFile(bytes, setup)) {
    why = "the setup file " + standin::toUtf8(setupMember->second) +
          (read ? " is damaged (its header counts records past its end)" : " cannot be read whole") + ": nothing moved";
    return false;
  }

  size_t named = 0, staying = 0;
  for (const SetupFileRecord& record : setup.files) {
    auto member = fileNumbers.find(record.number);
    // The setup file itself is never moved; a number without a member has nothing to move now.
    if (record.number == 0) continue;
    ++named;
    if (member == fileNumbers.end()) {
      if (!movedBefore(folder, record, setup, written)) ++staying;
      continue;
    }
    if (!unclear.count(record.number) && moveMember(folder, member->second, record, setup, waiting, written))
      waiting.erase(folded(member->second));
    else
      ++staying;
  }
  if (staying == 0) DeleteFileW(setupPath.c_str());
  else
    why = std::to_string(staying) + " of the " + std::to_string(named) + " members the setup file " +
          standin::toUtf8(setupMember->second) + " names are not in place (missing, or refused): it stays for another run";
  return true;
}

std::wstring folderFromCommandLine(const std::wstring& commandLine) {
  if (commandLine.size() >= 2 && commandLine.front() == L'"' && commandLine.back() == L'"')
    return commandLine.substr(1, commandLine.size() - 2);
  return commandLine;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  std::string note;
  const bool acted = unfoldCabinetFolder(folderFromCommandLine(commandLine ? commandLine : L""), &note);
  if (!note.empty()) std::fprintf(stderr, "cabunfold: %s\n", note.c_str());
  return acted ? kActedOn : kNothingDone;
}
