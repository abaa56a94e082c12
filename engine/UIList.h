// The scrolling lists of the dialogs. UIList shows texts (the maps, the save slots, the
// campaigns, the kill history); UIIconList (UIIconList.h) shows one sprite cell per row. Both keep
// one selection, the first visible row and an up (id 1) and a down (id 2) arrow button as their
// children; the selection changes by a tap on a row, by the arrows, by the up and down keys while
// the list has the keyboard focus, and by code, and each change calls the selection callback.
//
// Rows lie between 16-pixel margins at the top and the bottom, which the arrows use; a partial row
// at the bottom is left empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GenericRender.h"
#include "engine/UIWnd.h"

class GenericUI;

// Called when the selection changes or the list is cleared: (list, two values without a fixed
// meaning). Handlers read the list's `selection`.
typedef void (*UIListCallback)(UIWnd* list, int32_t first, int32_t second);

// What the two lists share: the selection, the row geometry, the arrows and the row taps.
class UIListBase : public UIWnd {
 public:
  // The first row whose item exists and whose span holds y is selected, calling `onSelect` when
  // it changes; then the base routing, so an arrow under the point takes its click.
  int onPenUp(int x, int y) override;

  // The number of whole rows between the margins.
  int rows() const;
  virtual int itemCount() const = 0;

  int32_t selection = -1;  // an item's index, or -1 when none
  int32_t topRow = 0;      // the item in the first visible row
  int32_t rowHeight = 0;
  UIListCallback onSelect = nullptr;

 protected:
  // Makes the two arrow buttons with the click callback of the derived list.
  UIListBase(const wchar_t* className, UICallback scroll);
  // Row i spans [rowTop(i), rowTop(i) + rowHeight) on the screen.
  int rowTop(const Rect& screen, int i) const { return screen.top + 16 + i * rowHeight; }
  void select(int32_t first, int32_t second) {
    if (onSelect) onSelect(this, first, second);
  }
  // An arrow button, found as GenericUI::findChild finds it.
  UIWnd* arrow(int id);
  // What the up (id 1) and down (id 2) arrows do: move the selection one row, scroll to keep it
  // in view, and report the change.
  void scrollByArrow(int arrowId);
};

// One row of a UIList.
struct sListItem {
  sListItem(const std::wstring& t, intptr_t d) : text(t), data(d) {}
  virtual ~sListItem() = default;
  std::wstring text;
  intptr_t data;  // the caller's value: a number, or a pointer the dialog understands
};

// A row whose data points to a text the item owns (a file path, for example).
struct sListItemStr : sListItem {
  sListItemStr(const std::wstring& t, const std::wstring& value);
  ~sListItemStr() override;
  const std::wstring& value() const { return *reinterpret_cast<const std::wstring*>(data); }
};

class UIList : public UIListBase {
 public:
  // Empty, black rows with a white selected one; the rows are as high as font 0's line + 4.
  UIList();
  // Deletes the items without calling `onSelect`: the list is out of the tree by then.
  ~UIList() override;
  void draw() override;
  // `selColor`, then `color`, as hexadecimal RGB; red and blue are exchanged in the defaults too.
  void loadFromXML(const TiXmlElement* element) override;
  // Keyboard focus: the selection one up or down, stopping at the ends.
  void stepSelection(int direction) override;
  int itemCount() const override { return static_cast<int>(items.size()); }

  // Up in the middle at the top; down in the middle one line of the list's font above the bottom.
  void placeScrollButtons();
  // The first item added is selected, calling `onSelect`.
  void addItem(const std::wstring& text, intptr_t data);
  void addItemStr(const std::wstring& text, const std::wstring& value);
  // Deletes every item; selection -1, topRow 0; `onSelect` with (list, 0, -1), even when empty.
  void clear();
  // Selects the item and shows it in the first row, unless that leaves the last page short.
  void setSelection(int index);
  // The arrows' click: the selection one step, the view following by one row. Nothing on an
  // empty list; `onSelect` also when the selection stays at an end.
  static void onScrollButton(int32_t argument, UIWnd* sender);

  std::vector<std::unique_ptr<sListItem>> items;
  Color color = 0x000000;
  Color selColor = 0xFFFFFFFF;
};

UIWnd* newUIList();
// Adds "UIList" and "UIIconList" to the classes the interface script can name.
void registerListClasses(GenericUI& ui);
