// The audio half of the stand-in's backends, behind the FSOUND functions (Fmod.cpp). The FSOUND
// layer checks channels and handles and keeps the loop modes; a device only makes the sound.
#pragma once

#include <memory>
#include <string>

#include "standin.h"

namespace standin::detail {

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  virtual Backend kind() const = 0;
  virtual bool open(int mixRate) = 0;
  // Called after every sample and stream has been freed.
  virtual void close() = 0;
  // `file` is an open descriptor of the checked file, or -1; the device takes it over (and closes
  // it) in every case. On success `native` is the device's own object (may stay null). The file
  // is read through the descriptor alone: never opened again by its name, which may by then lead
  // elsewhere.
  virtual bool loadSample(int file, void** native) = 0;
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
