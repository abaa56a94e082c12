// The menu bar of the game screen and its popup submenus.
//
// The bar is a column 240 pixels wide, centred, as high as the screen; only its strip along the
// bottom (or top) edge is drawn and claims presses. Its children are UIButtons: one whose
// `strparam` names a template of scripts\ui.xml opens that template as a popup (normally a
// UISubmenu) over the bar, or under it when the bar is at the top; any other is a command. Popup
// items work the same way. Every command reaches one handler, the bar's own click callback, with
// the chosen button as sender; the handler tells commands apart by its id and closes the popup.
//
// On the smartphone the popup takes the keys: it becomes the modal window and its first enabled
// item the focus. The desktop and Pocket PC builds leave focus and input where they are, and the
// popup is used with the pen (build variant UIMenu::takePopupFocus).
//
// Lifetimes: a click on an item usually destroys the item (the handler closes the popup, or the
// item opens another popup in place of its own). Nothing here touches the sender after that.
#pragma once

#include <cstdint>
#include <string>

#include "engine/GenericRender.h"
#include "engine/UIWnd.h"

class GenericUI;
class Texture;

class UIMenu : public UIWnd {
 public:
  // Becomes mainMenu.
  UIMenu();
  // mainMenu no longer points here; an open popup goes with the bar as its child.
  ~UIMenu() override;
  // The strip (the upper half of the bar texture), then the buttons and the popup.
  void draw() override;
  // Offered to the buttons and the popup first; otherwise the popup closes, and the press is
  // claimed when it lies on the strip (both side edges of the column included).
  int onPenDown(int x, int y) override;
  // `valign` ("top" or "bottom"), `texture` and `itemtex` (both under textures\interface\).
  void loadFromXML(const TiXmlElement* element) override;
  // The texts again, then the layout, so buttons sized to their texts follow the language.
  void reloadText() override;

  // Places the bar over the screen's width and height and its visible buttons side by side on
  // the strip, each as wide as its text + 12; every button gets onButton as its callback.
  void layout();
  // Builds the template `name` as the popup for the button (a bar button or a popup item),
  // closing an open one first. Nothing opens when no template has that name.
  void openSubmenu(UIWnd* button, const std::wstring& name);
  // Destroys the open popup, if any, and gives the input back to the game screen.
  void closeSubmenu();
  // The click callback of every bar button and popup item: a submenu, or the bar's own callback.
  static void onButton(int32_t argument, UIWnd* sender);

  // The top of the strip on the screen, and its height (half the bar texture's).
  int stripTop() const;
  int stripHeight() const;
  // Half the item texture's height: the height of one popup item.
  int itemHeight() const;

  Texture* texture = nullptr;      // two button states stacked; the upper half is the strip
  Texture* itemTexture = nullptr;  // the popup items' texture; the bar texture when none is given
  uint8_t valign = 0;              // 0 bar at the bottom, 1 at the top
  UIWnd* popup = nullptr;

 private:
  // Build variant: on the smartphone the first enabled item becomes the focus (unless a widget
  // has it) and the popup the modal window; elsewhere nothing.
  void takePopupFocus();
};

// The raised panel of a popup; its children are the items.
class UISubmenu : public UIWnd {
 public:
  UISubmenu();
  ~UISubmenu() override;
  // The items, then a one-pixel raised frame just inside the panel.
  void draw() override;
  // Left and right close the popup (smartphone); the items get no key-downs.
  int onKeyDown(int key) override;
  // `lightColor` and `darkColor` as hexadecimal RGB; red and blue are exchanged in the defaults
  // too, which makes them white and black.
  void loadFromXML(const TiXmlElement* element) override;

  Color lightColor = 0xFFFFFFFF;  // top and left edges
  Color darkColor = 0x00000000;   // bottom and right edges
};

// The menu bar of the game screen; null while there is none.
extern UIMenu* mainMenu;

UIWnd* newUIMenu();
UIWnd* newUISubmenu();
// Adds "UIMenu" and "UISubmenu" to the classes the interface script can name.
void registerMenuClasses(GenericUI& ui);
