/*
 * Checks writeLog: each call sends one line to the debugger output exactly as formatted, long
 * lines are cut, a Logging setting of zero hides output once a UI is set, and a log file that
 * cannot be opened does not stop the output.
 */
#include <gtest/gtest.h>

#include "engine/GenericUI.h"
#include "engine/Log.h"
#include "standin.h"
#include "support/TestSys.h"

TEST(Log, LinesReachTheDebuggerOutputExactlyAsFormatted) {
  TempDir dir;
  dir.enter();
  standin::captureDebugOutput(true);
  writeLog(L"%S = %d\n", "units", 5);
  ASSERT_EQ(standin::debugOutput().size(), 1u);
  EXPECT_EQ(standin::debugOutput()[0], L"units = 5\n");
  writeLog(L"%s", std::wstring(5000, L'z').c_str());
  // A line of 5000 characters reaches the debugger cut to 4095 characters.
  EXPECT_EQ(standin::debugOutput()[1].size(), 4095u);
}

TEST(Log, LoggingSettingZeroSilencesEverythingOnceTheUIExists) {
  ProgramFolder program;
  program.dir.enter();
  standin::captureDebugOutput(true);
  TestSys s;
  GenericUI ui;
  s.setUI(&ui);
  writeLog(L"hidden\n");
  EXPECT_TRUE(standin::debugOutput().empty());
  EXPECT_EQ(ui.intVars.count(L"Logging"), 1u);  // the read added the setting
  ui.setIntVar(L"Logging", 1);
  writeLog(L"shown\n");
  EXPECT_EQ(standin::debugOutput().size(), 1u);
  s.setUI(nullptr);
}

TEST(Log, UnopenableFileIsIgnored) {
  TempDir dir;
  dir.write("tvn-log.txt/blocker", "");  // a folder where the file should be
  dir.enter();
  standin::captureDebugOutput(true);
  writeLog(L"still here\n");
  EXPECT_EQ(standin::debugOutput().size(), 1u);
}
