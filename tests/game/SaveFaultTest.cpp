// Saving under faults: every single write, flush, close and rename of a save of Frontier or of
// the settings made to fail in turn, and a process killed at random moments while it saves.
// Whatever happens, the file holds the old or the new state whole, and loads.
#include <gtest/gtest.h>
#include <algorithm>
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

// `reason` is what the system says of the failure planned (a write that fails halfway: a full disk).
struct Fault {
  FileOp op;
  const char* name;
  const wchar_t* reason;
};
const Fault faults[] = {{FileOp::Write, "write", L"No space left on device"},
                        {FileOp::Flush, "flush", L"Input/output error"},
                        {FileOp::Close, "close", L"Input/output error"},
                        {FileOp::Rename, "rename", L"Input/output error"}};

std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// A path as the log writes it.
std::wstring shown(std::wstring path) {
  std::replace(path.begin(), path.end(), L'\\', L'/');
  return path;
}

bool loggedSince(size_t mark, const std::wstring& text) {
  const std::vector<std::wstring>& lines = standin::debugOutput();
  for (size_t i = mark; i < lines.size(); ++i)
    if (lines[i].find(text) != std::wstring::npos) return true;
  return false;
}

// Makes each file operation of `save` fail in turn, every call of it that a clean save makes.
// `restore` puts the old file back before each attempt. Each failure must be reported in the log
// with `report` followed by the system's reason; `check` runs after it, told which it was.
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
      EXPECT_TRUE(loggedSince(mark, report + f.reason)) << "the failed " << which << " was not reported";
      check(which);
    }
  }
}

// Starts the saver helper of `kind` in the folder, kills it `ms` milliseconds after its first save
// began, and gives its wait status (-1 when it never got there).
int killSaverOnceSaving(TempDir& work, const char* kind, int ms) {
  fs::remove(work.file("ready"));
  const pid_t saver = startProcess(TVN_SAVE_HELPER_EXE, {kind, work.path()});
  if (saver <= 0) return -1;
  const bool ready = waitForFile(work.file("ready"));
  if (ready) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  kill(saver, SIGKILL);
  int status = 0;
  waitpid(saver, &status, 0);
  return ready ? status : -1;
}

// Starts the saver helper of `kind` in the folder 16 times, each from what `reset` leaves, and
// kills it after a random moment; `state` then tells which state the file holds whole (0 the old,
// 1 the new, -1 neither), which must be one of the two every time. A last run kills it only once
// its first save has finished, however long that takes, and must find the new state.
void killSaversAtRandom(TempDir& work, const char* kind, const std::function<void()>& reset,
                        const std::function<int()>& state) {
  std::mt19937 random(21);
  std::uniform_int_distribution<int> delay(0, 40);
  for (int run = 0; run < 16; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    reset();
    const int status = killSaverOnceSaving(work, kind, delay(random));
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself: " << WEXITSTATUS(status);
    ASSERT_NE(state(), -1) << "the file holds neither state";
  }
  fs::remove(work.file("saved"));
  reset();
  pid_t saver = startProcess(TVN_SAVE_HELPER_EXE, {kind, "pause", work.path()});
  ASSERT_GT(saver, 0);
  const bool saved = waitForFile(work.file("saved"));
  kill(saver, SIGKILL);
  waitpid(saver, nullptr, 0);
  ASSERT_TRUE(saved);
  EXPECT_EQ(state(), 1) << "a finished save is not in the file";
}

// Two games on one program folder, as when the single-instance check cannot see the other: a saver
// of `kind` saves over and over while a second one on the same files is started and killed at
// random moments, eight times. No save of the first ever fails (it would end with 2), the second
// never fails before it is killed, and after every kill the file holds one state whole (`state`).
// The second starts only once the first has made `madeFirst` (null: at once), the last of the
// files `state` reads to appear, however slow the machine.
void twoSaversOnOneFolder(TempDir& work, const char* kind, const char* madeFirst, const std::function<int()>& state) {
  fs::remove(work.file("ready"));
  const pid_t steady = startProcess(TVN_SAVE_HELPER_EXE, {kind, work.path()});
  ASSERT_GT(steady, 0);
  ASSERT_TRUE(waitForFile(work.file("ready")));
  if (madeFirst) {
    ASSERT_TRUE(waitForFile(work.file(madeFirst)));
  }
  std::mt19937 random(34);
  std::uniform_int_distribution<int> delay(0, 60);
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int status = killSaverOnceSaving(work, kind, delay(random));
    EXPECT_TRUE(WIFSIGNALED(status)) << "a save of the second game failed: " << WEXITSTATUS(status);
    EXPECT_EQ(waitpid(steady, &status, WNOHANG), 0) << "a save of the first game failed";
    EXPECT_NE(state(), -1) << "the file holds neither state";
  }
  kill(steady, SIGKILL);
  waitpid(steady, nullptr, 0);
  EXPECT_NE(state(), -1) << "the file holds neither state";
}

// Frontier as the game runs it, in a program folder whose data are links to the shipped data/;
// the game's saves land in its own savegames folder.
class FrontierSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::captureDebugOutput(true);
    work.enter();  // the log lands here
    for (const char* entry : {"scripts", "textures", "maps", "checkfile.bin"})
      fs::create_symlink(fs::path(dataDir) / entry, work.file(entry));
    fs::create_directory(work.file("savegames"));
    standin::setModulePath(work.folder() + L"game.exe");
    sys = std::make_unique<TestSys>();
    ASSERT_TRUE(sys->attachRenderer(&pictures));
    ASSERT_TRUE(loadCheckFile());
    ASSERT_TRUE(game.loadMap(L"maps\\frontier.bim"));
    slot = work.folder() + L"savegames\\slot.sav";
    for (int which : {0, 1}) {
      ASSERT_TRUE(saveGameState(game, which));
      states[which] = work.read("savegames/slot.sav");
      ASSERT_TRUE(game.autoSave());
      autoStates[which] = work.read("savegames/auto1.sav");
    }
    ASSERT_NE(states[0], states[1]);
    ASSERT_NE(autoStates[0], autoStates[1]);
    fs::remove(work.file("savegames/auto0.sav"));
    fs::remove(work.file("savegames/auto1.sav"));
  }
  void TearDown() override {
    game.forgetMissionState();
    delete game.mission;
    game.mission = nullptr;
    game.flags = 0;
    game.campaignTurns = game.turnsAtMapStart = 0;
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    freeCheckFile();
    if (sys) sys->renderer = nullptr;
  }
  // The file of savegames\ holds a whole game of the two that loads; which one (0 or 1), or -1.
  int fileState(const std::string& name, const std::string (&of)[2]) {
    std::string bytes = work.read("savegames/" + name);
    std::unique_ptr<Mission> back(Mission::loadFile(standin::fromUtf8(work.file("savegames/" + name)).c_str(), nullptr));
    if (!back) return -1;
    return bytes == of[0] ? 0 : bytes == of[1] ? 1 : -1;
  }
  int slotState() { return fileState("slot.sav", states); }

  TempDir work;
  CountingRenderer pictures;
  std::unique_ptr<TestSys> sys;
  std::wstring slot;
  std::string states[2], autoStates[2];
};

}  // namespace

TEST_F(FrontierSaves, AnyFailingFileOperationKeepsTheOldGameAndIsReported) {
  auto save = [&] { return saveGameState(game, 1); };
  auto restore = [&] { work.write("savegames/slot.sav", states[0]); };
  failEachOperation(save, restore, L"The game could not be saved: " + shown(slot) + L": ", [&](const std::string& which) {
    EXPECT_EQ(slotState(), 0);
    EXPECT_EQ(entries(work.file("savegames")), std::set<std::string>{"slot.sav"})
        << "something was left behind after the failed " << which;
  });
  EXPECT_TRUE(save());
  EXPECT_EQ(slotState(), 1);
}

// A folder whose flush fails once the new file has taken the old one's place (a failing disk): the
// file holds the new state, so the game takes it for saved, as the player must be told, and the
// log names the failed flush and its reason. So for a save, the copy that keeps the older
// automatic save, and the settings.
TEST_F(FrontierSaves, AFolderFlushThatFailsAfterTheRenameLeavesTheNewFileAndIsNoFailure) {
  work.write("savegames/slot.sav", states[0]);
  work.write("savegames/auto1.sav", autoStates[0]);
  GenericUI ui;
  setConfigState(ui, 1);
  struct {
    const char* file;
    std::function<bool()> save;
    std::function<bool()> holdsTheNewState;
  } cases[] = {
      {"savegames/slot.sav", [&] { return saveGameState(game, 1); }, [&] { return slotState() == 1; }},
      {"savegames/auto0.sav", [&] { return CopyFileW((work.folder() + L"savegames\\auto1.sav").c_str(),
                                                      (work.folder() + L"savegames\\auto0.sav").c_str(), FALSE) != 0; },
       [&] { return fileState("auto0.sav", autoStates) == 0; }},
      {"config.xml", [&] { return ui.saveConfig(); }, [&] { return work.read("config.xml").find("PlayerName") != std::string::npos; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    standin::failFileOperation(FileOp::FolderFlush, 1);
    EXPECT_TRUE(c.save());
    EXPECT_TRUE(c.holdsTheNewState());
    EXPECT_NE(work.read("tvn-log.txt").find(work.file(c.file) + " is written, but its folder could not be flushed to "
                                            "the disk: Input/output error"),
              std::string::npos)
        << work.read("tvn-log.txt");
  }
}

// The saver writes the slot, then the automatic save (which first copies auto1.sav to auto0.sav).
TEST_F(FrontierSaves, AProcessKilledWhileSavingLeavesTheOldOrTheNewGame) {
  auto reset = [&] {
    work.write("savegames/slot.sav", states[0]);
    work.write("savegames/auto0.sav", autoStates[0]);
    work.write("savegames/auto1.sav", autoStates[0]);
  };
  killSaversAtRandom(work, "game", reset, [&] {
    for (const char* automatic : {"auto0.sav", "auto1.sav"})
      EXPECT_NE(fileState(automatic, autoStates), -1) << automatic << " holds neither game";
    return slotState();
  });
}

TEST_F(FrontierSaves, TwoGamesOnOneFolderNeverTakeEachOthersSaves) {
  work.write("savegames/slot.sav", states[0]);
  // auto0.sav comes of the second automatic save, which finds auto1.sav there.
  twoSaversOnOneFolder(work, "game", "savegames/auto0.sav", [&] {
    for (const char* automatic : {"auto0.sav", "auto1.sav"})
      EXPECT_NE(fileState(automatic, autoStates), -1) << automatic << " holds neither game";
    return slotState();
  });
}

// Links planted at every name the game writes through (the log, the high scores) and, in the shape
// of the game's temporary files, beside every file it replaces, symbolic and hard in turn: a fresh
// start that saves, autosaves, writes the settings, the log and a high score never writes the file
// they lead to, and the slots, the settings and the log are files of their own. A link in the shape
// of a temporary is nobody's temporary: it stays.
TEST_F(FrontierSaves, WritesNeverGoThroughPlantedLinks) {
  TempDir elsewhere;
  elsewhere.write("target", "outside");
  const std::string target = elsewhere.file("target");
  const char* const planted[] = {"savegames/slot.sav.tvn-0000000000.tmp", "savegames/auto1.sav.tvn-0000000000.tmp",
                                 "savegames/auto0.sav.tvn-0000000000.tmp", "config.xml.tvn-0000000000.tmp",
                                 "tvn-log.txt", "hiscores.txt"};
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard links" : "symbolic links");
    for (const char* name : {"savegames/slot.sav", "savegames/auto0.sav", "savegames/auto1.sav", "config.xml"})
      fs::remove(work.file(name));
    for (const char* name : planted) {
      fs::remove(work.file(name));
      if (hard)
        fs::create_hard_link(target, work.file(name));
      else
        fs::create_symlink(target, work.file(name));
    }
    ASSERT_EQ(finishProcess(startProcess(TVN_SAVE_HELPER_EXE, {"once", work.path()}), std::chrono::seconds(60)), 0);
    EXPECT_EQ(elsewhere.read("target"), "outside");
    EXPECT_EQ(fs::hard_link_count(target), hard ? 6u : 1u) << "only the untouched links still lead there";
    for (const char* name : {"savegames/slot.sav", "savegames/auto0.sav", "savegames/auto1.sav", "config.xml",
                             "tvn-log.txt"}) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(work.file(name)))) << name;
      EXPECT_EQ(fs::hard_link_count(work.file(name)), 1u) << name;
    }
    EXPECT_EQ(slotState(), 1);
    EXPECT_EQ(fileState("auto0.sav", autoStates), 1);
    EXPECT_EQ(fileState("auto1.sav", autoStates), 1);
    EXPECT_NE(work.read("config.xml").find("PlayerName"), std::string::npos);
    EXPECT_NE(work.read("tvn-log.txt").find("Loading map"), std::string::npos);
    EXPECT_NE(work.read("tvn-log.txt").find("ERROR opening hiscores file!"), std::string::npos);
    EXPECT_EQ(entries(work.file("savegames")),
              (std::set<std::string>{"slot.sav", "auto0.sav", "auto1.sav", "slot.sav.tvn-0000000000.tmp",
                                     "auto1.sav.tvn-0000000000.tmp", "auto0.sav.tvn-0000000000.tmp"}));
  }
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
  // The state the file holds, both in its bytes and as the game reads it; -1 when either is neither.
  // The two are two reads, so a saver still at work may have put the other state in between.
  int configState() {
    const std::string bytes = work.read("config.xml");
    GenericUI back;
    back.loadConfig();
    int byBytes = -1, byReading = -1;
    for (int which : {0, 1}) {
      GenericUI expected;
      setConfigState(expected, which);
      if (bytes == states[which]) byBytes = which;
      if (back.intVars == expected.intVars && back.strVars == expected.strVars) byReading = which;
    }
    return byReading < 0 ? -1 : byBytes;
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
  failEachOperation(save, restore, L"The settings could not be saved: " + work.folder() + L"config.xml: ", [&](const std::string& which) {
    EXPECT_EQ(configState(), 0);
    EXPECT_EQ(entries(work.path()), (std::set<std::string>{"config.xml", "tvn-log.txt"}))
        << "something was left behind after the failed " << which;
  });
  EXPECT_TRUE(save());
  EXPECT_EQ(configState(), 1);
}

TEST_F(ConfigSaves, TwoGamesOnOneFolderNeverTakeEachOthersSettings) {
  work.write("config.xml", states[0]);
  twoSaversOnOneFolder(work, "config", nullptr, [&] { return configState(); });
}

TEST_F(ConfigSaves, AProcessKilledWhileSavingLeavesTheOldOrTheNewSettings) {
  killSaversAtRandom(
      work, "config", [&] { work.write("config.xml", states[0]); }, [&] { return configState(); });
}
