/*
 * Implements the dialog window. A dialog built from the script loads "interface\window" as its
 * background and is centered on the screen. drawFrame cuts the background into nine pieces, four
 * corners, four edges and the middle, and places them at the dialog's size, then draws the title;
 * draw adds the children over it. showModal points every direct child button at onButton, whose
 * sender's id becomes the modal result and ends the run.
 */
#include "engine/UIDialog.h"

#include <tinyxml.h>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/Texture.h"

namespace {

// The corner size in texture pixels, used for the screen pieces and the source offsets alike.
constexpr int cornerWidth = 16;
constexpr int cornerHeight = 24;

GenericRender* renderer() { return sys ? sys->renderer : nullptr; }

}  // namespace

UIDialog::UIDialog() : UIWnd(L"UIDialog") {
  if (GenericRender* r = renderer()) background = r->loadTexture(L"interface\\window", false);
}

// The tagged constructor loads no background.
UIDialog::UIDialog(const wchar_t* tag) : UIWnd(tag) {}

UIDialog::~UIDialog() = default;

void UIDialog::setBackground(const wchar_t* name) {
  GenericRender* r = renderer();
  background = r ? r->loadTexture(name, false) : nullptr;
  if (!background) return;
  const int w = background->width, h = background->height;
  // Centered in the parent when there is one; otherwise the top-left corner is kept.
  if (parent)
    setRect((parent->rect.width() - w) / 2, (parent->rect.height() - h) / 2, w, h);
  else
    setRect(rect.left, rect.top, w, h);
}

void UIDialog::loadFromXML(const TiXmlElement* e) {
  if (const char* name = e->Attribute("texture")) setBackground(narrowToWide(name).c_str());
  if (GenericRender* r = renderer()) {
    // Centers on the whole screen, whatever setBackground chose. For example, a 200x100 dialog on
    // a 240x320 screen goes to (20, 110).
    const int w = rect.width(), h = rect.height();
    setRect((r->width - w) / 2, (r->height - h) / 2, w, h);
  }
}

void UIDialog::focusFirst() {
  if (sys && sys->ui) sys->ui->focusFirst(this);
}

int UIDialog::showModal() {
  // Only direct children are wired, and their earlier callbacks are replaced.
  for (UIWnd* c = firstChild; c; c = c->next)
    if (c->hasClass(L"UIButton")) c->setCallback(onButton);
  flags |= WndVisible;
  return sys->ui->doModal(this);
}

void UIDialog::onButton(int32_t, UIWnd* sender) {
  // The pressed button's id becomes the modal result.
  sys->ui->modalResult = sender->id;
  sys->endModal = 1;
}

int UIDialog::onPenUp(int x, int y) {
  // Claims every press and release, even where the base class did not, so they never reach windows
  // below.
  UIWnd::onPenUp(x, y);
  return 1;
}

int UIDialog::onPenDown(int x, int y) {
  UIWnd::onPenDown(x, y);
  return 1;
}

void UIDialog::drawFrame() {
  GenericRender* r = renderer();
  if (!r) return;
  const Rect s = getScreenRect();
  const int x = s.left, y = s.top, w = s.width(), h = s.height();
  if (background) {
    Texture* t = background;
    const int tw = t->width, th = t->height;
    const int cw = cornerWidth, ch = cornerHeight;
    // These are zero or negative when the dialog is smaller than two corners.
    const int midW = w - 2 * cw, midH = h - 2 * ch;
    // Pieces of no size (a dialog smaller than its corners) are left out.
    auto piece = [&](bool masked, int px, int py, int pw, int ph, int sx, int sy) {
      if (pw <= 0 || ph <= 0) return;
      if (masked)
        r->drawImageMasked(px, py, pw, ph, t, sx, sy);
      else
        r->drawImage(px, py, pw, ph, t, sx, sy);
    };
    // Only the top-left and bottom-right corners are masked; the other seven pieces are drawn
    // opaque.
    piece(true, x, y, cw, ch, 0, 0);
    piece(false, x + cw, y, midW, ch, cw, 0);
    piece(false, x + w - cw, y, cw, ch, tw - cw, 0);
    piece(false, x, y + ch, cw, midH, 0, ch);
    piece(false, x + cw, y + ch, midW, midH, cw, ch);
    // The right column is taken from texture column tw - cw; for example, 48 in a 64-pixel-wide
    // texture.
    piece(false, x + w - cw, y + ch, cw, midH, tw - cw, ch);
    piece(false, x, y + h - ch, cw, ch, 0, th - ch);
    piece(false, x + cw, y + h - ch, midW, ch, cw, th - ch);
    piece(true, x + w - cw, y + h - ch, cw, ch, tw - cw, th - ch);
  }
  // The title is centered, 2 pixels below the top edge.
  if (!text.empty()) r->drawText(font, x + (w - r->textWidth(font, text.c_str())) / 2, y + 2, text.c_str());
}

void UIDialog::draw() {
  drawFrame();
  // The frame comes first so the children drawn by the base class appear over it.
  UIWnd::draw();
}

UIWnd* newUIDialog() { return new UIDialog; }

void registerDialogClass(GenericUI& ui) { ui.registerWidgetClass(L"UIDialog", newUIDialog); }
