#include <gtest/gtest.h>

#include <vector>

#include "crt.h"
#include "standin.h"
#include "support/TempDir.h"
#include "windows.h"

TEST(Paths, BackslashesAndLetterCaseFindTheFile) {
  TempDir dir;
  dir.write("Scripts/Units/Tank.xml", "t");
  std::wstring root = dir.folder();
  EXPECT_EQ(standin::hostPath(root + L"scripts\\units\\TANK.XML"), dir.file("Scripts/Units/Tank.xml"));
  EXPECT_EQ(standin::hostPath(root + L"Scripts/Units/Tank.xml"), dir.file("Scripts/Units/Tank.xml"));
  // A new name keeps its own spelling behind the folders that exist.
  EXPECT_EQ(standin::hostPath(root + L"SCRIPTS\\new\\File.txt"), dir.file("Scripts/new/File.txt"));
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
  dir.write("s/sub.xml/x", "");
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((dir.folder() + L"S\\*.xml").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<std::wstring> names;
  std::vector<bool> folders;
  do {
    names.emplace_back(data.cFileName);
    folders.push_back(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  } while (FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));
  EXPECT_EQ(names, (std::vector<std::wstring>{L"A.XML", L"b.xml", L"sub.xml"}));
  EXPECT_EQ(folders, (std::vector<bool>{false, false, true}));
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
  EXPECT_EQ(GetFileSize(h, nullptr), 5u);
  char buf[8] = {};
  EXPECT_TRUE(ReadFile(h, buf, 8, &n, nullptr));
  EXPECT_EQ(n, 5u);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_BEGIN), 1u);
  EXPECT_TRUE(ReadFile(h, buf, 1, &n, nullptr));
  EXPECT_EQ(buf[0], 'e');
  CloseHandle(h);
  EXPECT_EQ(CreateFileW((dir.folder() + L"none").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
