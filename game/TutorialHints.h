// The hints of the first tutorial map: short texts shown in a box over the game screen, some with
// a pointer to the control of the information panel or the container window they talk about.
// Hints come in chains: when one has been read (or skipped) the next of its chain follows. Some
// chains start with the tutorial, others when the player first selects, moves or opens a
// container. Every hint is shown at most once per run of the program.
#pragma once

#include <cstdint>
#include <string>

#include "engine/TutorialHelp.h"

class GenericUI;

// HelpEvent::target: a control of the information panel (its id in the low 31 bits), or of the
// container window (the value without this bit).
constexpr uint32_t HintAtInfoPanel = 0x80000000u;
constexpr uint32_t HintAtContainer = 0x20000000u;

// One hint: its event, the event that follows it (0 ends the chain), its text key and where it
// points.
struct HelpEvent {
  uint32_t id;
  uint32_t next;
  std::wstring key;
  uint8_t shown;
  uint32_t target;
};

// The hints in their order, ended by a record with event id 0. The shown marks last for the run.
extern HelpEvent helpEvents[];
extern const int helpEventCount;  // the records, the end record included

class TutorialHints : public TutorialHelp {
 public:
  // The first event is shown first, once a turn runs. A hint on screen asks the main loop for a
  // frame when it expires, so that it goes on time without input; between, nothing is drawn for
  // the hints.
  explicit TutorialHints(uint32_t firstEvent);
  TutorialHints(const TutorialHints&) = delete;
  TutorialHints& operator=(const TutorialHints&) = delete;

  bool hintShown() const override;
  void update() override;
  // The hint counts as read now.
  void skip() override;
  void draw(GenericRender* renderer) override;

  // What a hint says on this build, and the line under every hint that tells how to go on.
  static const std::wstring& textOf(const HelpEvent& event);
  static const std::wstring& skipText();

  // Shows the first hint of the event not shown yet, once the one on screen has expired and only
  // while a turn runs; event 0 goes on with the chain of the current hint. An event with nothing
  // left to show leaves the current hint as it is.
  void showEvent(uint32_t event);

  // Milliseconds the hint on screen has left; 0 once it expired or was read.
  uint32_t msLeft() const;

  // The hint's time on screen: `shownFor` ms from the tick `shownAt`; 0 when it is over.
  uint32_t shownAt = 0;
  mutable uint32_t shownFor = 0;
  HelpEvent* current = nullptr;
  uint32_t pending;  // shown first, then forgotten
};

// Lets the UI manager make the hints when the tutorial map loads.
void installTutorialHints(GenericUI& ui);
