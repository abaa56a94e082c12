#include "engine/SoundManager.h"

#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "standin.h"

SoundManager* soundManager = nullptr;

namespace {

constexpr int offLevel = 10;
constexpr int volumeStep = 25;  // library volume per step of loudness: 0 to 250
constexpr int musicChannel = 0;
constexpr int effectChannels = 20;

int clampLevel(int level) { return level < 0 ? 0 : level > offLevel ? offLevel : level; }

// Levels from config.xml are clamped, so a bad file cannot give volumes beyond the library's range.
int settingLevel(const wchar_t* name) {
  if (!sys || !sys->ui) return 0;
  return clampLevel(sys->ui->getIntVar(name));
}

// A sound name comes from scripts; only a bare file name may become a path.
bool bareName(const std::wstring& name) {
  return !name.empty() && name.find_first_of(L"\\/:") == std::wstring::npos;
}

// The path in the file-name encoding of the system (UTF-8), so that any program folder works.
std::string soundPath(const std::wstring& name) {
  std::wstring folder = sys ? sys->folder : L"";
  return standin::toUtf8(formatString(L"%ssounds\\%s.ogg", folder.c_str(), name.c_str()));
}

}  // namespace

SoundManager::SoundManager() {
  musicVolume = offLevel - settingLevel(L"Music");
  soundVolume = offLevel - settingLevel(L"Sound");
}

SoundManager::~SoundManager() {
  currentMusic = nullptr;
  streams.clear();
  samples.clear();
  FSOUND_Close();
  if (soundManager == this) soundManager = nullptr;
}

bool SoundManager::init() {
  if (!FSOUND_Init(22050, 16, 0)) return false;
  started = true;
  setSoundLevel(settingLevel(L"Sound"));
  setMusicLevel(settingLevel(L"Music"));
  return true;
}

void SoundManager::playSound(const std::wstring& name, int channel, bool loop) {
  if (soundVolume == 0) return;
  if (channel < 0 || channel >= effectChannels) return;
  auto it = samples.find(name);
  if (it == samples.end()) {
    loadSample(name);
    it = samples.find(name);
  }
  FSOUND_SAMPLE* handle = it->second->handle;
  if (!handle) return;
  int target = channel + 1;
  FSOUND_SetLoopMode(target, loop ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
  FSOUND_PlaySound(target, handle);
  FSOUND_SetVolume(target, soundVolume * volumeStep);
}

void SoundManager::playMusic(const std::wstring& name, bool loop) {
  if (musicVolume == 0) return;
  auto it = streams.find(name);
  if (it == streams.end()) {
    loadStream(name);
    it = streams.find(name);
  }
  StreamCell* cell = it->second.get();
  if (cell == currentMusic) return;
  stopMusic();
  if (cell->handle) {
    FSOUND_Stream_SetMode(cell->handle, loop ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
    FSOUND_Stream_Play(musicChannel, cell->handle);
    FSOUND_SetVolume(musicChannel, musicVolume * volumeStep);
  }
  currentMusic = cell;
}

void SoundManager::stopMusic() {
  if (!currentMusic || !currentMusic->handle) return;
  FSOUND_Stream_Stop(currentMusic->handle);
  currentMusic = nullptr;
}

void SoundManager::pauseMusic(bool pause) {
  if (!started) return;
  FSOUND_SetPaused(musicChannel, pause ? 1 : 0);
}

void SoundManager::setMusicLevel(int level) {
  level = clampLevel(level);
  musicVolume = offLevel - level;
  if (level == offLevel) stopMusic();
  else FSOUND_SetVolume(musicChannel, musicVolume * volumeStep);
}

void SoundManager::setSoundLevel(int level) {
  level = clampLevel(level);
  soundVolume = offLevel - level;
  if (level == offLevel) return;
  for (int channel = 1; channel <= effectChannels; ++channel) FSOUND_SetVolume(channel, soundVolume * volumeStep);
}

// A name is loaded once: a second call reports the first outcome, and a failure stays silent,
// with one line in the log (none while there is no sound at all).
bool SoundManager::loadSample(const std::wstring& name) {
  auto it = samples.find(name);
  if (it != samples.end()) return it->second->handle != nullptr;
  SampleCell* cell = (samples[name] = std::make_unique<SampleCell>()).get();
  if (bareName(name)) cell->handle = FSOUND_Sample_Load(FSOUND_FREE, soundPath(name).c_str(), 0, 0, 0);
  if (!cell->handle) notLoaded(name);
  return cell->handle != nullptr;
}

bool SoundManager::loadStream(const std::wstring& name) {
  auto it = streams.find(name);
  if (it != streams.end()) return it->second->handle != nullptr;
  StreamCell* cell = (streams[name] = std::make_unique<StreamCell>()).get();
  if (bareName(name)) cell->handle = FSOUND_Stream_Open(soundPath(name).c_str(), 0, 0, 0);
  if (!cell->handle) notLoaded(name);
  return cell->handle != nullptr;
}

void SoundManager::notLoaded(const std::wstring& name) const {
  if (!started) return;
  // The sound layer's last error says why the file gave no sound.
  const std::wstring why = bareName(name) ? standin::fileError(standin::fromUtf8(soundPath(name)))
                                          : L"sounds/" + name + L".ogg: no file name of the sounds folder";
  writeLog(L"A sound stays silent: %s\n", why.c_str());
}
