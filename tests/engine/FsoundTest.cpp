// The stand-in's sound functions: the rules both devices share, on the headless backend, and one run
// of real decoding and mixing on SDL's dummy audio driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "fmod.h"
#include "standin.h"
#include "support/HostileFiles.h"
#include "support/OggFiles.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

TEST(Fsound, NothingWorksBeforeInitOrAfterClose) {
  TempDir dir;
  dir.write("sounds/click1.ogg", shippedSound("click1"));
  std::string path = dir.path() + "/sounds/click1.ogg";
  EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0), nullptr);
  EXPECT_EQ(FSOUND_SetVolume(1, 100), 0);
  ASSERT_EQ(FSOUND_Init(22050, 16, 0), 1);
  FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(FSOUND_PlaySound(3, sample), 3);
  FSOUND_Close();
  EXPECT_EQ(FSOUND_PlaySound(3, sample), -1);  // the handle died with the library
  EXPECT_EQ(standin::soundLog().back(), "FSOUND_PlaySound 3 unknown");
}

TEST(Fsound, InitFailsWithoutAnAudioDevice) {
  standin::setNoAudioDevice(true);
  EXPECT_EQ(FSOUND_Init(22050, 16, 0), 0);
  EXPECT_EQ(FSOUND_SetPaused(0, 1), 0);
}

TEST(Fsound, GamePathsWithBackslashesAndAnyCaseFindTheFile) {
  TempDir dir;
  dir.write("sounds/click1.ogg", shippedSound("click1"));
  ASSERT_EQ(FSOUND_Init(22050, 16, 0), 1);
  std::string gamePath = dir.path() + "/Sounds\\CLICK1.Ogg";
  EXPECT_NE(FSOUND_Sample_Load(FSOUND_FREE, gamePath.c_str(), 0, 0, 0), nullptr);
  EXPECT_NE(FSOUND_Stream_Open(gamePath.c_str(), 0, 0, 0), nullptr);
}

// A sound that is no file loads as a missing one, at once: the library would wait on a FIFO.
TEST(Fsound, SoundsThatAreNoFilesDoNotLoad) {
  TempDir dir;
  ASSERT_EQ(FSOUND_Init(22050, 16, 0), 1);
  const std::string path = dir.file("sounds/click1.ogg");
  forEachHostileFile(path, [&](const HostileCase&) {
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_Stream_Open(path.c_str(), 0, 0, 0), nullptr);
  });
}

TEST(Fsound, ChannelsOutsideZeroToTwentyAndStrayHandlesAreRefused) {
  TempDir dir;
  dir.write("a.ogg", shippedSound("click1"));
  std::string path = dir.path() + "/a.ogg";
  ASSERT_EQ(FSOUND_Init(22050, 16, 0), 1);
  FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0);
  FSOUND_STREAM* stream = FSOUND_Stream_Open(path.c_str(), 0, 0, 0);
  ASSERT_NE(sample, nullptr);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(FSOUND_PlaySound(0, sample), -1);  // channel 0 is the music
  EXPECT_EQ(FSOUND_PlaySound(21, sample), -1);
  EXPECT_EQ(FSOUND_PlaySound(20, sample), 20);
  EXPECT_EQ(FSOUND_PlaySound(1, nullptr), -1);
  EXPECT_EQ(FSOUND_PlaySound(1, reinterpret_cast<FSOUND_SAMPLE*>(stream)), -1);
  EXPECT_EQ(FSOUND_SetVolume(21, 10), 0);
  EXPECT_EQ(FSOUND_SetVolume(-1, 10), 0);
  EXPECT_EQ(FSOUND_SetLoopMode(1, 7), 0);
  EXPECT_EQ(FSOUND_Stream_Play(1, stream), -1);
  EXPECT_EQ(FSOUND_Stream_Play(0, stream), 0);
}

// A real Ogg file decoded and mixed by SDL2_mixer, on a driver that needs no sound card.
TEST(Fsound, SdlMixerPlaysTheGamesOggFilesOnTheDummyDriver) {
  const char* source = std::getenv("TVN_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  standin::selectBackend(standin::Backend::Sdl);
  ASSERT_EQ(FSOUND_Init(22050, 16, 0), 1) << SDL_GetError();
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");

  std::string sounds = std::string(source) + "/data\\Sounds\\";
  FSOUND_SAMPLE* click = FSOUND_Sample_Load(FSOUND_FREE, (sounds + "click1.ogg").c_str(), 0, 0, 0);
  ASSERT_NE(click, nullptr) << Mix_GetError();
  EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, (sounds + "nothere.ogg").c_str(), 0, 0, 0), nullptr);
  EXPECT_EQ(FSOUND_SetLoopMode(1, FSOUND_LOOP_OFF), 1);
  // The click lasts 45 ms: the mixer plays it through in real time, frees the channel and says
  // so, however late this thread looks (on a loaded machine it may be over before the next line).
  static std::atomic<int> finished;
  finished = -1;
  Mix_ChannelFinished([](int channel) { finished = channel; });
  EXPECT_EQ(FSOUND_PlaySound(1, click), 1);
  EXPECT_EQ(FSOUND_SetVolume(1, 175), 1);
  EXPECT_EQ(Mix_Volume(1, -1), 88);  // 175 of 255 on the mixer's scale of 128
  auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  while (finished != 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Mix_Playing(1), 0);
  Mix_ChannelFinished(nullptr);

  FSOUND_STREAM* music = FSOUND_Stream_Open((sounds + "click2.ogg").c_str(), 0, 0, 0);
  ASSERT_NE(music, nullptr) << Mix_GetError();
  EXPECT_EQ(FSOUND_Stream_SetMode(music, FSOUND_LOOP_NORMAL), 1);
  EXPECT_EQ(FSOUND_Stream_Play(0, music), 0);
  EXPECT_EQ(FSOUND_SetVolume(0, 255), 1);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(FSOUND_SetPaused(0, 1), 1);
  EXPECT_EQ(Mix_PausedMusic(), 1);
  EXPECT_EQ(FSOUND_SetPaused(0, 0), 1);
  EXPECT_EQ(FSOUND_Stream_Stop(music), 1);
  EXPECT_EQ(Mix_PlayingMusic(), 0);

  FSOUND_Close();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_TRUE(standin::soundLog().empty());  // only the headless device records
}

// How often `action` opens the file: each sound is opened once, by the check of what it is, and
// read through that opening, so that it cannot be something else by the time it is read.
int opensOf(const std::string& path, const std::function<void()>& action) {
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Closes are watched too: the system merges an event with the same one just before it.
  inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_CLOSE);
  action();
  int opens = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
    for (char* p = events; p < events + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
      opens += (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) != 0;
  close(watch);
  return opens;
}

TEST(Fsound, EachSoundIsOpenedOnceAndReadThroughThatOpening) {
  TempDir dir;
  dir.write("click1.ogg", shippedSound("click1"));
  const std::string path = dir.file("click1.ogg");
  for (standin::Backend backend : {standin::Backend::Headless, standin::Backend::Sdl}) {
    SCOPED_TRACE(backend == standin::Backend::Sdl ? "the mixer" : "the recording device");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    standin::selectBackend(backend);
    ASSERT_EQ(FSOUND_Init(22050, 16, 0), 1);
    EXPECT_EQ(opensOf(path, [&] { EXPECT_NE(FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0), nullptr); }), 1);
    EXPECT_EQ(opensOf(path, [&] { EXPECT_NE(FSOUND_Stream_Open(path.c_str(), 0, 0, 0), nullptr); }), 1);
    FSOUND_Close();
  }
}

// A sound is bounded by what it decodes to, not by its file's size: an effect holds at most ten
// seconds, music streams for any length, and either has a rate and channels the game plays. Each
// of these files is a few kilobytes; the long silence at 8 kHz stands for the 1.9 MB file of 8.4
// hours that froze every build for half a minute and took it past 5 GB, the rate of 1 Hz for the
// header that made 280 MB in the mixer. The same on both devices.
TEST(Fsound, ASoundIsBoundedByWhatItDecodesTo) {
  std::string renamed = shippedSound("click1");  // its first packet says it is of another codec
  renamed.replace(28, 8, "OpusHead");
  struct Case {
    const char* what;
    std::string bytes;
    bool effect, music;
  };
  const Case cases[] = {
      {"the game's own click", shippedSound("click1"), true, true},
      {"the game's own music", shippedSound("dreamery"), false, true},
      {"9 s at 8 kHz", encodeSilence(8000, 1, 9), true, true},
      {"11 s at 8 kHz", encodeSilence(8000, 1, 11), false, true},
      {"10 s in stereo at 48 kHz", encodeSilence(48000, 2, 10), true, true},
      {"1 Hz", encodeSilence(1, 1, 30), false, false},
      {"96 kHz", encodeSilence(96000, 1, 0.5), false, false},
      {"3 channels", encodeSilence(22050, 3, 0.5), false, false},
      {"loop points of its own", encodeSilence(22050, 1, 0.5, {"LOOPSTART=100", "LoopLength=1"}), true, false},
      {"a chained mono and stereo", encodeSilence(22050, 1, 0.5) + encodeSilence(22050, 2, 0.5, {}, 2), false, true},
      {"a chained 22 kHz and 1 Hz", encodeSilence(22050, 1, 0.5) + encodeSilence(1, 1, 10, {}, 2), false, false},
      {"another codec's first packet", renamed, false, false},
  };
  TempDir dir;
  const std::string path = dir.file("sound.ogg");
  for (standin::Backend backend : {standin::Backend::Headless, standin::Backend::Sdl}) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    standin::selectBackend(backend);
    ASSERT_EQ(FSOUND_Init(22050, 16, 0), 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (backend == standin::Backend::Sdl ? " on the mixer" : " recorded"));
      dir.write("sound.ogg", c.bytes);
      EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0) != nullptr, c.effect);
      EXPECT_EQ(FSOUND_Stream_Open(path.c_str(), 0, 0, 0) != nullptr, c.music);
    }
    FSOUND_Close();
  }
  unsetenv("SDL_AUDIODRIVER");
}

TEST(Fsound, SdlWithoutAUsableAudioDriverStaysSilent) {
  const char* source = std::getenv("TVN_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  standin::selectBackend(standin::Backend::Sdl);
  EXPECT_EQ(FSOUND_Init(22050, 16, 0), 0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  std::string path = std::string(source) + "/data/sounds/click1.ogg";
  EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0), nullptr);
  EXPECT_EQ(FSOUND_SetVolume(0, 100), 0);
  FSOUND_Close();
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
