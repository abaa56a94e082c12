// The audio half of the stand-in's backends, behind the FSOUND functions (Fmod.cpp). The FSOUND
// layer checks channels and handles and keeps the loop modes; a device only makes the sound.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "standin.h"

namespace standin::detail {

// What the game plays, on either device: Ogg Vorbis of 8,000 to 48,000 Hz in one or two channels,
// an effect of at most ten seconds (the game's run to 1.3 s). A sound is bounded by what it
// decodes to, not by its file's size: a few kilobytes can hold hours of silence, and a rate of
// 1 Hz becomes 22,050 times its samples in the mixer. Anything else is damaged, and silent.
constexpr long kLowestSoundRate = 8000;
constexpr long kHighestSoundRate = 48000;
constexpr int kMostSoundChannels = 2;
constexpr int kEffectSeconds = 10;

// An effect decoded whole: 16-bit little-endian samples, interleaved by channel.
struct DecodedSound {
  int rate = 0;
  int channels = 0;
  std::vector<char> pcm;
};

// The decoder, loaded when sound starts; false (and why on stderr) when there is none.
bool loadSoundDecoder();
// Decodes an effect from an open file, which it closes; false when the file is missing (-1) or
// damaged: no Ogg Vorbis, a rate or channel count the game does not play, links of different
// kinds, or more than the bound of sound. The decoding stops at the bound.
bool decodeEffect(int file, DecodedSound* out);
// The music file, rewound, when the device may stream it: Ogg Vorbis whose every link has a rate
// and channel count the game plays, with no loop points of its own (music plays as a stream, so
// its length is free); else -1, the file closed.
int checkMusic(int file);

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  virtual Backend kind() const = 0;
  virtual bool open(int mixRate) = 0;
  // Called after every sample and stream has been freed.
  virtual void close() = 0;
  // On success `native` is the device's own object (may stay null).
  virtual bool loadSample(const DecodedSound& sound, void** native) = 0;
  // `file` is an open descriptor of the checked file, or -1; the device takes it over (and closes
  // it) in every case. The file is read through the descriptor alone: never opened again by its
  // name, which may by then lead elsewhere.
  virtual bool openStream(int file, void** native) = 0;
  virtual void freeSample(void* native) = 0;
  virtual void freeStream(void* native) = 0;
  // Effect channels are 1 to 20; channel 0 is the music.
  virtual bool play(int channel, void* sample, bool loop) = 0;
  virtual void setVolume(int channel, int volume) = 0;  // 0 to 255
  virtual void setPaused(int channel, bool paused) = 0;
  virtual bool playStream(void* stream, bool loop) = 0;
  virtual void stopMusic() = 0;
};

std::unique_ptr<SoundDevice> makeRecordingSoundDevice();
std::unique_ptr<SoundDevice> makeMixerSoundDevice();

// Closes the sound and forgets the record; part of standin::reset.
void resetSound();

}  // namespace standin::detail
