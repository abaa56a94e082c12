// Saving under faults: every single write, flush, close and rename of a save of Frontier or of
// the settings made to fail in turn, and a process killed at random moments while it saves.
// Whatever happens, the file holds the old or the new state whole, and loads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "SaveStates.h"
#include "engine/CheckFile.h"
#include "game/UnitType.h"
#include "standin.h"
#include "support/Process.h"
#include "support/TestSys.h"

namespace fs = std::filesystem;
using standin::FileOp;

namespace {

const std::string dataDir = TVN_DATA_DIR;

struct Fault {
  FileOp op;
  const char* name;
};
const Fault faults[] = {{FileOp::Write, "write"}, {FileOp::Flush, "flush"}, {FileOp::Close, "close"},
                        {FileOp::Rename, "rename"}};

std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

bool loggedSince(size_t mark, const std::wstring& text) {
  const std::vector<std::wstring>& lines = standin::debugOutput();
  for (size_t i = mark; i < lines.size(); ++i)
    if (lines[i].find(text) != std::wstring::npos) return true;
  return false;
}

// Makes each file operation of `save` fail in turn, every call of it that a clean save makes.
// `restore` puts the old file back before each attempt. Each failure must be reported in the log
// with `report`; `check` runs after it, told which it was.
void failEachOperation(const std::function<bool()>& save, const std::function<void()>& restore,
                       const std::wstring& report, const std::function<void(const std::string&)>& check) {
  int counts[standin::fileOpCount];
  for (const Fault& f : faults) counts[static_cast<int>(f.op)] = -standin::fileOperations(f.op);
  ASSERT_TRUE(save());
  for (const Fault& f : faults) counts[static_cast<int>(f.op)] += standin::fileOperations(f.op);
  for (const Fault& f : faults) {
    ASSERT_GE(counts[static_cast<int>(f.op)], 1) << "a save makes no " << f.name;
    for (int n = 1; n <= counts[static_cast<int>(f.op)]; ++n) {
      std::string which = std::string(f.name) + " " + std::to_string(n);
      SCOPED_TRACE(which);
      restore();
      size_t mark = standin::debugOutput().size();
      standin::failFileOperation(f.op, n);
      EXPECT_FALSE(save()) << "a failed " << which << " was taken for a good save";
      standin::failFileOperation(f.op, 0);
      EXPECT_TRUE(loggedSince(mark, report)) << "the failed " << which << " was not reported";
      check(which);
    }
  }
}

// Frontier with the game's own types, read from the data folder; files are written only to `work`.
class FrontierSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::captureDebugOutput(true);
    work.enter();  // the log lands here
    standin::setModulePath(standin::fromUtf8(dataDir + "/tests"));
    sys = std::make_unique<TestSys>();
    ASSERT_TRUE(sys->attachRenderer(&pictures));
    ASSERT_TRUE(loadCheckFile());
    mission.reset(Mission::loadFile(standin::fromUtf8(dataDir + "/maps/frontier.bim").c_str(), nullptr));
    ASSERT_NE(mission, nullptr);
    slot = work.folder() + L"slot.sav";
    for (int which : {0, 1}) {
      setGameState(*mission, trailer, which);
      ASSERT_TRUE(mission->saveFile(slot.c_str(), &trailer));
      states[which] = work.read("slot.sav");
    }
    ASSERT_NE(states[0], states[1]);
  }
  void TearDown() override {
    mission.reset();
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    freeCheckFile();
    if (sys) sys->renderer = nullptr;
  }
  // The slot holds a whole game that loads; which one (0 or 1), or -1.
  int slotState() {
    std::string bytes = work.read("slot.sav");
    std::unique_ptr<Mission> back(Mission::loadFile(slot.c_str(), nullptr));
    if (!back) return -1;
    return bytes == states[0] ? 0 : bytes == states[1] ? 1 : -1;
  }

  TempDir work;
  CountingRenderer pictures;
  std::unique_ptr<TestSys> sys;
  std::unique_ptr<Mission> mission;
  GameTrailer trailer;
  std::wstring slot;
  std::string states[2];
};

}  // namespace

TEST_F(FrontierSaves, AnyFailingFileOperationKeepsTheOldGameAndIsReported) {
  auto save = [&] {
    setGameState(*mission, trailer, 1);
    return mission->saveFile(slot.c_str(), &trailer);
  };
  auto restore = [&] { work.write("slot.sav", states[0]); };
  failEachOperation(save, restore, L"Writing " + slot + L" failed", [&](const std::string& which) {
    EXPECT_EQ(slotState(), 0);
    EXPECT_EQ(entries(work.path()), (std::set<std::string>{"slot.sav", "tvn-log.txt"}))
        << "something was left behind after the failed " << which;
  });
  EXPECT_TRUE(save());
  EXPECT_EQ(slotState(), 1);
}

TEST_F(FrontierSaves, AProcessKilledWhileSavingLeavesTheOldOrTheNewGame) {
  std::mt19937 random(21);
  std::uniform_int_distribution<int> delay(0, 40);
  int seen[2] = {0, 0};
  for (int run = 0; run < 16; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    fs::remove(work.file("ready"));
    work.write("slot.sav", states[0]);
    pid_t saver = startProcess(TVN_SAVE_HELPER_EXE, {"game", dataDir, work.path()});
    ASSERT_GT(saver, 0);
    ASSERT_TRUE(waitForFile(work.file("ready"), std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    kill(saver, SIGKILL);
    int status = 0;
    waitpid(saver, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself: " << WEXITSTATUS(status);
    int state = slotState();
    ASSERT_NE(state, -1) << "the slot holds neither game";
    ++seen[state];
  }
  EXPECT_GT(seen[1], 0) << "no save was ever finished";
}

// The settings, through GenericUI::saveConfig, in a program folder of their own.
class ConfigSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::captureDebugOutput(true);
    work.enter();
    standin::setModulePath(work.folder() + L"game.exe");
    sys = std::make_unique<TestSys>();
    for (int which : {0, 1}) {
      GenericUI ui;
      setConfigState(ui, which);
      ASSERT_TRUE(ui.saveConfig());
      states[which] = work.read("config.xml");
    }
  }
  int configState() {
    std::string bytes = work.read("config.xml");
    GenericUI back;
    back.loadConfig();
    for (int which : {0, 1}) {
      GenericUI expected;
      setConfigState(expected, which);
      if (bytes == states[which] && back.intVars == expected.intVars && back.strVars == expected.strVars) return which;
    }
    return -1;
  }

  TempDir work;
  std::unique_ptr<TestSys> sys;
  std::string states[2];
};

TEST_F(ConfigSaves, AnyFailingFileOperationKeepsTheOldSettingsAndIsReported) {
  GenericUI ui;
  setConfigState(ui, 1);
  auto save = [&] { return ui.saveConfig(); };
  auto restore = [&] { work.write("config.xml", states[0]); };
  failEachOperation(save, restore, L"Cannot save " + work.folder() + L"config.xml", [&](const std::string& which) {
    EXPECT_EQ(configState(), 0);
    EXPECT_EQ(entries(work.path()), (std::set<std::string>{"config.xml", "tvn-log.txt"}))
        << "something was left behind after the failed " << which;
  });
  EXPECT_TRUE(save());
  EXPECT_EQ(configState(), 1);
}

TEST_F(ConfigSaves, AProcessKilledWhileSavingLeavesTheOldOrTheNewSettings) {
  std::mt19937 random(21);
  std::uniform_int_distribution<int> delay(0, 40);
  int seen[2] = {0, 0};
  for (int run = 0; run < 16; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    fs::remove(work.file("ready"));
    work.write("config.xml", states[0]);
    pid_t saver = startProcess(TVN_SAVE_HELPER_EXE, {"config", work.path()});
    ASSERT_GT(saver, 0);
    ASSERT_TRUE(waitForFile(work.file("ready"), std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    kill(saver, SIGKILL);
    int status = 0;
    waitpid(saver, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself: " << WEXITSTATUS(status);
    int state = configState();
    ASSERT_NE(state, -1) << "config.xml holds neither state";
    ++seen[state];
  }
  EXPECT_GT(seen[1], 0) << "no save was ever finished";
}
