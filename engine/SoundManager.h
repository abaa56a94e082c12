// Sound effects and music.
#pragma once

class SoundManager {
 public:
  // Pauses or resumes the music; does nothing while sound has not been started.
  void pauseMusic(bool pause);
};

// The one sound manager, created after the first frame; null before.
extern SoundManager* soundManager;
