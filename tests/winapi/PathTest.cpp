/*
 * Checks that the Windows-style path and file calls land on the host file system. Backslashed,
 * case-blind paths must resolve to the entries on disk. Find handles must list matches in a fixed
 * order with folder and link marks, and file handles must read, write and refuse a second close.
 * Narrow names must pass through code page 1252 to UTF-8 names on disk. Later tests cover the
 * flags of a C-runtime open, reads past the end, and a screen picture that replaces only a regular
 * file or nothing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "crt.h"
#include "gx.h"
#include "standin.h"
#include "support/TempDir.h"
#include "windows.h"

TEST(Paths, BackslashesAndLetterCaseFindTheFile) {
  TempDir dir;
  dir.write("Scripts/Units/Tank.xml", "t");
  std::wstring root = dir.folder();
  // Every folder and the file match regardless of case, and the result carries the spelling that
  // is on disk.
  EXPECT_EQ(standin::hostPath(root + L"scripts\\units\\TANK.XML"), dir.file("Scripts/Units/Tank.xml"));
  EXPECT_EQ(standin::hostPath(root + L"Scripts/Units/Tank.xml"), dir.file("Scripts/Units/Tank.xml"));
  // A new name keeps its own spelling behind the folders that exist.
  EXPECT_EQ(standin::hostPath(root + L"SCRIPTS\\new\\File.txt"), dir.file("Scripts/new/File.txt"));
  // _wfopen resolves paths the same way, so a mixed-case backslashed path opens the file written
  // above.
  FILE* f = _wfopen((root + L"scripts\\UNITS\\tank.xml").c_str(), L"rt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 't');
  std::fclose(f);
}

TEST(Paths, FindListsMatchesInAFixedOrderAndMarksFolders) {
  TempDir dir;
  dir.write("s/b.xml", "");
  dir.write("s/A.XML", "");
  dir.write("s/c.txt", "");
  // sub.xml is a folder because it holds x, so it matches *.xml and must be listed with the
  // directory mark.
  dir.write("s/sub.xml/x", "");
  WIN32_FIND_DATAW data;
  // The folder is given as "S", so the pattern's folder is also found regardless of case; c.txt
  // must not match.
  HANDLE h = FindFirstFileW((dir.folder() + L"S\\*.xml").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<std::wstring> names;
  std::vector<bool> folders;
  do {
    names.emplace_back(data.cFileName);
    folders.push_back(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  } while (FindNextFileW(h, &data));
  // The loop ends when FindNextFileW fails, and that failure must leave ERROR_NO_MORE_FILES.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));
  // The expected order is A.XML, b.xml, sub.xml, whatever order the files were written in.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"A.XML", L"b.xml", L"sub.xml"}));
  EXPECT_EQ(folders, (std::vector<bool>{false, false, true}));
  // A pattern with no match fails at FindFirstFileW itself instead of opening an empty search.
  EXPECT_EQ(FindFirstFileW((dir.folder() + L"s\\*.bim").c_str(), &data), INVALID_HANDLE_VALUE);
}

TEST(Files, HandleFamilyReadsWritesAndRejectsStaleHandles) {
  TempDir dir;
  std::wstring path = dir.folder() + L"f.bin";
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "hello", 5, &n, nullptr));
  EXPECT_EQ(n, 5u);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));  // already closed
  h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // GetFileSize reports the 5 bytes written before the close.
  EXPECT_EQ(GetFileSize(h, nullptr), 5u);
  char buf[8] = {};
  // Asking for 8 bytes from a 5-byte file succeeds with n set to 5; the zero fill of buf ends the
  // string for EXPECT_STREQ.
  EXPECT_TRUE(ReadFile(h, buf, 8, &n, nullptr));
  EXPECT_EQ(n, 5u);
  EXPECT_STREQ(buf, "hello");
  // SetFilePointer returns the new position, 1, so the next one-byte read gets 'e'.
  EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_BEGIN), 1u);
  EXPECT_TRUE(ReadFile(h, buf, 1, &n, nullptr));
  EXPECT_EQ(buf[0], 'e');
  CloseHandle(h);
  EXPECT_EQ(CreateFileW((dir.folder() + L"none").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // A failed open leaves ERROR_FILE_NOT_FOUND for GetLastError.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Files, NarrowFormsUseTheSystemCodePage) {
  TempDir dir;
  std::string root = dir.path() + "/";
  // "\xC4" is A with diaeresis in code page 1252; the file system holds it as UTF-8.
  EXPECT_TRUE(CreateDirectoryA((root + "\xC4rger").c_str(), nullptr));
  // Case folding covers the converted letter too: \xC4RGER finds the folder made as \xC4rger.
  EXPECT_EQ(GetFileAttributesA((root + "\xC4RGER").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  // Written in upper case, then moved below through a lower-case name.
  dir.write("ABCDEFGHX001", "1");
  dir.write("\xD0\x96.txt", "zhe");  // a letter that code page 1252 has not
  // Both the target folder and b\xE4r.txt are converted from code page 1252, and the move puts the
  // file inside the folder.
  EXPECT_TRUE(MoveFileExA((root + "abcdefghx001").c_str(), (root + "\xC4rger\\b\xE4r.txt").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  // On disk the names are UTF-8: \xC3\x84 and \xC3\xA4 are the forms of \xC4 and \xE4.
  EXPECT_EQ(dir.read("\xC3\x84rger/b\xC3\xA4r.txt"), "1");

  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((root + "*.*").c_str(), &data);  // also the names without a dot
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do names.emplace_back(data.cFileName);
  while (FindNextFileA(h, &data));
  FindClose(h);
  // "." and ".." are listed, and the name that code page 1252 cannot hold comes back as "?.txt";
  // ABCDEFGHX001 is gone after the move.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "\xC4rger", "?.txt"}));

  // B\xC4R.TXT deletes b\xE4r.txt: the match ignores case through the converted name.
  EXPECT_TRUE(DeleteFileA((root + "\xC4rger\\B\xC4R.TXT").c_str()));
  EXPECT_FALSE(DeleteFileA((root + "\xC4rger").c_str()));  // a folder is not deleted as a file
}

TEST(Files, LinksCarryTheReparsePointMark) {
  TempDir dir;
  dir.write("real/file.txt", "x");
  std::filesystem::create_directory_symlink("real", dir.file("dirlink"));
  std::filesystem::create_symlink("real/file.txt", dir.file("filelink"));
  std::filesystem::create_symlink("nowhere", dir.file("dangling"));
  std::wstring root = dir.folder();
  EXPECT_EQ(GetFileAttributesW((root + L"real").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  // A link to a folder carries both the directory mark and the reparse-point mark.
  EXPECT_EQ(GetFileAttributesW((root + L"dirlink").c_str()), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetFileAttributesW((root + L"filelink").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
  // A dangling link has only the reparse-point mark, since nothing stands where it points.
  EXPECT_EQ(GetFileAttributesW((root + L"dangling").c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
  // A path through the folder link reaches the real file, which has only its ordinary mark.
  EXPECT_EQ(GetFileAttributesW((root + L"dirlink\\file.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE);

  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((root + L"d*").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<std::pair<std::wstring, DWORD>> found;
  do found.emplace_back(data.cFileName, data.dwFileAttributes);
  while (FindNextFileW(h, &data));
  FindClose(h);
  // Only dangling and dirlink start with d; the find data keeps the reparse-point mark on both.
  EXPECT_EQ(found, (std::vector<std::pair<std::wstring, DWORD>>{
                       {L"dangling", FILE_ATTRIBUTE_REPARSE_POINT},
                       {L"dirlink", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT}}));
}

// A file, once it is known to be one, reads and writes as a plain file: the open's no-wait flag is
// gone (a file system may honour it on reads, which would then fail), append is kept.
TEST(Files, AnOpenedFileKeepsNoFlagOfItsOpen) {
  TempDir dir;
  dir.write("a.txt", "abc");
  const std::wstring path = dir.folder() + L"a.txt";
  for (const wchar_t* mode : {L"rb", L"wb", L"ab", L"r+b"}) {
    FILE* f = _wfopen(path.c_str(), mode);
    ASSERT_NE(f, nullptr);
    // F_GETFL reads the status flags of the descriptor under the FILE.
    const int flags = fcntl(fileno(f), F_GETFL);
    EXPECT_EQ(flags & O_NONBLOCK, 0) << standin::toUtf8(mode);
    // Only the "ab" mode may carry O_APPEND.
    EXPECT_EQ((flags & O_APPEND) != 0, mode[0] == L'a') << standin::toUtf8(mode);
    std::fclose(f);
  }
}

// Reading what is left of a file whose position lies past its end reads nothing.
TEST(Files, ReadingPastTheEndReadsNothing) {
  TempDir dir;
  dir.write("a.txt", "abc");
  FILE* f = _wfopen((dir.folder() + L"a.txt").c_str(), L"rb");
  ASSERT_NE(f, nullptr);
  // Seeking past the end succeeds, leaving the position at 1000 in a 3-byte file.
  ASSERT_EQ(std::fseek(f, 1000, SEEK_SET), 0);
  // The vector starts non-empty, so the check below shows that readAll empties it rather than
  // leaving it as it was.
  std::vector<uint8_t> bytes{1};
  EXPECT_TRUE(crt::readAll(f, 16, &bytes));
  EXPECT_TRUE(bytes.empty());
  std::fclose(f);
}

// The pictures and marks a test asks for are new files, renamed over a regular file or nothing:
// whatever else stands at the name (a device too, which a shot at /dev/full once replaced when run
// as root) is left as it was, and the picture fails.
TEST(Files, APictureReplacesOnlyARegularFileOrNothing) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"PictureTest";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, L"PictureTest", L"picture", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  // One frame is drawn before the cases run, so that a picture has a display to take.
  ASSERT_TRUE(GXOpenDisplay(w, GX_FULLSCREEN));
  ASSERT_NE(GXBeginDraw(), nullptr);
  GXEndDraw();
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const TempDir&, const std::string&)> plant;
    // Whether writeScreenPicture must succeed with the planted entry at the name.
    bool written;
  } cases[] = {
      {"nothing", [](const TempDir&, const std::string&) {}, true},
      {"an old picture", [](const TempDir& d, const std::string&) { d.write("shot.ppm", "old"); }, true},
      {"a folder", [](const TempDir&, const std::string& p) { fs::create_directory(p); }, false},
      {"a FIFO", [](const TempDir&, const std::string& p) { mkfifo(p.c_str(), 0600); }, false},
      {"a link to a file", [](const TempDir& d, const std::string& p) { fs::create_symlink(d.file("outside.txt"), p); },
       false},
      {"a link to nothing", [](const TempDir& d, const std::string& p) { fs::create_symlink(d.file("none"), p); }, false},
      {"a device", [](const TempDir&, const std::string& p) { mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 7)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("outside.txt", "keep me");
    const std::string shot = dir.file("shot.ppm");
    c.plant(dir, shot);
    std::error_code ec;
    // A case whose plant made nothing, such as mknod without root, is skipped; symlink_status
    // counts a link to nothing as existing.
    if (!c.written && !fs::exists(fs::symlink_status(shot, ec))) continue;  // a device needs root to make
    // The type is read without following links, so it can be compared after a refusal.
    const fs::file_type before = fs::symlink_status(shot).type();
    EXPECT_EQ(standin::writeScreenPicture(shot), c.written);
    if (c.written) {
      EXPECT_EQ(fs::symlink_status(shot).type(), fs::file_type::regular);
      // The picture must begin with a binary PPM header for 240 by 320 pixels with a maximum of
      // 255; rfind at 0 checks for that prefix.
      EXPECT_EQ(dir.read("shot.ppm").rfind("P6\n240 320\n255\n", 0), 0u);
    } else {
      // A refusal sets errno to EEXIST and leaves the entry's type unchanged.
      EXPECT_EQ(errno, EEXIST);
      EXPECT_EQ(fs::symlink_status(shot).type(), before);
    }
    EXPECT_EQ(dir.read("outside.txt"), "keep me");
    size_t entries = 0;
    // Only outside.txt and the shot may remain, so the count shows no other file was left behind;
    // an entry named none is not counted.
    for (const auto& e : fs::directory_iterator(dir.path())) entries += e.path().filename() != "none";
    EXPECT_EQ(entries, 2u) << "nothing is left beside it";
  }
  // Closes the display opened before the cases.
  GXCloseDisplay();
}
