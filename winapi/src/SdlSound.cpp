// The sound device of the SDL backend: SDL2_mixer plays samples on its channels 1 to 20 and streams
// as its music. Its channel 0 is reserved, since channel 0 of the game is the music.
//
// The mixer library is loaded when sound starts, which is after the game's first frame: with the
// decoders it brings, it is most of the libraries a start would otherwise wait for.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstdio>
#include <type_traits>

#include "Sound.h"

namespace standin::detail {

namespace {

constexpr int mixerChannels = 21;

// Game volumes run to 255, the mixer's to 128.
int mixerVolume(int volume) { return (volume * MIX_MAX_VOLUME + 127) / 255; }

// The mixer's functions, from the library loaded at run time.
struct Mixer {
  void* library = nullptr;
  int (*Init)(int);
  void (*Quit)();
  int (*OpenAudio)(int, Uint16, int, int);
  void (*CloseAudio)();
  int (*AllocateChannels)(int);
  int (*ReserveChannels)(int);
  Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int);
  Mix_Music* (*LoadMUS)(const char*);
  void (*FreeChunk)(Mix_Chunk*);
  void (*FreeMusic)(Mix_Music*);
  int (*PlayChannelTimed)(int, Mix_Chunk*, int, int);
  int (*Volume)(int, int);
  int (*VolumeMusic)(int);
  void (*Pause)(int);
  void (*Resume)(int);
  void (*PauseMusic)();
  void (*ResumeMusic)();
  int (*PlayMusic)(Mix_Music*, int);
  int (*HaltMusic)();
  int (*HaltChannel)(int);

  bool load() {
    if (library) return true;
    void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      std::fprintf(stderr, "No sound: %s\n", dlerror());
      return false;
    }
    bool complete = true;
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn) complete = false;
    };
    get(Init, "Mix_Init");
    get(Quit, "Mix_Quit");
    get(OpenAudio, "Mix_OpenAudio");
    get(CloseAudio, "Mix_CloseAudio");
    get(AllocateChannels, "Mix_AllocateChannels");
    get(ReserveChannels, "Mix_ReserveChannels");
    get(LoadWAV_RW, "Mix_LoadWAV_RW");
    get(LoadMUS, "Mix_LoadMUS");
    get(FreeChunk, "Mix_FreeChunk");
    get(FreeMusic, "Mix_FreeMusic");
    get(PlayChannelTimed, "Mix_PlayChannelTimed");
    get(Volume, "Mix_Volume");
    get(VolumeMusic, "Mix_VolumeMusic");
    get(Pause, "Mix_Pause");
    get(Resume, "Mix_Resume");
    get(PauseMusic, "Mix_PauseMusic");
    get(ResumeMusic, "Mix_ResumeMusic");
    get(PlayMusic, "Mix_PlayMusic");
    get(HaltMusic, "Mix_HaltMusic");
    get(HaltChannel, "Mix_HaltChannel");
    if (!complete) {
      std::fprintf(stderr, "No sound: the mixer library lacks a function\n");
      dlclose(lib);
      return false;
    }
    library = lib;
    return true;
  }
};

// Loaded once and kept: the library's decoders may keep threads and state past a close.
Mixer mix;

class MixerSoundDevice : public SoundDevice {
 public:
  Backend kind() const override { return Backend::Sdl; }

  bool open(int mixRate) override {
    if (!mix.load()) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "No sound: %s\n", SDL_GetError());
      return false;
    }
    if ((mix.Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) std::fprintf(stderr, "No Ogg decoder: %s\n", SDL_GetError());
    if (mix.OpenAudio(mixRate, AUDIO_S16SYS, 2, 1024) != 0) {
      std::fprintf(stderr, "No sound: %s\n", SDL_GetError());
      mix.Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    mix.AllocateChannels(mixerChannels);
    mix.ReserveChannels(1);
    return true;
  }

  void close() override {
    mix.HaltChannel(-1);
    mix.CloseAudio();
    mix.Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool loadSample(const std::string& path, void** native) override {
    Mix_Chunk* chunk = mix.LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    *native = chunk;
    return chunk != nullptr;
  }

  bool openStream(const std::string& path, void** native) override {
    Mix_Music* music = mix.LoadMUS(path.c_str());
    *native = music;
    return music != nullptr;
  }

  // Freeing halts the channels and the music that still play it.
  void freeSample(void* native) override { mix.FreeChunk(static_cast<Mix_Chunk*>(native)); }
  void freeStream(void* native) override { mix.FreeMusic(static_cast<Mix_Music*>(native)); }

  bool play(int channel, void* sample, bool loop) override {
    return mix.PlayChannelTimed(channel, static_cast<Mix_Chunk*>(sample), loop ? -1 : 0, -1) == channel;
  }

  void setVolume(int channel, int volume) override {
    if (channel == 0) mix.VolumeMusic(mixerVolume(volume));
    else mix.Volume(channel, mixerVolume(volume));
  }

  void setPaused(int channel, bool paused) override {
    if (channel == 0) paused ? mix.PauseMusic() : mix.ResumeMusic();
    else paused ? mix.Pause(channel) : mix.Resume(channel);
  }

  bool playStream(void* stream, bool loop) override {
    return mix.PlayMusic(static_cast<Mix_Music*>(stream), loop ? -1 : 1) == 0;
  }

  void stopMusic() override { mix.HaltMusic(); }
};

}  // namespace

std::unique_ptr<SoundDevice> makeMixerSoundDevice() { return std::make_unique<MixerSoundDevice>(); }

}  // namespace standin::detail
