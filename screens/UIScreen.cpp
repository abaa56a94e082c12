/*
 * Builds the root game screen, makes it game.screen and implements the GameView operations that
 * the rules call. Most of them forward to the system object and do nothing, or give a neutral
 * result, when there is none. The minimap and the cell panel come from the widget factory as
 * hidden children.
 */
#include "screens/UIScreen.h"

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/UIMessageBox.h"
#include "game/Game.h"
#include "shellapi.h"
#include "windows.h"

namespace {

// A hidden child made through the factory of a registered class; null when it is not registered.
UIWnd* makeHiddenChild(UIWnd* parent, const wchar_t* cls) {
  GenericUI* ui = sys ? sys->ui : nullptr;
  WidgetFactory make = ui ? ui->widgetClass(cls) : nullptr;
  UIWnd* w = make ? make() : nullptr;
  if (!w) return nullptr;
  // Visibility is cleared before the window joins the tree, so it stays hidden until something
  // sets WndVisible.
  w->flags &= ~WndVisible;
  ui->addWindow(w, parent);
  return w;
}

}  // namespace

UIWnd* newUIScreen() { return new UIScreen; }

UIScreen* gameScreen() {
  UIWnd* root = sys && sys->ui ? sys->ui->root : nullptr;
  return root && root->hasClass(L"UIScreen") ? static_cast<UIScreen*>(root) : nullptr;
}

UIScreen::UIScreen() : UIWnd(L"UIScreen") {
  GenericRender* r = sys ? sys->renderer : nullptr;
  // Without a renderer the screen falls back to 240 x 320.
  setRect(0, 0, r ? r->width : 240, r ? r->height : 320);
  flags |= WndVisible;
  game.screen = this;
  minimap = makeHiddenChild(this, L"UIMinimap");
  cellInfo = makeHiddenChild(this, L"UICellInfo");
  if (r) background = r->loadTexture(L"backscreen", false);
}

UIScreen::~UIScreen() {
  // The pointer is cleared only while it still names this screen, so a newer screen keeps its
  // place.
  if (game.screen == this) game.screen = nullptr;
}

CellPos UIScreen::view() const { return CellPos(viewX, viewY); }

void UIScreen::setView(CellPos firstCell) {
  viewX = firstCell.x;
  viewY = firstCell.y;
  // Every view change ends in fitView, which may override the requested origin.
  fitView();
  if (sys) sys->redraw = 1;
}

int UIScreen::screenWidth() const { return rect.width(); }

int UIScreen::screenHeight() const { return rect.height(); }

void UIScreen::drawFrame() {
  if (sys) sys->drawFrame();
}

void UIScreen::wait(float seconds) {
  if (sys) sys->wait(seconds);
}

// Without a system object the wait counts as done.
bool UIScreen::waitForFrame() { return sys ? sys->waitForFrame() : true; }

void UIScreen::drawExplosionFrame() {
  // The device shakes only for the length of the one frame.
  shakeDevice(true);
  drawFrame();
  shakeDevice(false);
}

bool UIScreen::controlRect(HintPanel panel, int id, Rect& out) const {
  // Any panel other than the information panel is searched in the container window, so the answer
  // is false while no container window runs.
  UIWnd* window = panel == HintInfoPanel ? infoPanel : containerWindow;
  if (!window || !sys || !sys->ui) return false;
  UIWnd* control = sys->ui->findChild(id, window, true);
  if (!control) return false;
  out = control->getScreenRect();
  return true;
}

int UIScreen::messageBox(const std::wstring& text, int kind) { return showMessageBox(text.c_str(), kind); }

void UIScreen::openWebPage(const wchar_t* setting, const wchar_t* builtIn) {
  if (!sys) return;
  const std::wstring address = sys->ui ? sys->ui->webPageSetting(setting, builtIn) : builtIn;
  // The screen is released before the shell opens the page.
  sys->releaseScreen();
  SHELLEXECUTEINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = sys->window;
  info.lpVerb = L"Open";
  info.lpFile = address.c_str();
  info.nShow = SW_SHOW;
  // Nothing is reported: the page opens or it does not. The process is not waited for.
  if (ShellExecuteEx(&info) && info.hProcess) CloseHandle(info.hProcess);
}
