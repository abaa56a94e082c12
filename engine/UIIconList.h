// The list of pictures: one 24 x 24 cell of a sprite sheet per row, centred, on fixed colours.
// The container window lists the units inside a building or transport with it, and the unit
// types a building can build. It follows UIList (UIList.h) with its own rules for the arrows
// and for moving the selection.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/UIList.h"

class GenericUI;
class Texture;

struct IconListItem {
  intptr_t data;   // the caller's object for the row; not owned
  Texture* sheet;  // the sprite sheet
  int32_t cell;    // column in the low byte, row above it
};

class UIIconList : public UIListBase {
 public:
  UIIconList();
  // Calls nothing: unlike the text list, destroying it tells no one.
  ~UIIconList() override;
  void draw() override;
  // Keyboard focus: as setSelection one up or down, with a redraw.
  void stepSelection(int direction) override;
  int itemCount() const override { return static_cast<int>(items.size()); }

  // Both arrows at the list's left edge, the down one flush with its bottom.
  void placeScrollButtons();
  // The first item added is selected, calling `onSelect`.
  void addItem(Texture* sheet, int32_t cell, intptr_t data);
  // Empties the list (the items own nothing); `onSelect` with (list, 0, -1).
  void clear();
  // Selects the item, clamped to the list, and scrolls as little as needed to show it.
  void setSelection(int index);
  // The arrows' click: the selection one step, the view following by one row; acts on an empty
  // list too, calling `onSelect` with the selection still -1.
  static void onScrollButton(int32_t argument, UIWnd* sender);

  std::vector<IconListItem> items;
};

UIWnd* newUIIconList();
