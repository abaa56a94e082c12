/*
 * Shows a modal Ok or Ok/Cancel box over the game's interface. showMessageBox sizes a UIMessageBox
 * to its wrapped text, adds one or two centred buttons whose callback ends the modal run with
 * their id, and returns what doModal returns. Without a UI root or a renderer, the platform's
 * MessageBoxW asks instead, and its answers are mapped to the same ids, 1 for Ok and 2 for Cancel.
 */
#include "engine/UIMessageBox.h"

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Texture.h"
#include "engine/UIButton.h"
#include "windows.h"

namespace {

constexpr int boxWidth = 240;
// Wide enough for "Cancel" centred clear of the smartphone's hotkey digit at the button's left.
constexpr int buttonWidth = 64;
// Two 64-wide buttons 68 apart leave a 4-pixel gap.
constexpr int buttonStep = 68;

struct ButtonSpec {
  const wchar_t* text;
  int32_t id;
  int32_t keyNum;
};
// The texts are the same in every language.
constexpr ButtonSpec buttonTable[2] = {{L"Ok", 1, 1}, {L"Cancel", 2, 3}};

// Whether the widget is still part of the tree under `node` (pointers compared only).
bool inTree(const UIWnd* node, const UIWnd* widget) {
  // Walks the siblings from node and recurses into each one's children.
  for (; node; node = node->next) {
    if (node == widget || inTree(node->firstChild, widget)) return true;
  }
  return false;
}

int platformBox(const wchar_t* text, int kind) {
  int answer = MessageBoxW(sys ? sys->window : nullptr, text, L"", kind == MessageOk ? MB_OK : MB_OKCANCEL);
  return answer == IDOK ? 1 : answer == IDCANCEL ? 2 : -1;
}

}  // namespace

UIMessageBox::UIMessageBox() = default;

UIMessageBox::~UIMessageBox() = default;

void UIMessageBox::draw() {
  drawFrame();
  if (GenericRender* r = sys ? sys->renderer : nullptr) {
    const Rect s = getScreenRect();
    r->drawTextWrapped(font, s.left + 16, s.top + 24, wrapWidth, message.c_str());
  }
  UIWnd::draw();
}

UIWnd* newUIMessageBox() { return new UIMessageBox; }

int showMessageBox(const wchar_t* text, int kind) {
  // Any other kind returns 0 and shows nothing.
  if (kind != MessageOk && kind != MessageOkCancel) return 0;
  GenericUI* ui = sys ? sys->ui : nullptr;
  GenericRender* r = sys ? sys->renderer : nullptr;
  if (!ui || !ui->root || !r) return platformBox(text, kind);
  auto* box = static_cast<UIMessageBox*>(newUIMessageBox());
  if (!box) return 0;
  const int buttons = kind == MessageOk ? 1 : 2;
  Texture* buttonTexture = r->loadTexture(L"interface\\button", false);
  const int bh = buttonTexture ? buttonTexture->height / 2 : 0;
  box->message = text ? text : L"";
  const int th = r->wrappedTextHeight(box->font, box->wrapWidth, box->message.c_str());
  const int fh = r->fontHeight(box->font);
  // The box holds the wrapped text, one more line of the font and 56 pixels besides.
  const int height = th + fh + 56;
  box->setRect((r->width - boxWidth) / 2, (r->height - height) / 2, boxWidth, height);
  box->flags |= WndVisible;
  ui->addWindow(box, ui->root);
  // Example: two buttons give (240 + 68 - 64 - 136) / 2 = 54, so they span 54 to 186 with 54
  // pixels free on each side; one button starts at 88.
  int left = (boxWidth + buttonStep - buttonWidth - buttonStep * buttons) / 2;  // the row centred
  for (int i = 0; i < buttons; ++i) {
    auto* b = new UIButton;
    b->id = buttonTable[i].id;
    b->flags |= WndVisible;
    b->setCallback(UIDialog::onButton);
    b->setText(buttonTable[i].text);
    b->setTexture(buttonTexture);
    b->setRect(left, height - 2 * (bh + 4), buttonWidth, bh);
    b->center = 1;
    b->keyNum = buttonTable[i].keyNum;
    ui->addWindow(b, box);
    left += buttonStep;
  }
  // A box over another dialog hands that dialog its focus back when it closes.
  UIWnd* focusBefore = focusedWnd;
  const int result = ui->doModal(box);
  // Focus is put back only when the modal run left none and the old widget is still inside the
  // window that is now modal.
  if (focusBefore && !focusedWnd && ui->modalWnd && inTree(ui->modalWnd->firstChild, focusBefore))
    focusedWnd = focusBefore;
  return result;
}
