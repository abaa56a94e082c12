// The desktop's variants of the UI manager and its widgets: no free-memory line; the selectors of
// the video mode and the window mode are shown, and the video mode's choices are the display's.
#include <algorithm>

#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/UISelect.h"
#include "platform/desktop/VideoChoices.h"

std::vector<VideoModeSize> offeredVideoModes;

namespace {

std::wstring modeLabel(const std::wstring& key) { return texts.get(L"Resolution") + key; }

}  // namespace

bool UISelect::addVideoChoices() {
  if (!boundToResolution()) return true;
  for (const VideoModeSize& mode : offeredVideoModes) {
    keys.push_back(formatString(L"%dx%d", mode.width, mode.height));
    labels.push_back(modeLabel(keys.back()));
  }
  return true;
}

bool UISelect::reloadVideoLabels() {
  if (!boundToResolution()) return true;
  // The modes' choices follow the script's own, whose labels are keys of the string table.
  const size_t modes = std::min(offeredVideoModes.size(), keys.size()), first = keys.size() - modes;
  for (size_t i = 0; i < keys.size(); ++i) labels[i] = i < first ? texts.get(keys[i]) : modeLabel(keys[i]);
  if (value >= 0 && static_cast<size_t>(value) < labels.size()) setText(labels[static_cast<size_t>(value)]);
  return false;
}

void GenericUI::drawFreeMemory() {}
