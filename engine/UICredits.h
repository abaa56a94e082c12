// The game's credits: fixed English lines scrolling up over a black screen at 40 pixels a second.
// The game screen makes one in code, hangs it under itself and runs it modally; it ends by itself
// once the last line has left the screen, or at once on a tap (result 0). It takes no keys.
#pragma once

#include <cstdint>

#include "engine/UIWnd.h"

class GenericSys;

// The lines in display order, ended by a null entry.
extern const wchar_t* const creditLines[];

class UICredits : public UIWnd {
 public:
  // Holds the main loop at a frame per pass while it runs.
  UICredits();
  // Releases its own hold only, so a hold of someone else (a battle window) outlives the
  // credits.
  ~UICredits() override;
  // Over the whole screen, whatever the widget's rectangle.
  void draw() override;
  // Ends the modal run with result 0, wherever the tap is.
  int onPenUp(int x, int y) override;

  uint32_t startTime = 0;  // the tick it was built at

 private:
  GenericSys* holder_;  // the application object that holds the redraw for it
};

UICredits* newUICredits();
