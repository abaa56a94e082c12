// The minimap: a 72 x 72 pixel picture of the whole map, drawn pixel by pixel on every frame from
// the terrain, what the current player has explored and sees now, and the owners of what stands
// there, with a frame around the part the game screen shows. A press moves the game screen's view
// so that the pressed cell comes near its middle.
//
// A child of the game screen (made hidden by it), placed next to the information panel on every
// frame; with no mission, map or current player it draws nothing and takes no press.
#pragma once

#include "engine/UIWnd.h"

class UIScreen;

class UIMinimap : public UIWnd {
 public:
  static constexpr int size = 72;

  // Tagged "UIMinimap", 72 x 72.
  UIMinimap();

  // Places itself beside the panel, then draws.
  void draw() override;
  // Moves the view; 1 (taken) whenever there is a map to move over.
  int onPenDown(int x, int y) override;

  // The scale of the map in the square and where the picture lies in it.
  struct Scale {
    float s = 0;
    int w = 0, h = 0;        // the picture in pixels
    int offX = 0, offY = 0;  // its place inside the square
  };
  static Scale scaleFor(int mapWidth, int mapHeight);

 private:
  UIScreen* screen() const;
  void place(const UIScreen& screen);
};

UIWnd* newUIMinimap();
