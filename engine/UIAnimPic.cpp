#include "engine/UIAnimPic.h"

#include <tinyxml.h>

#include <algorithm>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/Texture.h"

namespace {
constexpr int kMaxFrames = 100;
}  // namespace

UIWnd* newUIAnimPic() { return new UIAnimPic; }

void registerAnimPicClasses(GenericUI& ui) { ui.registerWidgetClass(L"UIAnimPic", newUIAnimPic); }

UIAnimPic::UIAnimPic() : UIWnd(L"UIAnimPic"), startTime(currentTick()) {}

UIAnimPic::~UIAnimPic() = default;

void UIAnimPic::loadFrames(const wchar_t* baseName) {
  GenericRender* r = sys ? sys->renderer : nullptr;
  if (!r) return;
  for (int n = 0; n < kMaxFrames; ++n) {
    Texture* t = r->loadTexture(formatString(L"%s%02d", baseName, n), false);
    if (!t) break;
    frames.push_back(t);
  }
}

void UIAnimPic::loadFromXML(const TiXmlElement* element) {
  if (const char* base = element->Attribute("texture")) loadFrames(narrowToWide(base).c_str());
  element->Attribute("fps", &fps);
  // Zero or less would stop the clock (or divide by zero): one second is the least.
  fps = std::max(fps, 1);
}

void UIAnimPic::draw() {
  if (frames.empty()) return;
  const uint32_t last = static_cast<uint32_t>(frames.size()) - 1;
  // fps may have been set by code.
  const uint64_t q = ticksSince(startTime) / (1000ull * static_cast<uint64_t>(std::max(fps, 1)));
  // Once at the last picture it stays there, however long the run goes on.
  if (q >= last) ended = 1;
  Texture* frame = frames[ended ? last : q];
  Rect s = getScreenRect();
  sys->renderer->drawImage(s.left, s.top, frame->width, frame->height, frame, 0, 0);
}
