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

UIAnimPic::UIAnimPic() : UIWnd(L"UIAnimPic"), startTime(tickSeconds()) {}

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
  float elapsed = tickSeconds() - startTime;
  int last = static_cast<int>(frames.size()) - 1;
  // fps may have been set by code; the float result stays small enough for an int.
  int q = static_cast<int>(elapsed / static_cast<float>(std::max(fps, 1)));
  Texture* frame = frames[q >= 0 && q <= last ? q : last];
  Rect s = getScreenRect();
  sys->renderer->drawImage(s.left, s.top, frame->width, frame->height, frame, 0, 0);
}
