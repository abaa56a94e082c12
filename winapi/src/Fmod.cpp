// The FSOUND functions over the backend's sound device: the real mixer on the SDL backend, a
// recording device on the headless backend, where every call is logged with its arguments.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "Sound.h"
#include "State.h"
#include "fmod.h"

// The id counts from 1 in order of loading and only names the sample in the log. native is the
// device's own handle, which closeSound frees.
struct FSOUND_SAMPLE {
  int id;
  void* native;
};

// loop is set by FSOUND_Stream_SetMode and handed to playStream. It starts false.
struct FSOUND_STREAM {
  int id;
  void* native;
  bool loop;
};

namespace standin::detail {

namespace {

// Channel 0 carries only the music stream, and samples play on channels 1 to 20.
constexpr int musicChannel = 0;
constexpr int lastChannel = 20;

// One per process, through sound(). started is true from a successful FSOUND_Init until
// closeSound. The handles given to the program are the addresses owned by samples and streams.
struct SoundState {
  std::unique_ptr<SoundDevice> device;
  bool started = false;
  std::vector<std::unique_ptr<FSOUND_SAMPLE>> samples;
  std::vector<std::unique_ptr<FSOUND_STREAM>> streams;
  // Indexed by channel. Entry 0 is never set, because FSOUND_SetLoopMode accepts only effect
  // channels.
  bool loop[lastChannel + 1] = {};
  FSOUND_STREAM* music = nullptr;  // the stream last played on channel 0
  std::vector<std::string> log;
  // Makes the recording device's open fail, as on a machine without audio.
  bool noDevice = false;
};

SoundState& sound() {
  static SoundState s;
  return s;
}

// Without an audio device the open fails; what the sound layer checked loads.
class RecordingSoundDevice : public SoundDevice {
 public:
  Backend kind() const override { return Backend::Headless; }
  bool open(int) override { return !sound().noDevice; }
  void close() override {}
  bool loadSample(const DecodedSound&, void**) override { return true; }
  // Keeps nothing, so it closes the descriptor it is given. A negative one means no file and
  // fails.
  bool openStream(int file, void**) override {
    if (file < 0) return false;
    ::close(file);
    return true;
  }
  void freeSample(void*) override {}
  void freeStream(void*) override {}
  bool play(int, void*, bool) override { return true; }
  void setVolume(int, int) override {}
  void setPaused(int, bool) override {}
  bool playStream(void*, bool) override { return true; }
  void stopMusic() override {}
};

// Frees every native handle before the lists are cleared, so every handle the program still holds
// becomes unknown and is rejected by known(). The device and the log are kept, and the device is
// closed only if it was opened.
void closeSound() {
  SoundState& s = sound();
  if (s.device) {
    if (s.started) s.device->stopMusic();
    for (auto& sample : s.samples) s.device->freeSample(sample->native);
    for (auto& stream : s.streams) s.device->freeStream(stream->native);
    if (s.started) s.device->close();
  }
  s.samples.clear();
  s.streams.clear();
  s.music = nullptr;
  s.started = false;
  for (bool& l : s.loop) l = false;
}

// The device of the backend in use; a change of backend closes the sound of the old one.
SoundDevice& device() {
  SoundState& s = sound();
  Backend kind = impl().kind();
  // The device is made on first use. When the backend's kind differs, the old device closes its
  // sound before it is replaced.
  if (!s.device || s.device->kind() != kind) {
    closeSound();
    s.device = kind == Backend::Headless ? makeRecordingSoundDevice() : makeMixerSoundDevice();
  }
  return *s.device;
}

void record(const std::string& line) {
  // device() is called here, so logging alone may create or replace the device.
  if (device().kind() == Backend::Headless) keepRecord(sound().log, line);
}

std::string text(const char* path) { return path ? path : "(null)"; }

std::string name(const FSOUND_SAMPLE* sample) { return sample ? "sample" + std::to_string(sample->id) : "null"; }
std::string name(const FSOUND_STREAM* stream) { return stream ? "stream" + std::to_string(stream->id) : "null"; }

// Effect channels are 1 to 20. anyChannel also takes 0, so volume and pause reach the music
// channel.
bool effectChannel(int channel) { return channel > musicChannel && channel <= lastChannel; }
bool anyChannel(int channel) { return channel >= musicChannel && channel <= lastChannel; }

// Compares addresses only, so a freed or foreign pointer is never dereferenced.
bool known(const FSOUND_SAMPLE* sample) {
  for (auto& s : sound().samples)
    if (s.get() == sample) return true;
  return false;
}

bool known(const FSOUND_STREAM* stream) {
  for (auto& s : sound().streams)
    if (s.get() == stream) return true;
  return false;
}

template <class Handle>
std::string label(const Handle* handle) {
  // A non-null pointer that is not in the lists is logged as "unknown"; name() would read through
  // it.
  return !handle ? "null" : known(handle) ? name(handle) : "unknown";
}

// A sound file opened for the device, or -1 when it is no regular file within the size of a
// sound: the sound library would block on a FIFO or read an endless device until memory runs out.
// The last error then says why (standin::fileError).
int openSoundFile(const char* path) {
  // 64 << 20 is 67108864 bytes.
  constexpr off_t soundFileLimit = 64 << 20;  // the shipped sounds and music are below 1 MB
  if (!path) return -1;
  int fd = openHostFile(hostPath(fromUtf8(path)), O_RDONLY);
  if (fd < 0) return -1;
  struct stat st;
  // A failed fstat and an oversized file are both reported as ERROR_FILE_TOO_LARGE, and the
  // descriptor is closed.
  if (fstat(fd, &st) != 0 || st.st_size > soundFileLimit) {
    close(fd);
    SetLastError(ERROR_FILE_TOO_LARGE);
    return -1;
  }
  return fd;
}


}  // namespace

std::unique_ptr<SoundDevice> makeRecordingSoundDevice() { return std::make_unique<RecordingSoundDevice>(); }

// Unlike FSOUND_Close, this also drops the device, the log and the no-device setting, so the next
// call builds a fresh device.
void resetSound() {
  SoundState& s = sound();
  closeSound();
  s.device.reset();
  s.log.clear();
  s.noDevice = false;
}

}  // namespace standin::detail

namespace standin {

const std::vector<std::string>& soundLog() { return detail::sound().log; }
void setNoAudioDevice(bool missing) { detail::sound().noDevice = missing; }

}  // namespace standin

using namespace standin::detail;

signed char FSOUND_Init(int mixRate, int maxChannels, unsigned int flags) {
  // Logged before any check, so failed calls appear in the log too.
  record("FSOUND_Init " + std::to_string(mixRate) + " " + std::to_string(maxChannels) + " " + std::to_string(flags));
  SoundState& s = sound();
  // A second Init while started succeeds without reopening the device.
  if (s.started) return 1;
  // Short-circuits in order: a mix rate of 0 or below fails before the decoder is loaded or the
  // device opened.
  if (mixRate <= 0 || !loadSoundDecoder() || !device().open(mixRate)) return 0;
  s.started = true;
  return 1;
}

void FSOUND_Close() {
  record("FSOUND_Close");
  closeSound();
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* path, unsigned int mode, int offset, int length) {
  SoundState& s = sound();
  std::string args = std::to_string(index) + " " + text(path) + " " + std::to_string(mode) + " " +
                     std::to_string(offset) + " " + std::to_string(length);
  void* native = nullptr;
  FSOUND_SAMPLE* sample = nullptr;
  DecodedSound decoded;
  // Only whole files (offset and length 0) load, and only after Init. Otherwise file is -1 and the
  // call returns null, but it is still logged.
  const int file = s.started && path && offset == 0 && length == 0 ? openSoundFile(path) : -1;
  // The comma expression sets ERROR_FILE_CORRUPT when decoding fails and yields false, so
  // loadSample is skipped.
  if (file >= 0 && (decodeEffect(file, &decoded) || (SetLastError(ERROR_FILE_CORRUPT), false)) &&
      device().loadSample(decoded, &native)) {
    // The id is taken from the size before the push, so the first sample is "sample1". Ids stay
    // distinct until closeSound clears the list.
    s.samples.push_back(std::make_unique<FSOUND_SAMPLE>(FSOUND_SAMPLE{static_cast<int>(s.samples.size()) + 1, native}));
    sample = s.samples.back().get();
  }
  record("FSOUND_Sample_Load " + args + " -> " + name(sample));
  return sample;
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample) {
  record("FSOUND_PlaySound " + std::to_string(channel) + " " + label(sample));
  SoundState& s = sound();
  // known() is checked before sample->native is read. On success the channel itself is returned.
  if (!s.started || !effectChannel(channel) || !known(sample)) return -1;
  return device().play(channel, sample->native, s.loop[channel]) ? channel : -1;
}

signed char FSOUND_SetLoopMode(int channel, unsigned int loopMode) {
  record("FSOUND_SetLoopMode " + std::to_string(channel) + " " + std::to_string(loopMode));
  SoundState& s = sound();
  if (!s.started || !effectChannel(channel)) return 0;
  // Any other loop mode is rejected, and the channel's flag is left unchanged.
  if (loopMode != FSOUND_LOOP_OFF && loopMode != FSOUND_LOOP_NORMAL) return 0;
  s.loop[channel] = loopMode == FSOUND_LOOP_NORMAL;
  return 1;
}

signed char FSOUND_SetVolume(int channel, int volume) {
  record("FSOUND_SetVolume " + std::to_string(channel) + " " + std::to_string(volume));
  if (!sound().started || !anyChannel(channel)) return 0;
  // Clamped to 0..255: -5 becomes 0 and 300 becomes 255.
  device().setVolume(channel, volume < 0 ? 0 : volume > 255 ? 255 : volume);
  return 1;
}

signed char FSOUND_SetPaused(int channel, signed char paused) {
  record("FSOUND_SetPaused " + std::to_string(channel) + " " + std::to_string(paused));
  if (!sound().started || !anyChannel(channel)) return 0;
  device().setPaused(channel, paused != 0);
  return 1;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* path, unsigned int mode, int offset, int length) {
  SoundState& s = sound();
  std::string args =
      text(path) + " " + std::to_string(mode) + " " + std::to_string(offset) + " " + std::to_string(length);
  void* native = nullptr;
  FSOUND_STREAM* stream = nullptr;
  const int file = s.started && path && offset == 0 && length == 0 ? openSoundFile(path) : -1;
  const int music = file >= 0 ? checkMusic(file) : -1;
  // The file opened but is not music the decoder accepts.
  if (file >= 0 && music < 0) SetLastError(ERROR_FILE_CORRUPT);
  if (music >= 0 && device().openStream(music, &native)) {
    s.streams.push_back(
        std::make_unique<FSOUND_STREAM>(FSOUND_STREAM{static_cast<int>(s.streams.size()) + 1, native, false}));
    stream = s.streams.back().get();
  }
  record("FSOUND_Stream_Open " + args + " -> " + name(stream));
  return stream;
}

signed char FSOUND_Stream_SetMode(FSOUND_STREAM* stream, unsigned int mode) {
  record("FSOUND_Stream_SetMode " + label(stream) + " " + std::to_string(mode));
  if (!sound().started || !known(stream)) return 0;
  // Only the FSOUND_LOOP_NORMAL bit is tested, and other bits are ignored.
  stream->loop = (mode & FSOUND_LOOP_NORMAL) != 0;
  return 1;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
  record("FSOUND_Stream_Play " + std::to_string(channel) + " " + label(stream));
  SoundState& s = sound();
  if (!s.started || channel != musicChannel || !known(stream)) return -1;
  if (!device().playStream(stream->native, stream->loop)) return -1;
  // Remembered so that FSOUND_Stream_Stop stops the device only for the stream that is playing.
  s.music = stream;
  return musicChannel;
}

signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream) {
  record("FSOUND_Stream_Stop " + label(stream));
  SoundState& s = sound();
  if (!s.started || !known(stream)) return 0;
  // Stopping a known stream that is not the current music still returns 1, without touching the
  // device.
  if (s.music == stream) {
    device().stopMusic();
    s.music = nullptr;
  }
  return 1;
}
