// The option selector: a button that cycles through a fixed list of choices and keeps the index of
// the current one in an integer setting. A tap on its left half steps forward, on its right half
// back, wrapping at the ends; the action key and its hotkey step forward. Selectors bound to
// `Music`, `Sound` or `Language` apply the change at once; one marked `restart` records that the
// change needs a restart of the game.
//
// Its value is always an index of its list (0 when the list is empty), whatever config.xml or
// the caller gave it. The setting holds the index plus `firstValue` (0 unless the script says
// otherwise), so a list may begin at a setting's first meaningful value: a stored value below it
// or past the list shows the first choice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/UIButton.h"

class UISelect : public UIButton {
 public:
  // Tagged "UISelect", with the texture "interface\select" and its size; no choices.
  UISelect();
  ~UISelect() override;

  // Steps (see above) and applies the change; plays "click2" instead of the button's click.
  int onPenUp(int x, int y) override;
  // The button's attributes, then varname, firstValue, restart="true" and the
  // <Select value="key"/> choices.
  void loadFromXML(const TiXmlElement* element) override;
  // The labels again from their keys; the children are not visited.
  void reloadText() override;

  // Shows the choice at index and stores index + firstValue in the bound setting. An index
  // outside the list is brought to its nearest end.
  void setValue(int index);

  uint8_t restart = 0;
  int32_t value = 0;
  int32_t firstValue = 0;  // the setting's value of the first choice
  std::vector<std::wstring> keys;
  std::vector<std::wstring> labels;
  std::wstring varname;
  uint8_t liveMusic = 0;
  uint8_t liveSound = 0;
  uint8_t liveLanguage = 0;

  bool boundToResolution() const { return varname == L"Resolution"; }

 private:
  // Build variants of the selectors bound to `Resolution` and `Windowed`, which only the desktop
  // has. After the script's choices: the handhelds hide both (false: the Resolution selector is
  // done with then); the desktop adds one choice per video mode to the Resolution selector.
  bool addVideoChoices();
  // On a change of language: the video modes' labels again (desktop). False when the labels are
  // left as they are (the handhelds' hidden Resolution selector).
  bool reloadVideoLabels();
};

UIWnd* newUISelect();
// Adds "UISelect" to the classes the interface script can name.
void registerSelectClass(GenericUI& ui);
