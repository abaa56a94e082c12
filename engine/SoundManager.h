// Sound effects and music: Ogg files sounds\<name>.ogg of the program folder, loaded by name the
// first time they are played and kept for the rest of the run. Music plays on channel 0, effects on
// the channels above it. Loudness follows the settings `Sound` and `Music`: level 0 is the loudest,
// 10 is off.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "fmod.h"

class SoundManager {
 public:
  // A loaded sound; its handle stays null when the file could not be loaded, so it is tried once.
  struct SampleCell {
    FSOUND_SAMPLE* handle = nullptr;
  };
  struct StreamCell {
    FSOUND_STREAM* handle = nullptr;
  };

  SoundManager();
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Starts the sound library with the levels of the settings; false when there is no sound, and
  // then the game runs silently.
  bool init();
  // `channel` counts from 0 over the effect channels.
  void playSound(const std::wstring& name, int channel, bool loop);
  // The music already playing keeps playing undisturbed.
  void playMusic(const std::wstring& name, bool loop);
  void stopMusic();
  // Pauses or resumes the music; does nothing while sound has not been started.
  void pauseMusic(bool pause);
  void setMusicLevel(int level);
  void setSoundLevel(int level);
  bool loadSample(const std::wstring& name);
  bool loadStream(const std::wstring& name);

  std::unordered_map<std::wstring, std::unique_ptr<SampleCell>> samples;
  std::unordered_map<std::wstring, std::unique_ptr<StreamCell>> streams;
  StreamCell* currentMusic = nullptr;
  int musicVolume = 0;  // 10 - the `Music` level: 10 loudest, 0 off
  int soundVolume = 0;  // 10 - the `Sound` level

 private:
  void notLoaded(const std::wstring& name) const;

  bool started = false;
};

// The one sound manager, created after the first frame; null before.
extern SoundManager* soundManager;
