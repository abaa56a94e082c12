/*
 * Shows the scrolling credits. The constructor puts a redraw hold on the application object and
 * the destructor releases it. draw derives the scroll offset from the seconds since construction,
 * draws the lines that lie fully on screen, centered, and blacks out one line's height at the top
 * and bottom. When no line is left on screen, draw ends the modal run through onPenUp, just as a
 * tap does.
 */
#include "engine/UICredits.h"

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"

namespace {
// For example, after 2 seconds the lines have moved up by 80 pixels.
constexpr float kPixelsPerSecond = 40.0f;
}  // namespace

// Ends at the null entry. Empty strings keep the spacing between sections.
const wchar_t* const creditLines[] = {
    L"Tarvenn",
    L"made by the Tarvenn team",
    L"",
    L"",
    L"Credits",
    L"",
    L"",
    L"Design and programming",
    L"-------------",
    L"The Tarvenn team",
    L"",
    L"",
    L"Pictures and sound",
    L"-------------",
    L"The Tarvenn team",
    L"",
    L"",
    L"Texts and translation",
    L"-------------",
    L"The Tarvenn team",
    L"",
    L"",
    L"Testing and thanks",
    L"-------------",
    L"Our testers, map by map",
    L"Everyone who sent a report",
    L"The hot-seat generals",
    L"The early campaign players",
    L"The proofreaders of four languages",
    L"Friends who lent their phones",
    L"Families who waited for dinner",
    L"Everyone who lost to the computer",
    L"And you, for playing",
    L"",
    L"",
    L"",
    L"",
    L"",
    nullptr,
};

UICredits* newUICredits() { return new UICredits; }

UICredits::UICredits() : UIWnd(L"UICredits"), startTime(currentTick()), holder_(sys) {
  if (holder_) holder_->holdRedrawing();
}

UICredits::~UICredits() {
  // Released only while sys still points to the object that was held.
  if (holder_ && holder_ == sys) holder_->releaseRedrawing();
}

int UICredits::onPenUp(int, int) {
  if (sys->ui) sys->ui->modalResult = 0;
  sys->endModal = 1;
  sys->redraw = 1;
  return 1;
}

void UICredits::draw() {
  GenericRender* r = sys->renderer;
  const int w = r->width, h = r->height, lh = r->fontHeight(0);
  r->clear(0);
  // The lines start one line height higher, so the first line begins at h - lh. For example, with
  // h 240 and lh 12, it starts at y 228 and reaches y 148 after 2 seconds.
  const int offset = static_cast<int>(secondsSince(startTime) * kPixelsPerSecond + static_cast<float>(lh));
  int y = h - offset;
  bool anyVisible = false;
  for (const wchar_t* const* line = creditLines; *line; ++line, y += lh) {
    // Only lines wholly on screen are drawn or counted.
    if (y < 0 || y > h - lh) continue;
    anyVisible = true;
    // Empty lines count as visible while drawing nothing, so the trailing blanks hold the screen a
    // little after the last text leaves.
    if (**line) r->drawText(0, (w - r->textWidth(0, *line)) / 2, y, *line);
  }
  // Bands over the lines coming in at the bottom and going out at the top.
  r->fillRect(0, 0, w, lh, 0);
  r->fillRect(0, h - lh, w, lh, 0);
  // Ends the run as a tap would, once every line has left the screen.
  if (!anyVisible) onPenUp(0, 0);
}
