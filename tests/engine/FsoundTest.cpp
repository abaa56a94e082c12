// The stand-in's sound functions: the rules both devices share, on the headless backend, and one run
// of real decoding and mixing on SDL's dummy audio driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "fmod.h"
#include "standin.h"
#include "support/HostileFiles.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Fsound, NothingWorksBeforeInitOrAfterClose) {
  TempDir dir;
  dir.write("sounds/click1.ogg", "OggS fixture");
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
  dir.write("sounds/click1.ogg", "OggS fixture");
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
  dir.write("a.ogg", "OggS fixture");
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
  EXPECT_EQ(FSOUND_PlaySound(1, click), 1);
  EXPECT_EQ(FSOUND_SetVolume(1, 175), 1);
  EXPECT_EQ(Mix_Volume(1, -1), 88);  // 175 of 255 on the mixer's scale of 128
  EXPECT_EQ(Mix_Playing(1), 1);
  // The click lasts 45 ms; the mixer consumes it in real time and frees the channel.
  auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  while (Mix_Playing(1) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Mix_Playing(1), 0);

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
  const char* source = std::getenv("TVN_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  TempDir dir;
  dir.write("click1.ogg", readFile(std::string(source) + "/data/sounds/click1.ogg"));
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
