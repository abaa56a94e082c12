// The push button: a texture with the normal image in its top half and the pressed one in its
// bottom half, drawn as two 16-pixel end caps and a middle section at any width, with a text, an
// optional digit hotkey at its left and a free string for its owner; or, in menus, a separator
// line. A click plays "click1" and calls the callback with (0, button).
//
// A button looks pressed exactly while it is focusedWnd: on a press, a pen move over it or the
// key-down of its hotkey. The click comes on the release, wherever the press began.
#pragma once

#include <cstdint>
#include <string>

#include "engine/GenericUI.h"
#include "engine/UIWnd.h"

class GenericRender;
class Texture;

class UIButton : public UIWnd {
 public:
  // Tagged "UIButton", with the texture "interface\button" and its size.
  UIButton();
  ~UIButton() override;

  void draw() override;
  // The hotkey (key keyNum + 8): key-down presses, key-up clicks (through the virtual onPenUp,
  // so a selector steps instead).
  int onKeyUp(int key) override;
  int onKeyDown(int key) override;
  // A release inside the button (or a hotkey, (0, 0)): the click. Nothing of the button is used
  // after its callback, which may destroy it.
  int onPenUp(int x, int y) override;
  int onPenDown(int x, int y) override;
  int onPenMove(int x, int y) override;
  // texture (below "interface\"), strparam, autosize, center, keyNum; the key "SEPARATOR" makes
  // a separator.
  void loadFromXML(const TiXmlElement* element) override;

  // The texture of that name, unpinned; when it exists the button takes its width and half its
  // height, keeping its top-left corner. A missing one leaves no image and the size unchanged.
  void loadTexture(const wchar_t* name);
  // The same with a texture already loaded (the buttons of a message box share one).
  void setTexture(Texture* t);
  // The width a button needs for the text in the font: text width + 12.
  static int widthForText(int font, const wchar_t* text);
  // Right edge = left edge + widthForText of its own text.
  void autoSize();
  // Moves the top-left corner there, keeping the size; then autoSize when autosize is on.
  void setPosition(int x, int y);

  Texture* texture = nullptr;
  uint8_t autosize = 0;
  uint8_t center = 0;
  std::wstring strparam;
  uint8_t separator = 0;
  int32_t keyNum = -1;

 protected:
  // For derived classes with their own tag (the selector).
  explicit UIButton(const wchar_t* tag);

  // Only the digits 0 to 9 are hotkeys; other values from the script answer to no key.
  bool hasDigit() const { return keyNum >= 0 && keyNum <= 9; }

 private:
  // Build variant: the hotkey digit at the left of a button of that screen rectangle, in the
  // small font (grey when disabled); only the smartphone has digit keys to show.
  void drawKeyNum(GenericRender* renderer, const Rect& screen);
  // Build variant: the first column a caption may take beside that digit, two left free after
  // it; the button's left where no digit shows.
  int keyNumRight(GenericRender* renderer, const Rect& screen) const;
  bool isHotkey(int key) const { return hasDigit() && key == keyNum + KeyDigit0; }
};

UIWnd* newUIButton();
// Adds "UIButton" to the classes the interface script can name.
void registerButtonClasses(GenericUI& ui);
