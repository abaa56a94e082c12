#include "engine/SoundManager.h"

SoundManager* soundManager = nullptr;

void SoundManager::pauseMusic(bool) {}
