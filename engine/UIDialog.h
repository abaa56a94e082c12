// The framed window of the game: a panel drawn from a nine-piece frame texture with an optional
// centred title, which takes every press and release that reaches it, and which can run itself
// modally and return the id of the button that closed it.
//
// The frame texture is cut into 16 x 24 corners, edges and a centre, each copied unscaled from the
// texture's matching corner, so the texture must be at least as large as the dialog less 16 x 24.
#pragma once

#include <cstdint>

#include "engine/UIWnd.h"

class GenericUI;
class Texture;

class UIDialog : public UIWnd {
 public:
  // Tagged "UIDialog", with the frame "interface\window".
  UIDialog();
  // Another tag and no frame; the deriving class sets `background` itself.
  explicit UIDialog(const wchar_t* tag);
  ~UIDialog() override;

  // The frame and title, then the children.
  void draw() override;
  // The children's routing, then 1: nothing behind a dialog gets the event.
  int onPenUp(int x, int y) override;
  int onPenDown(int x, int y) override;
  // texture (a path below textures\): the frame, which sizes the dialog; then the dialog is
  // centred on the screen.
  void loadFromXML(const TiXmlElement* element) override;

  // The frame texture of that name; when it exists the dialog takes its size and is centred in
  // its parent (it must have one). A missing one leaves no frame and the size and place unchanged.
  void setBackground(const wchar_t* name);
  // The first visible, enabled button, selector or list among the direct children gets the focus.
  void focusFirst();
  // Gives the direct children tagged exactly "UIButton" onButton as their callback (selectors keep
  // theirs), shows the dialog and runs it modally. Returns the id of the button that ended the
  // run, or -1 when the run ended otherwise (quit). The dialog no longer exists then.
  int showModal();
  // The callback that ends the innermost modal run with the sender's id.
  static void onButton(int32_t argument, UIWnd* sender);
  // The frame and the title; for derived dialogs' own drawing.
  void drawFrame();

  Texture* background = nullptr;
};

UIWnd* newUIDialog();
// Adds "UIDialog" to the classes the interface script can name.
void registerDialogClass(GenericUI& ui);
