// The game's message and question box: a dialog 240 pixels wide, centred on the screen, with the
// text wrapped in 208 pixels and the button "Ok", or the buttons "Ok" and "Cancel". It is built in
// code, not from scripts\ui.xml, and exists only while showMessageBox runs.
#pragma once

#include <cstdint>
#include <string>

#include "engine/UIDialog.h"

// Message box kinds.
enum MessageBoxKind { MessageOk = 0, MessageOkCancel = 1 };

// Shows the text and waits for the answer: 1 for "Ok", 2 for "Cancel", -1 when the run ended
// without a button (quit); 0 at once, with nothing shown, for any other kind. It may be opened
// inside another modal run, which gets its input and its keyboard focus back afterwards.
// Before the interface exists (no root window or renderer) the platform's message box answers.
int showMessageBox(const wchar_t* text, int kind);

class UIMessageBox : public UIDialog {
 public:
  // The dialog's: tagged "UIDialog", frame "interface\window", font 0, no title.
  UIMessageBox();
  ~UIMessageBox() override;
  // The frame, the wrapped message, the buttons.
  void draw() override;

  std::wstring message;
  int32_t wrapWidth = 208;
};

UIWnd* newUIMessageBox();
