// The sound device of the SDL backend: SDL2_mixer plays samples on its channels 1 to 20 and streams
// as its music. Its channel 0 is reserved, since channel 0 of the game is the music.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

#include "Sound.h"

namespace standin::detail {

namespace {

constexpr int mixerChannels = 21;

// Game volumes run to 255, the mixer's to 128.
int mixerVolume(int volume) { return (volume * MIX_MAX_VOLUME + 127) / 255; }

class MixerSoundDevice : public SoundDevice {
 public:
  Backend kind() const override { return Backend::Sdl; }

  bool open(int mixRate) override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "No sound: %s\n", SDL_GetError());
      return false;
    }
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) std::fprintf(stderr, "No Ogg decoder: %s\n", Mix_GetError());
    if (Mix_OpenAudio(mixRate, AUDIO_S16SYS, 2, 1024) != 0) {
      std::fprintf(stderr, "No sound: %s\n", Mix_GetError());
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Mix_AllocateChannels(mixerChannels);
    Mix_ReserveChannels(1);
    return true;
  }

  void close() override {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool loadSample(const std::string& path, void** native) override {
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    *native = chunk;
    return chunk != nullptr;
  }

  bool openStream(const std::string& path, void** native) override {
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    *native = music;
    return music != nullptr;
  }

  // Freeing halts the channels and the music that still play it.
  void freeSample(void* native) override { Mix_FreeChunk(static_cast<Mix_Chunk*>(native)); }
  void freeStream(void* native) override { Mix_FreeMusic(static_cast<Mix_Music*>(native)); }

  bool play(int channel, void* sample, bool loop) override {
    return Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(sample), loop ? -1 : 0) == channel;
  }

  void setVolume(int channel, int volume) override {
    if (channel == 0) Mix_VolumeMusic(mixerVolume(volume));
    else Mix_Volume(channel, mixerVolume(volume));
  }

  void setPaused(int channel, bool paused) override {
    if (channel == 0) paused ? Mix_PauseMusic() : Mix_ResumeMusic();
    else paused ? Mix_Pause(channel) : Mix_Resume(channel);
  }

  bool playStream(void* stream, bool loop) override {
    return Mix_PlayMusic(static_cast<Mix_Music*>(stream), loop ? -1 : 1) == 0;
  }

  void stopMusic() override { Mix_HaltMusic(); }
};

}  // namespace

std::unique_ptr<SoundDevice> makeMixerSoundDevice() { return std::make_unique<MixerSoundDevice>(); }

}  // namespace standin::detail
