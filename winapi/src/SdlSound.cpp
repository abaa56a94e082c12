// The sound device of the SDL backend: SDL2_mixer plays samples on its channels 1 to 20 and streams
// as its music. Its channel 0 is reserved, since channel 0 of the game is the music.
//
// The mixer library, with the decoders it brings, is loaded when sound is started: a game shows
// its first frame before that, and a program without sound never loads it.
#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Sound.h"

namespace standin::detail {

namespace {

constexpr int mixerChannels = 21;

// Game volumes run to 255, the mixer's to 128.
int mixerVolume(int volume) { return (volume * MIX_MAX_VOLUME + 127) / 255; }

#define TVN_MIXER_FUNCTIONS(X)                                                                            \
  X(Init) X(Quit) X(OpenAudio) X(CloseAudio) X(AllocateChannels) X(ReserveChannels) X(HaltChannel)      \
  X(LoadWAV_RW) X(LoadMUS_RW) X(FreeChunk) X(FreeMusic) X(PlayChannelTimed) X(Volume) X(VolumeMusic)       \
  X(Pause) X(Resume) X(PauseMusic) X(ResumeMusic) X(PlayMusic) X(HaltMusic)

struct Mixer {
#define TVN_MIXER_POINTER(name) decltype(&Mix_##name) name = nullptr;
  TVN_MIXER_FUNCTIONS(TVN_MIXER_POINTER)
#undef TVN_MIXER_POINTER
  void* library = nullptr;

  bool load() {
    if (library) return true;
    void* lib = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
    if (!lib) return false;
    bool complete = true;
#define TVN_MIXER_LOOKUP(name)                                                                   \
  name = reinterpret_cast<decltype(name)>(SDL_LoadFunction(lib, "Mix_" #name));                   \
  complete = complete && name;
    TVN_MIXER_FUNCTIONS(TVN_MIXER_LOOKUP)
#undef TVN_MIXER_LOOKUP
    if (!complete) {
      SDL_UnloadObject(lib);
      return false;
    }
    library = lib;  // kept to the end of the process
    return true;
  }
};

Mixer mix;

// An SDL reader over an open file, which it closes when it is closed; null (the file closed) when
// there is none.
SDL_RWops* reader(int file) {
  if (file < 0) return nullptr;
  FILE* f = fdopen(file, "rb");
  if (!f) {
    close(file);
    return nullptr;
  }
  SDL_RWops* in = SDL_RWFromFP(f, SDL_TRUE);
  if (!in) std::fclose(f);
  return in;
}

// A 16-bit PCM WAV file of the samples.
std::vector<uint8_t> waveFile(const DecodedSound& sound) {
  const uint32_t data = static_cast<uint32_t>(sound.pcm.size());
  const uint32_t frame = static_cast<uint32_t>(sound.channels) * 2;
  std::vector<uint8_t> wav;
  wav.reserve(44 + data);
  auto text = [&](const char* four) { wav.insert(wav.end(), four, four + 4); };
  auto word = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  text("RIFF");
  word(36 + data, 4);
  text("WAVE");
  text("fmt ");
  word(16, 4);
  word(1, 2);  // PCM
  word(static_cast<uint32_t>(sound.channels), 2);
  word(static_cast<uint32_t>(sound.rate), 4);
  word(static_cast<uint32_t>(sound.rate) * frame, 4);
  word(frame, 2);
  word(16, 2);
  text("data");
  word(data, 4);
  wav.insert(wav.end(), sound.pcm.begin(), sound.pcm.end());
  return wav;
}

class MixerSoundDevice : public SoundDevice {
 public:
  Backend kind() const override { return Backend::Sdl; }

  bool open(int mixRate) override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "No sound: %s\n", SDL_GetError());
      return false;
    }
    // Where the driver knows it has no device at all, the mixer and its decoders are not loaded
    // for nothing (-1 is a driver that cannot tell).
    if (SDL_GetNumAudioDevices(0) == 0) {
      std::fprintf(stderr, "No sound: no audio device (%s)\n", SDL_GetCurrentAudioDriver());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    if (!mix.load()) {
      std::fprintf(stderr, "No sound: %s\n", SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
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

  // The decoded effect goes to the mixer as a WAV file in memory, which it converts to its own
  // rate and channels: it never decodes an effect's file itself.
  bool loadSample(const DecodedSound& sound, void** native) override {
    const std::vector<uint8_t> wav = waveFile(sound);
    SDL_RWops* in = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    Mix_Chunk* chunk = in ? mix.LoadWAV_RW(in, 1) : nullptr;
    *native = chunk;
    return chunk != nullptr;
  }

  // The music streams from the file for as long as it plays; freeing it closes the file.
  bool openStream(int file, void** native) override {
    SDL_RWops* in = reader(file);
    Mix_Music* music = in ? mix.LoadMUS_RW(in, 1) : nullptr;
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
