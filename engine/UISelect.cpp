#include "engine/UISelect.h"

#include <strings.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdint>

#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"
#include "engine/SoundManager.h"
#include "engine/Text.h"
#include "engine/TextTable.h"

UISelect::UISelect() : UIButton(L"UISelect") { loadTexture(L"interface\\select"); }

UISelect::~UISelect() = default;

void UISelect::setValue(int index) {
  const int n = static_cast<int>(labels.size());
  // An empty list forces index 0; otherwise the index is clamped, e.g. with 3 choices 5 becomes 2
  // and -4 becomes 0.
  index = n == 0 ? 0 : std::clamp(index, 0, n - 1);
  setText(n == 0 ? std::wstring() : labels[static_cast<size_t>(index)]);
  // (In 64 bits: a script's firstValue may be anything.)
  const int64_t stored = std::clamp<int64_t>(int64_t{firstValue} + index, INT32_MIN, INT32_MAX);
  // The setting is written only when a varname is bound and the UI exists, e.g. firstValue 1 and
  // index 2 store 3.
  if (!varname.empty() && sys && sys->ui) sys->ui->setIntVar(varname, static_cast<int>(stored));
  value = index;
}

int UISelect::onPenUp(int x, int) {
  if (sys) sys->redraw = 1;
  const int n = static_cast<int>(labels.size());
  if (n == 0 || !sys || !sys->ui) return 1;  // nothing to step through
  GenericUI* ui = sys->ui;
  const Rect r = getScreenRect();
  // With 3 choices, a tap on the left half at value 2 wraps forward to 0, and a tap on the right
  // half at value 0 wraps back to 2.
  setValue(x - r.left < r.width() / 2 ? (value + 1) % n : (value + n - 1) % n);
  if (restart) ui->restartNeeded = 1;
  if (liveMusic && soundManager) {
    // This reads back the setting that setValue has just stored, so setValue has to run before it.
    soundManager->setMusicLevel(ui->getIntVar(L"Music"));
    if (ui->hooks.playMusic) ui->hooks.playMusic();
  }
  if (liveSound && soundManager) soundManager->setSoundLevel(ui->getIntVar(L"Sound"));
  if (soundManager) soundManager->playSound(L"click2", 0, false);
  if (liveLanguage) {
    // The texts of the whole dialog change; a failure to load them is told to the player there.
    ui->reloadTexts(false);
    if (parent) parent->reloadText();
  }
  return 1;
}

void UISelect::loadFromXML(const TiXmlElement* e) {
  UIButton::loadFromXML(e);
  if (const char* name = e->Attribute("varname"))
    varname = narrowToWide(name);
  else
    writeLog(L"A selector in scripts\\ui.xml has no varname; it keeps no setting\n");
  GenericUI* ui = sys ? sys->ui : nullptr;
  // TinyXML leaves firstValue as it was, 0 by default, when the attribute is absent.
  e->Attribute("firstValue", &firstValue);
  const int64_t stored = ui && !varname.empty() ? ui->getIntVar(varname) : 0;
  // The index is computed in 64 bits so the subtraction cannot overflow, e.g. stored 5 with
  // firstValue 1 gives 4, and stored 0 gives -1.
  const int64_t index = stored - firstValue;
  value = index >= 0 && index <= INT32_MAX ? static_cast<int32_t>(index) : -1;
  const char* restartText = e->Attribute("restart");
  restart = restartText && std::string(restartText) == "true";
  for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
    if (!c->Value() || strcasecmp(c->Value(), "Select") != 0) continue;
    const char* key = c->Attribute("value");
    keys.push_back(narrowToWide(key ? key : ""));
    labels.push_back(texts.get(keys.back()));
  }
  // A false result skips the setValue call and the live flags below.
  if (!addVideoChoices()) return;
  // A value from an edited config.xml that is no choice starts at the first one, and so does a
  // value below the first choice's (EnemySpeed 0, which waits as 1 does).
  if (value < 0 || value >= static_cast<int>(labels.size())) value = 0;
  // This writes the normalized value back, so a stray stored 0 with firstValue 1 becomes value 0
  // and setting 1.
  setValue(value);
  liveMusic = varname == L"Music";
  liveSound = varname == L"Sound";
  liveLanguage = varname == L"Language";
}

void UISelect::reloadText() {
  if (!reloadVideoLabels()) return;
  // Only the script's choices are refreshed here; keys and labels were filled in step with each
  // other.
  for (size_t i = 0; i < keys.size(); ++i) labels[i] = texts.get(keys[i]);
  if (value >= 0 && static_cast<size_t>(value) < labels.size()) setText(labels[static_cast<size_t>(value)]);
}

UIWnd* newUISelect() { return new UISelect; }

void registerSelectClass(GenericUI& ui) { ui.registerWidgetClass(L"UISelect", newUISelect); }
