#include "UITestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Font.h"
#include "engine/GenericSys.h"
#include "engine/Texture.h"
#include "engine/UIMessageBox.h"
#include "standin.h"
#include <tinyxml.h>

namespace fs = std::filesystem;

void linkShippedData(const TempDir& dir, bool shippedStrings) {
  // An unset TVN_SOURCE_DIR falls back to the current directory, so the shipped data is then
  // looked for in ./data.
  const char* source = std::getenv("TVN_SOURCE_DIR");
  fs::path data = fs::path(source ? source : ".") / "data";
  fs::path to = dir.path();
  // scripts is a real folder so the links to syms.txt and strings sit inside it;
  // std::filesystem::create_symlink throws filesystem_error when a link can't be made, such as
  // when the entry already exists.
  fs::create_directories(to / "scripts");
  fs::create_symlink(data / "textures", to / "textures");
  fs::create_symlink(data / "sounds", to / "sounds");
  fs::create_symlink(data / "scripts" / "syms.txt", to / "scripts" / "syms.txt");
  if (shippedStrings)
    fs::create_symlink(data / "scripts" / "strings", to / "scripts" / "strings");
  else
    fs::create_directories(to / "scripts" / "strings");
}

WidgetStage::WidgetStage(bool shippedStrings) {
  linkShippedData(program.dir, shippedStrings);
  s.loadWindowStrings(1, 2);
  EXPECT_TRUE(s.createMainWindow(SW_SHOW, nullptr));
  renderer = new RecordingRenderer(true);
  EXPECT_TRUE(s.attachRenderer(renderer));
  // renderer follows s.renderer, so it is null when attaching failed and fixtures can assert on
  // it.
  if (!s.renderer) renderer = nullptr;
  s.setUI(&ui);
  // Being both root and modal window lets input from onInput reach the tree at once; the 240 by
  // 320 size matches what RecordingRenderer::init reports.
  ui.root = ui.modalWnd = newUIWnd();
  ui.root->setRect(0, 0, 240, 320);
  ui.root->flags = WndVisible;
}

WidgetStage::~WidgetStage() {
  // The tree is destroyed while the renderer still exists; focusedWnd is a global and is cleared
  // so no later test sees a pointer into this stage.
  if (ui.root) ui.destroyWindow(ui.root);
  focusedWnd = nullptr;
  delete s.renderer;
  s.renderer = nullptr;
  s.setUI(nullptr);
}

LRESULT UISys::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A test's onMessage handler sees every message first and consumes it by returning true.
  if (onMessage && onMessage(message, wParam, lParam)) return 0;
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_LBUTTONDOWN: ui->onInput(InputPenDown, x, y); return 0;
    case WM_LBUTTONUP: ui->onInput(InputPenUp, x, y); return 0;
    case WM_MOUSEMOVE: ui->onInput(InputPenMove, x, y); return 0;
    // Key messages carry the key in wParam, and pen messages carry their position in lParam.
    case WM_KEYDOWN: ui->onInput(InputKeyDown, static_cast<int>(wParam), 0); return 0;
    case WM_KEYUP: ui->onInput(InputKeyUp, static_cast<int>(wParam), 0); return 0;
    case kQuitLoop: PostQuitMessage(0); return 0;
    default: return TestSys::wndProc(window, message, wParam, lParam);
  }
}

// ---- GameBoxAnswers ----

GameBoxAnswers::GameBoxAnswers(std::function<int(const Box&)> policy) : policy_(std::move(policy)) {
  // The hook captures this, so the destructor removes it before the object is gone.
  standin::setIdleHook([this] { onIdle(); });
}

GameBoxAnswers::~GameBoxAnswers() { standin::setIdleHook(nullptr); }

size_t GameBoxAnswers::count(const std::wstring& text) const {
  size_t n = 0;
  for (const Box& b : boxes) n += b.text == text;
  return n;
}

void GameBoxAnswers::onIdle() {
  // alsoOnIdle runs at every wait, with or without a box.
  if (alsoOnIdle) alsoOnIdle();
  if (!sys || !sys->ui) return;
  auto* box = dynamic_cast<UIMessageBox*>(sys->ui->modalWnd);
  if (!box) return;
  std::vector<UIWnd*> buttons;
  // Only direct UIButton children count as buttons, in child order.
  for (UIWnd* c = box->firstChild; c; c = c->next)
    if (c->hasClass(L"UIButton")) buttons.push_back(c);
  Box seen{box->message, static_cast<int>(buttons.size())};
  // The same box as at the last wait, unless a widget was destroyed in between.
  if (box != seen_ || destroyedWidgets != seenAt_) boxes.push_back(seen);
  // seen_ and seenAt_ keep the box and the destroy count of this wait, so the next wait can tell
  // whether it faces the same box.
  seen_ = box;
  seenAt_ = destroyedWidgets;
  // Without a policy the answer is 1. An answer that matches no button's id, such as 0, presses
  // nothing and falls out of the loop.
  int answer = policy_ ? policy_(seen) : 1;
  for (UIWnd* b : buttons) {
    if (b->id != answer) continue;
    // By keys, as every build has them: the focus moves to the button, the action key clicks it.
    auto key = [](int k) {
      sys->ui->onInput(InputKeyDown, k, 0);
      sys->ui->onInput(InputKeyUp, k, 0);
    };
    // There is at most one right-key press per button, and the presses stop once the focus lands
    // on the chosen one. With two buttons, answer 2 and the first button focused, that is one
    // press. The action key then comes regardless.
    for (size_t i = 0; i < buttons.size() && focusedWnd != b; ++i) key(KeyRight);
    key(KeyAction);  // the box is gone when its run ends, not here
    return;
  }
}

void schedulePen(GenericSys& s, uint32_t at, UINT message, int x, int y) {
  // The pen position goes into lParam, where UISys::wndProc reads it back; wParam stays 0.
  standin::scheduleMessage(at, s.window, message, 0, MAKELPARAM(x, y));
}

void scheduleKey(GenericSys& s, uint32_t at, UINT message, int key) {
  standin::scheduleMessage(at, s.window, message, static_cast<WPARAM>(key), 0);
}

// UISys::wndProc answers kQuitLoop with PostQuitMessage.
void scheduleQuit(GenericSys& s, uint32_t at) { standin::scheduleMessage(at, s.window, kQuitLoop, 0, 0); }

// ---- RecordingRenderer ----

bool RecordingRenderer::init(HWND window) {
  // Without fonts, init succeeds without the base initialisation; either way the screen is 240 by
  // 320.
  width = 240;
  height = 320;
  return withFonts_ ? GenericRender::init(window) : true;
}

bool RecordingRenderer::drawImage(int x, int y, int w, int h, Texture* t, int sx, int sy) {
  ops.push_back({"image", x, y, w, h, 0, t, sx, sy});
  return true;
}

bool RecordingRenderer::drawImageMasked(int x, int y, int w, int h, Texture* t, int sx, int sy) {
  ops.push_back({"masked", x, y, w, h, 0, t, sx, sy});
  return true;
}

void RecordingRenderer::fillRect(int x, int y, int w, int h, Color color) { ops.push_back({"fill", x, y, w, h, color}); }

bool RecordingRenderer::drawImageEx(Color color, int x, int y, int w, int h, Texture* t, int, int) {
  // Text glyphs arrive here and are recorded as glyph with their colour and texture. The source
  // position is dropped, so glyphsOf tells fonts apart by texture alone.
  ops.push_back({"glyph", x, y, w, h, color, t});
  return true;
}

void RecordingRenderer::clear(Color color) { ops.push_back({"clear", 0, 0, width, height, color}); }

void RecordingRenderer::frameRect2(int x1, int y1, int x2, int y2, Color rb, Color) {
  // The rectangle calls take two corners, but the records keep width and height (x2 - x1, y2 - y1)
  // and only one of the colours.
  ops.push_back({"frame2", x1, y1, x2 - x1, y2 - y1, rb});
}

void RecordingRenderer::fillFramedRect(int x1, int y1, int x2, int y2, Color, Color fill, Color) {
  ops.push_back({"framedfill", x1, y1, x2 - x1, y2 - y1, fill});
}

void RecordingRenderer::frameRect(int x1, int y1, int x2, int y2, Color color) {
  ops.push_back({"frame", x1, y1, x2 - x1, y2 - y1, color});
}

void RecordingRenderer::setPixel(int x, int y, Color color) { ops.push_back({"pixel", x, y, 1, 1, color}); }

std::vector<DrawOp> RecordingRenderer::glyphsOf(int font) const {
  std::vector<DrawOp> out;
  for (const DrawOp& op : ops)
    if (op.op == "glyph" && fonts[font] && op.texture == fonts[font]->texture) out.push_back(op);
  return out;
}

// ---- ProbeWnd ----

namespace {
void note(ProbeWnd* w, const std::string& what) {
  // Each entry is the probe's name, a space and the event, so an unnamed probe logs lines that
  // start with a space.
  if (w->log) w->log->push_back(w->name + " " + what);
}
std::string at(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
}  // namespace

void ProbeWnd::draw() {
  note(this, "draw");
  UIWnd::draw();
}

int ProbeWnd::onKeyUp(int key) {
  note(this, "keyup " + std::to_string(key));
  // The event is logged before the base routes it to the children; takes turns a 0 from them into
  // 1.
  return UIWnd::onKeyUp(key) || takes;
}

int ProbeWnd::onKeyDown(int key) {
  note(this, "keydown " + std::to_string(key));
  // Without sys the tick recorded is 0.
  if (keyDownTicks) keyDownTicks->push_back(sys ? sys->tick : 0);
  return UIWnd::onKeyDown(key) || takes;
}

int ProbeWnd::onPenUp(int x, int y) {
  note(this, "penup " + at(x, y));
  return UIWnd::onPenUp(x, y) || takes;
}

int ProbeWnd::onPenDown(int x, int y) {
  note(this, "pendown " + at(x, y));
  return UIWnd::onPenDown(x, y) || takes;
}

int ProbeWnd::onPenMove(int x, int y) {
  note(this, "penmove " + at(x, y));
  return UIWnd::onPenMove(x, y) || takes;
}

// ---- TestButton ----

UIWnd* newTestButton() { return new TestButton; }

// The digit hotkey acts only when keyNum is not -1 and the key is KeyDigit0 plus keyNum; it then
// behaves as a release here and as a press in onKeyDown.
int TestButton::onKeyUp(int key) { return keyNum >= 0 && key == keyNum + KeyDigit0 ? onPenUp(0, 0) : 0; }

int TestButton::onKeyDown(int key) { return keyNum >= 0 && key == keyNum + KeyDigit0 ? onPenDown(0, 0) : 0; }

int TestButton::onPenUp(int, int) {
  if (sys) sys->redraw = 1;
  // The focus is cleared before the callback, since the callback may destroy this button.
  focusedWnd = nullptr;
  fireCallback(0);  // may destroy this button: nothing of it is touched afterwards
  return 1;
}

int TestButton::onPenDown(int, int) {
  if (sys) sys->redraw = 1;
  // Holding the focus is what draw shows as the pressed look.
  focusedWnd = this;
  return 1;
}

// TinyXML leaves keyNum at -1 when the attribute is absent.
void TestButton::loadFromXML(const TiXmlElement* element) { element->Attribute("keyNum", &keyNum); }

void TestButton::draw() {
  GenericRender* r = sys->renderer;
  Rect s = getScreenRect();
  bool pressed = focusedWnd == this;
  // The pressed look swaps the two edge colours and changes the fill.
  r->fillFramedRect(s.left, s.top, s.right, s.bottom, pressed ? 0xE0CEAF : 0x6D4D16, pressed ? 0x7A5A2C : 0x997D4C,
                    pressed ? 0x6D4D16 : 0xE0CEAF);
  // A disabled button draws its text in the next font slot, but vertical centring still uses the
  // height of the button's own font.
  int f = isEnabled() ? font : font + 1;
  r->drawText(f, s.left + (s.width() - r->textWidth(f, text.c_str())) / 2,
              s.top + (s.height() - r->fontHeight(font)) / 2 + 1, text.c_str());
  if (keyNum >= 0) {
    // A keyNum from 0 to 9 gives one digit, drawn in font 2 three pixels in from the left edge.
    wchar_t digit[2] = {static_cast<wchar_t>(L'0' + keyNum), 0};
    r->drawText(2, s.left + 3, s.top + (s.height() - r->fontHeight(2)) / 2 + 1, digit);
  }
}

// ---- TestDialog ----

UIWnd* newTestDialog() { return new TestDialog; }

int TestDialog::onPenUp(int x, int y) {
  // Children get the event first. Answering 1 whatever they did keeps presses from falling through
  // to windows beneath the dialog.
  UIWnd::onPenUp(x, y);
  return 1;
}

int TestDialog::onPenDown(int x, int y) {
  UIWnd::onPenDown(x, y);
  return 1;
}

// Centred on the screen, as the game's dialogs place themselves.
void TestDialog::loadFromXML(const TiXmlElement*) {
  // Keeps the size already in rect and centres it: a 200-wide dialog on the 240-wide screen lands
  // at x 20. Without a renderer the position stays as it was.
  GenericRender* r = sys->renderer;
  int w = rect.width(), h = rect.height();
  if (r) setRect((r->width - w) / 2, (r->height - h) / 2, w, h);
}

void TestDialog::draw() {
  GenericRender* r = sys->renderer;
  Rect s = getScreenRect();
  r->fillFramedRect(s.left, s.top, s.right, s.bottom, 0x6D4D16, 0x4C3A22, 0xE0CEAF);
  // The frame goes first, then the title 4 pixels below the top, then the children over both.
  if (!text.empty()) r->drawText(font, s.left + (s.width() - r->textWidth(font, text.c_str())) / 2, s.top + 4, text.c_str());
  UIWnd::draw();
}

void TestDialog::wireButtons() {
  for (UIWnd* c = firstChild; c; c = c->next)
    if (c->hasClass(L"UIButton")) c->setCallback(endRun);
}

void endRun(int32_t, UIWnd* sender) {
  // The sender's id becomes the result, and endModal tells the modal loop to return.
  sys->ui->modalResult = sender->id;
  sys->endModal = 1;
}
