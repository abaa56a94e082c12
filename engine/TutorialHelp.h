// What the UI manager needs of the tutorial hints. The hints themselves are game rules (they read
// the selection, the turn and the game screen's panels); that code implements this and fills in
// UIHooks::newTutorialHelp. The UI manager owns the one object while hints are active.
#pragma once

class GenericRender;

class TutorialHelp {
 public:
  virtual ~TutorialHelp() = default;
  // A hint is on screen: input other than its dismissal waits.
  virtual bool hintShown() const = 0;
  // Raises hint events from the state of the game.
  virtual void update() = 0;
  // Dismisses the hint on screen.
  virtual void skip() = 0;
  // Advances the hints and draws the current one over everything.
  virtual void draw(GenericRender* renderer) = 0;
};
