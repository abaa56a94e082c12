// The video modes the desktop's options offer, in the order of the Resolution setting: filled by
// the desktop's application object when it lists the display's modes, read by the Resolution
// selector when the options dialog is built.
#pragma once

#include <vector>

struct VideoModeSize {
  int width = 0;
  int height = 0;
};

extern std::vector<VideoModeSize> offeredVideoModes;
