// A short animation from scripts\ui.xml: the numbered textures <base>00, <base>01, ... played once
// from the moment the widget is built, then held on the last picture. It asks for no redraws of
// its own: the next picture shows when a frame is drawn for another reason.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/UIWnd.h"

class GenericUI;
class Texture;

class UIAnimPic : public UIWnd {
 public:
  UIAnimPic();
  ~UIAnimPic() override;
  // The current picture at its own size, opaque, from the widget's top-left corner.
  void draw() override;
  // `texture` (the base name, no folder added) and `fps`, the seconds each picture stays.
  void loadFromXML(const TiXmlElement* element) override;

  // Appends <base>00 to <base>99, up to the first number that cannot be loaded.
  void loadFrames(const wchar_t* baseName);

  // The renderer's cache owns the textures.
  std::vector<Texture*> frames;
  // Seconds per picture, despite the name; at least 1.
  int32_t fps = 1;
  uint32_t startTime = 0;  // the tick it was built at
  uint8_t ended = 0;       // the last picture was reached
};

UIWnd* newUIAnimPic();
// Adds "UIAnimPic" to the classes the interface script can name.
void registerAnimPicClasses(GenericUI& ui);
