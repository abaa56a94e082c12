// The sound manager against the recording sound device of the headless stand-in: what it asks of
// the sound library, in which order, at which volumes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GenericUI.h"
#include "engine/SoundManager.h"
#include "standin.h"
#include "support/HostileFiles.h"
#include "support/OggFiles.h"
#include "support/TestSys.h"

using Log = std::vector<std::string>;

namespace {

// Builds the record expected when one library volume is set on each effect channel, 1 to 20; music
// channel 0 is not among them.
Log effectVolumes(int volume) {
  Log lines;
  for (int channel = 1; channel <= 20; ++channel)
    lines.push_back("FSOUND_SetVolume " + std::to_string(channel) + " " + std::to_string(volume));
  return lines;
}

// Takes the left record by value, so it can append the right one to its own copy and return it.
Log operator+(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  SoundManagerTest() {
    // Every name gets the same shipped click1 contents, so in these tests only whether a file
    // exists or is readable changes the outcome.
    for (const char* name : {"click1", "click2", "theme_a", "theme_b"})
      program.dir.write(std::string("sounds/") + name + ".ogg", shippedSound("click1"));
    game.setUI(&ui);
  }
  // Detaches the UI here because `ui` is declared after `game` and so is destroyed first; `game`
  // must not keep pointing at it.
  ~SoundManagerTest() override { game.setUI(nullptr); }

  // The SoundManager constructor reads these two settings. Each level becomes a volume of 10 -
  // level, and the library receives 25 times that: level 3 gives 7, then 175.
  void levels(int sound, int music) {
    ui.setIntVar(L"Sound", sound);
    ui.setIntVar(L"Music", music);
  }

  // The calls made since `mark` lines of the record.
  static Log since(size_t mark) {
    const Log& log = standin::soundLog();
    // The cast turns the unsigned mark into the signed offset that iterator arithmetic takes.
    return Log(log.begin() + static_cast<long>(mark), log.end());
  }

  // The expected path is the program folder, then "/sounds\\", then the name and ".ogg", exactly
  // as the manager passes it to the library.
  std::string path(const std::string& name) const { return program.dir.path() + "/sounds\\" + name + ".ogg"; }
  std::string loaded(const std::string& name, const std::string& handle) const {
    // A failed load is recorded with the handle "null", and the tests below expect that form.
    return "FSOUND_Sample_Load -1 " + path(name) + " 0 0 0 -> " + handle;
  }
  std::string opened(const std::string& name, const std::string& handle) const {
    return "FSOUND_Stream_Open " + path(name) + " 0 0 0 -> " + handle;
  }

  ProgramFolder program;
  TestSys game;
  GenericUI ui;
};

// With sound level 3 and music level 4: Init first, then 175 on the twenty effect channels, then
// 150 on channel 0 for music.
TEST_F(SoundManagerTest, InitStartsTheLibraryAndSetsTheVolumesOfTheSettings) {
  levels(3, 4);
  SoundManager sound;
  EXPECT_EQ(sound.soundVolume, 7);
  EXPECT_EQ(sound.musicVolume, 6);
  ASSERT_TRUE(sound.init());
  EXPECT_EQ(standin::soundLog(), Log{"FSOUND_Init 22050 16 0"} + effectVolumes(175) + Log{"FSOUND_SetVolume 0 150"});
}

// Level 10 means off: Init is the only call, there are no volume lines, and neither play request
// loads anything.
TEST_F(SoundManagerTest, LevelTenLoadsAndPlaysNothing) {
  levels(10, 10);
  SoundManager sound;
  ASSERT_TRUE(sound.init());
  sound.playSound(L"click1", 0, false);
  sound.playMusic(L"theme_a", true);
  EXPECT_EQ(standin::soundLog(), Log{"FSOUND_Init 22050 16 0"});
  EXPECT_TRUE(sound.samples.empty());
  EXPECT_TRUE(sound.streams.empty());
}

// Sound level 2 gives 8 × 25 = 200. Index 0 plays on channel 1 and index 9 on channel 10. Not
// looping sets loop mode 1 and looping sets 2. Each play sets loop mode, plays, then sets volume.
// The second play reuses sample1 and does not load it again.
TEST_F(SoundManagerTest, EffectIsLoadedOnceAndPlaysOnTheChannelAboveItsIndex) {
  levels(2, 0);
  SoundManager sound;
  ASSERT_TRUE(sound.init());
  size_t mark = standin::soundLog().size();
  sound.playSound(L"click1", 0, false);
  sound.playSound(L"click1", 9, true);
  EXPECT_EQ(since(mark), (Log{loaded("click1", "sample1"), "FSOUND_SetLoopMode 1 1", "FSOUND_PlaySound 1 sample1",
                              "FSOUND_SetVolume 1 200", "FSOUND_SetLoopMode 10 2", "FSOUND_PlaySound 10 sample1",
                              "FSOUND_SetVolume 10 200"}));
}

// Index -1 would land on channel 0 and index 20 on channel 21. Both are dropped before any load,
// so nothing is recorded at all.
TEST_F(SoundManagerTest, EffectChannelsBeyondTheTwentyAreIgnored) {
  SoundManager sound;
  ASSERT_TRUE(sound.init());
  size_t mark = standin::soundLog().size();
  sound.playSound(L"click1", -1, false);  // would be the music channel
  sound.playSound(L"click1", 20, false);
  EXPECT_TRUE(since(mark).empty());
}

// A sound that is missing, damaged (hours of silence in a small file among them) or may not be
// read stays silent for the run, with one line in the log that says why, and the game goes on.
TEST_F(SoundManagerTest, SoundThatCannotBeLoadedStaysSilentAndIsNotLoadedAgain) {
  program.dir.write("sounds/broken.ogg", "not a sound");
  program.dir.write("sounds/long.ogg", encodeSilence(8000, 1, 11));
  // `plantUnreadable` may fail to take away read rights on this system, so every expectation about
  // "locked" depends on `locked`.
  const bool locked = plantUnreadable(program.dir.file("sounds/locked.ogg"), Unreadable::NoRightToRead);
  ui.setIntVar(L"Logging", 1);
  SoundManager sound;
  ASSERT_TRUE(sound.init());
  size_t mark = standin::soundLog().size();
  // Two rounds: the second must add no calls, because each name that failed once is never tried
  // again.
  for (int i = 0; i < 2; ++i) {
    sound.playSound(L"missing", 0, false);
    sound.playSound(L"broken", 0, false);
    sound.playSound(L"long", 0, false);
    sound.playMusic(L"nomusic", true);
    if (locked) sound.playSound(L"locked", 0, false);
  }
  sound.playSound(L"click1", 0, false);
  // Each failing name appears once, in the order of its first request. No level is set here, so
  // click1 plays at volume 250, the value for level 0.
  Log expected = {loaded("missing", "null"), loaded("broken", "null"), loaded("long", "null"),
                  opened("nomusic", "null")};
  if (locked) expected.push_back(loaded("locked", "null"));
  expected.insert(expected.end(), {loaded("click1", "sample1"), "FSOUND_SetLoopMode 1 1", "FSOUND_PlaySound 1 sample1",
                                   "FSOUND_SetVolume 1 250"});
  EXPECT_EQ(since(mark), expected);
  // A name that has already failed still reports failure when loaded directly.
  EXPECT_FALSE(sound.loadSample(L"missing"));
  const std::string sounds = program.dir.file("sounds/");
  // With Logging set to 1, each failure writes one line with the full file path and the system's
  // reason.
  EXPECT_EQ(program.dir.read("tvn-log.txt"),
            "A sound stays silent: " + sounds + "missing.ogg: No such file or directory\n"
            "A sound stays silent: " + sounds + "broken.ogg: The file is damaged\n"
            "A sound stays silent: " + sounds + "long.ogg: The file is damaged\n"
            "A sound stays silent: " + sounds + "nomusic.ogg: No such file or directory\n" +
            (locked ? "A sound stays silent: " + sounds + "locked.ogg: Permission denied\n" : ""));
}

// Names come from unit scripts; only bare names become paths.
TEST_F(SoundManagerTest, NamesThatAreNotBareFileNamesAreNeverLoaded) {
  SoundManager sound;
  ASSERT_TRUE(sound.init());
  size_t mark = standin::soundLog().size();
  // These are an empty name, a backslash climb out of the folder, a slash path, a subfolder and a
  // drive-relative name. None may reach the library by either play call, and loadSample refuses
  // each one.
  for (const wchar_t* name : {L"", L"..\\..\\config", L"../click1", L"sub/click1", L"C:click1"}) {
    sound.playSound(name, 0, false);
    sound.playMusic(name, false);
    EXPECT_FALSE(sound.loadSample(name));
  }
  EXPECT_TRUE(since(mark).empty());
}

// Music level 2 gives 200. The second request names the same piece and only changes the loop flag,
// so it records nothing.
TEST_F(SoundManagerTest, SameMusicTwiceKeepsPlayingUndisturbed) {
  levels(0, 2);
  SoundManager sound;
  ASSERT_TRUE(sound.init());
  size_t mark = standin::soundLog().size();
  sound.playMusic(L"theme_a", true);
  sound.playMusic(L"theme_a", false);
  EXPECT_EQ(since(mark), (Log{opened("theme_a", "stream1"), "FSOUND_Stream_SetMode stream1 2",
                              "FSOUND_Stream_Play 0 stream1", "FSOUND_SetVolume 0 200"}));
}

// The new stream is opened before the playing one is stopped. Going back to theme_a stops stream2
// and replays stream1 without opening it again. Music that loops gets mode 2, music that does not
// gets mode 1.
TEST_F(SoundManagerTest, SwitchingMusicStopsTheFirstBeforeTheSecondPlaysOnChannelZero) {
  SoundManager sound;
  ASSERT_TRUE(sound.init());
  sound.playMusic(L"theme_a", true);
  size_t mark = standin::soundLog().size();
  sound.playMusic(L"theme_b", false);
  sound.playMusic(L"theme_a", true);  // back again: the open stream is reused
  EXPECT_EQ(since(mark),
            (Log{opened("theme_b", "stream2"), "FSOUND_Stream_Stop stream1", "FSOUND_Stream_SetMode stream2 1",
                 "FSOUND_Stream_Play 0 stream2", "FSOUND_SetVolume 0 250", "FSOUND_Stream_Stop stream2",
                 "FSOUND_Stream_SetMode stream1 2", "FSOUND_Stream_Play 0 stream1", "FSOUND_SetVolume 0 250"}));
}

// Level 3 sets all twenty effect channels to 175. Level 10 sets none of them, and later effects
// are not even loaded.
TEST_F(SoundManagerTest, SoundLevelSetsEveryEffectChannelAndLevelTenLeavesThem) {
  SoundManager sound;
  ASSERT_TRUE(sound.init());
  size_t mark = standin::soundLog().size();
  sound.setSoundLevel(3);
  EXPECT_EQ(since(mark), effectVolumes(175));
  mark = standin::soundLog().size();
  sound.setSoundLevel(10);
  sound.playSound(L"click1", 0, false);
  EXPECT_TRUE(since(mark).empty());
  EXPECT_EQ(sound.soundVolume, 0);
}

// Level 10 only stops the stream. Raising the level to 4 only sets channel 0 to 150. The next
// request then sets the mode, plays and sets the volume again.
TEST_F(SoundManagerTest, MusicLevelTenStopsTheMusicAndOnlyTheNextRequestStartsIt) {
  SoundManager sound;
  ASSERT_TRUE(sound.init());
  sound.playMusic(L"theme_a", true);
  size_t mark = standin::soundLog().size();
  sound.setMusicLevel(10);
  sound.playMusic(L"theme_a", true);  // off: not started
  sound.setMusicLevel(4);             // raising the level starts nothing by itself
  sound.playMusic(L"theme_a", true);
  EXPECT_EQ(since(mark), (Log{"FSOUND_Stream_Stop stream1", "FSOUND_SetVolume 0 150", "FSOUND_Stream_SetMode stream1 2",
                              "FSOUND_Stream_Play 0 stream1", "FSOUND_SetVolume 0 150"}));
}

// The path is built in the file-name encoding of the system, not in the game's code page, so a
// program folder with letters outside the code page still has sound.
TEST(SoundManager, ProgramFolderOutsideTheCodePageStillFindsTheSounds) {
  TempDir dir;
  dir.write("\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B \xC3\x9C/sounds/click1.ogg", shippedSound("click1"));  // "Игры Ü"
  standin::setModulePath(dir.folder() + L"\u0418\u0433\u0440\u044B \u00DC/game.exe");
  TestSys game;
  GenericUI ui;
  game.setUI(&ui);
  {
    SoundManager sound;
    ASSERT_TRUE(sound.init());
    EXPECT_TRUE(sound.loadSample(L"click1"));
  }
  game.setUI(nullptr);
}

struct ClampCase {
  int setting;
  // The value equals the clamped volume times 25.
  int volume;  // the library volume it gives; 0 for off
};

TEST_F(SoundManagerTest, LevelsOutOfRangeAreClamped) {
  // Each setting is clamped into 0..10 before the volume is derived, so a hugely negative setting
  // does not overflow 10 - level. For example -5 becomes 0 (volume 10, 250) and 1 << 30 becomes 10
  // (volume 0, off).
  for (ClampCase c : {ClampCase{-5, 250}, ClampCase{-1000000, 250}, ClampCase{11, 0}, ClampCase{1 << 30, 0}}) {
    SCOPED_TRACE(c.setting);
    levels(c.setting, c.setting);
    size_t mark = standin::soundLog().size();
    SoundManager sound;
    EXPECT_EQ(sound.soundVolume * 25, c.volume);
    EXPECT_EQ(sound.musicVolume * 25, c.volume);
    ASSERT_TRUE(sound.init());
    Log expected{"FSOUND_Init 22050 16 0"};
    // An off level adds no volume lines, so only Init is expected then.
    if (c.volume) expected = expected + effectVolumes(c.volume) + Log{"FSOUND_SetVolume 0 " + std::to_string(c.volume)};
    EXPECT_EQ(since(mark), expected);
  }
  // The setters clamp the same way: -3 gives the loudest sound volume, 10, and 42 gives music
  // volume 0.
  SoundManager sound;
  sound.setSoundLevel(-3);
  sound.setMusicLevel(42);
  EXPECT_EQ(sound.soundVolume, 10);
  EXPECT_EQ(sound.musicVolume, 0);
}

TEST_F(SoundManagerTest, PauseMusicActsOnlyOnceSoundHasStarted) {
  SoundManager sound;
  // Before init, pausing is recorded as nothing at all.
  sound.pauseMusic(true);
  EXPECT_TRUE(standin::soundLog().empty());
  ASSERT_TRUE(sound.init());
  size_t mark = standin::soundLog().size();
  sound.pauseMusic(true);
  sound.pauseMusic(false);
  // Channel 0 is paused with 1 and resumed with 0.
  EXPECT_EQ(since(mark), (Log{"FSOUND_SetPaused 0 1", "FSOUND_SetPaused 0 0"}));
}

TEST_F(SoundManagerTest, WithoutAnAudioDeviceTheGameRunsSilently) {
  // Init fails, but each load is still tried once, fails with "null", and is not repeated. Pausing
  // makes no call.
  standin::setNoAudioDevice(true);
  SoundManager sound;
  EXPECT_FALSE(sound.init());
  sound.pauseMusic(true);
  sound.playSound(L"click1", 0, false);
  sound.playMusic(L"theme_a", true);
  sound.playSound(L"click1", 0, false);
  EXPECT_EQ(standin::soundLog(), (Log{"FSOUND_Init 22050 16 0", loaded("click1", "null"), opened("theme_a", "null")}));
}

TEST_F(SoundManagerTest, DeletingFreesEverythingThenClosesTheLibrary) {
  auto* sound = new SoundManager;
  // The test points the global at this instance so that the destructor can be seen clearing it.
  soundManager = sound;
  ASSERT_TRUE(sound->init());
  sound->playMusic(L"theme_a", true);
  sound->playSound(L"click2", 0, false);
  size_t mark = standin::soundLog().size();
  delete sound;
  // Apart from setup, FSOUND_Close is the only library call the destructor records.
  EXPECT_EQ(since(mark), Log{"FSOUND_Close"});
  EXPECT_EQ(soundManager, nullptr);  // platform code checks it before pausing the music
}

}  // namespace
