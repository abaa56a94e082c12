// Shell execution and the platform type query.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "standin.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "windows.h"

namespace {

SHELLEXECUTEINFO openInfo(const std::wstring& file) {
  SHELLEXECUTEINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"Open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOW;
  return info;
}

TEST(ShellExecute, StartsTheProgramItselfWithoutArguments) {
  TempDir dir;
  // A name a shell would read as two commands: started as one program, nothing else runs.
  writeFakeProgram(dir.file("run me; touch pwned"));
  std::wstring file = dir.folder() + L"run me; touch pwned.exe";  // ".exe" finds the Linux program
  SHELLEXECUTEINFO info = openInfo(file);
  ASSERT_TRUE(ShellExecuteEx(&info));
  EXPECT_GT(reinterpret_cast<intptr_t>(info.hInstApp), 32);
  ASSERT_NE(info.hProcess, nullptr);
  ASSERT_TRUE(waitForFile(dir.file("run me; touch pwned.started")));
  EXPECT_EQ(dir.read("run me; touch pwned.started"), "0\n");
  while (waitpid(-1, nullptr, 0) > 0) {
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_TRUE(CloseHandle(info.hProcess));
  EXPECT_FALSE(CloseHandle(info.hProcess));
}

// The program started has every signal at its default, whatever this one ignores for its own sake.
TEST(ShellExecute, TheProgramGetsTheDefaultSignalsBack) {
  TempDir dir;
  std::ofstream(dir.file("signals")) << "#!/bin/sh\ngrep '^SigIgn:' /proc/$$/status > \"$0.writing\"\n"
                                     << "mv \"$0.writing\" \"$0.seen\"\n";
  std::filesystem::permissions(dir.file("signals"), std::filesystem::perms::owner_all);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  const std::wstring file = dir.folder() + L"signals";
  SHELLEXECUTEINFO info = openInfo(file);
  ASSERT_TRUE(ShellExecuteEx(&info));
  ASSERT_TRUE(waitForFile(dir.file("signals.seen")));
  CloseHandle(info.hProcess);
  std::istringstream seen(dir.read("signals.seen"));
  for (std::string name, mask; seen >> name >> mask;) {
    const unsigned long long bits = std::stoull(mask, nullptr, 16);
    EXPECT_EQ(bits & (1ull << (SIGPIPE - 1)), 0u) << name;
    EXPECT_EQ(bits & (1ull << (SIGXFSZ - 1)), 0u) << name;
  }
}

TEST(ShellExecute, RefusesWhatItCannotStartAsAProgram) {
  TempDir dir;
  dir.write("data.txt", "not a program");
  writeFakeProgram(dir.file("game"));
  struct Case {
    const char* what;
    std::function<void(SHELLEXECUTEINFO&)> change;
    DWORD error;
  };
  std::wstring missing = dir.folder() + L"missing.exe", text = dir.folder() + L"data.txt";
  std::vector<Case> cases = {
      {"a missing program", [&](SHELLEXECUTEINFO& i) { i.lpFile = missing.c_str(); }, ERROR_FILE_NOT_FOUND},
      {"a folder", [&](SHELLEXECUTEINFO& i) { i.lpFile = L"/"; }, ERROR_FILE_NOT_FOUND},
      {"a file that is not executable", [&](SHELLEXECUTEINFO& i) { i.lpFile = text.c_str(); }, ERROR_ACCESS_DENIED},
      {"parameters", [](SHELLEXECUTEINFO& i) { i.lpParameters = L"--x"; }, ERROR_INVALID_PARAMETER},
      {"a working folder", [](SHELLEXECUTEINFO& i) { i.lpDirectory = L"/tmp"; }, ERROR_INVALID_PARAMETER},
      {"another verb", [](SHELLEXECUTEINFO& i) { i.lpVerb = L"print"; }, ERROR_INVALID_PARAMETER},
      {"a wrong size", [](SHELLEXECUTEINFO& i) { i.cbSize = 60; }, ERROR_INVALID_PARAMETER},
  };
  std::wstring game = dir.folder() + L"game.exe";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SHELLEXECUTEINFO info = openInfo(game);
    c.change(info);
    SetLastError(0);
    EXPECT_FALSE(ShellExecuteEx(&info));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(info.hProcess, nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("game.started")));
}

TEST(ShellExecute, AWebPageGoesWholeToTheDesktopsOpener) {
  standin::reset();
  // Headless, the request is only recorded: the address whole, as one argument would carry it.
  const std::wstring page = L"https://tarvenn.example.org/forum/?a=1;touch pwned";
  SHELLEXECUTEINFO info = openInfo(page);
  ASSERT_TRUE(ShellExecuteEx(&info));
  EXPECT_GT(reinterpret_cast<intptr_t>(info.hInstApp), 32);
  EXPECT_EQ(info.hProcess, nullptr);
  EXPECT_EQ(standin::callLog(), std::vector<std::string>{"open page https://tarvenn.example.org/forum/?a=1;touch pwned"});
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  // Other schemes are no pages: they are looked for as programs.
  const std::wstring local = L"file:///etc/passwd";
  SHELLEXECUTEINFO file = openInfo(local);
  EXPECT_FALSE(ShellExecuteEx(&file));
  EXPECT_EQ(standin::callLog().size(), 1u);
}

TEST(PlatformType, TheAnswerComesFromTheEnvironment) {
  WCHAR reply[64];
  {
    ScopedEnv type("TVN_PLATFORM_TYPE", std::string("Smartphone"));
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof reply, reply, 0));
    EXPECT_STREQ(reply, L"Smartphone");
    // Too small for the text and its terminator: nothing is written.
    reply[0] = L'?';
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 10 * sizeof(WCHAR), reply, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(reply[0], L'?');
  }
  for (std::optional<std::string> unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedEnv type("TVN_PLATFORM_TYPE", unset);
    reply[0] = 0;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof reply, reply, 0));
    EXPECT_EQ(reply[0], 0);
  }
}

}  // namespace
