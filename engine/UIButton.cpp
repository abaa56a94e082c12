/*
 * Implements the push button. The constructor loads the default texture and sizes the button to
 * it. draw tiles two end caps and a middle section from the texture half that matches the pressed
 * state, then draws either a separator line or the caption and hotkey digit. Pen and key handlers
 * take focusedWnd on a press and clear it on the release, just before the callback fires.
 * loadFromXML changes only the attributes the script gives.
 */
#include "engine/UIButton.h"

#include <tinyxml.h>

#include <algorithm>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/SoundManager.h"
#include "engine/Text.h"
#include "engine/Texture.h"

namespace {

// An end cap's width in texture pixels. A texture narrower than 32 has no middle section to
// repeat.
constexpr int capWidth = 16;
constexpr Color separatorColor = 0xC8B4B4;

// Null until sys and its renderer exist; drawing and measuring return early or use zero then.
GenericRender* renderer() { return sys ? sys->renderer : nullptr; }

void requestRedraw() {
  if (sys) sys->redraw = 1;
}

}  // namespace

UIButton::UIButton() : UIButton(L"UIButton") {}

// The default texture sets the size before any script attributes are read.
UIButton::UIButton(const wchar_t* tag) : UIWnd(tag) { loadTexture(L"interface\\button"); }

UIButton::~UIButton() = default;

void UIButton::loadTexture(const wchar_t* name) {
  GenericRender* r = renderer();
  setTexture(r ? r->loadTexture(name, false) : nullptr);
}

void UIButton::setTexture(Texture* t) {
  texture = t;
  // Half the height, because the texture stacks the normal and pressed images. A missing texture
  // keeps the rectangle.
  if (t) setRect(rect.left, rect.top, t->width, t->height / 2);
}

int UIButton::widthForText(int font, const wchar_t* text) {
  GenericRender* r = renderer();
  // 12 gives 6 pixels on each side, matching the 6-pixel caption inset in draw. Without a renderer
  // the result is 12.
  return (r ? r->textWidth(font, text) : 0) + 12;
}

void UIButton::autoSize() { rect.right = rect.left + widthForText(font, text.c_str()); }

void UIButton::setPosition(int x, int y) {
  setRect(x, y, rect.width(), rect.height());
  // Autosizing after the move keeps the right edge at the new left plus the text width.
  if (autosize) autoSize();
}

void UIButton::draw() {
  GenericRender* r = renderer();
  if (!r) return;
  // Done on every draw, so a changed caption resizes the button.
  if (autosize) autoSize();
  const Rect s = getScreenRect();
  const int x = s.left, y = s.top, w = s.width(), h = s.height();
  const bool pressed = focusedWnd == this;
  if (texture) {
    // The two states are the texture's halves, whatever height the script gave the button, so a
    // button never shows part of the other state.
    const int tw = texture->width, half = texture->height / 2;
    // sy picks the bottom half while pressed. For example, with a 64x40 texture (half 20) and a
    // 30-pixel button, 20 rows are drawn from source row 20.
    const int rows = std::min(h, half), sy = pressed ? half : 0;
    r->drawImageMasked(x, y, capWidth, rows, texture, 0, sy);
    // The middle section of the texture is repeated along a button wider than the texture.
    const int span = tw - 2 * capWidth;
    // For example, tw 64 gives a span of 32; a width of 100 leaves 68 in the middle, drawn as
    // pieces of 32, 32 and 4 at dx 0, 32 and 64.
    if (w > 2 * capWidth && span > 0)
      for (int dx = 0; dx < w - 2 * capWidth; dx += span)
        r->drawImageMasked(x + capWidth + dx, y, std::min(span, w - 2 * capWidth - dx), rows, texture, capWidth, sy);
    r->drawImageMasked(x + w - capWidth, y, capWidth, rows, texture, tw - capWidth, sy);
  }
  if (separator) {
    // A one-pixel line across the middle, inset 3 and 4 pixels. The return skips both the caption
    // and the digit.
    r->frameRect(x + 3, y + h / 2, x + w - 4, y + h / 2 + 1, separatorColor);
    return;
  }
  // A disabled button draws in the next font index.
  const int f = isEnabled() ? font : font + 1;
  if (!text.empty()) {
    int tx = center ? x + (w - r->textWidth(f, text.c_str())) / 2 : x + 6;
    // Never over the hotkey digit, where the build shows one.
    if (hasDigit()) tx = std::max(tx, keyNumRight(r, s));
    // Centered vertically by the height of `font`, not `f`, plus one pixel.
    r->drawText(f, tx, y + (h - r->fontHeight(font)) / 2 + 1, text.c_str());
  }
  if (hasDigit()) drawKeyNum(r, s);
}

// Goes through the virtual onPenUp, so a derived override handles the hotkey too.
int UIButton::onKeyUp(int key) { return isHotkey(key) ? onPenUp(0, 0) : 0; }

int UIButton::onKeyDown(int key) { return isHotkey(key) ? onPenDown(0, 0) : 0; }

int UIButton::onPenUp(int, int) {
  requestRedraw();
  // A separator takes no clicks and returns 0, leaving the input unclaimed.
  if (separator) return 0;
  if (soundManager) soundManager->playSound(L"click1", 0, false);
  // Focus is cleared before the callback, because the button may no longer exist after it.
  focusedWnd = nullptr;
  fireCallback(0);  // may destroy this button
  return 1;
}

int UIButton::onPenDown(int, int) {
  requestRedraw();
  if (separator) return 0;
  focusedWnd = this;
  return 1;
}

// A move counts as a press: it takes focus again and asks for a redraw.
int UIButton::onPenMove(int x, int y) { return onPenDown(x, y); }

void UIButton::loadFromXML(const TiXmlElement* e) {
  // Replaces the default texture and resizes the button to the new one.
  if (const char* name = e->Attribute("texture")) loadTexture((L"interface\\" + narrowToWide(name)).c_str());
  if (const char* param = e->Attribute("strparam")) strparam = narrowToWide(param);
  int value;
  if (e->Attribute("autosize", &value)) autosize = value != 0;
  if (e->Attribute("center", &value)) center = value != 0;
  // Left unchanged when the attribute is absent. Values outside 0 to 9 are stored but answer no
  // key.
  e->Attribute("keyNum", &keyNum);
  if (textKey == L"SEPARATOR") separator = 1;
}

UIWnd* newUIButton() { return new UIButton; }

void registerButtonClasses(GenericUI& ui) { ui.registerWidgetClass(L"UIButton", newUIButton); }
