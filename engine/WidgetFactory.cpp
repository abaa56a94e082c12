// The interface script scripts\ui.xml and the widget factory: every window of the game except
// the game screen and the message boxes is built from a named template of the script.
#include <strings.h>

#include <cwctype>
#include <string>

#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/UIAnimPic.h"
#include "engine/UIButton.h"
#include "engine/UIDialog.h"
#include "engine/UIEdit.h"
#include "engine/UIList.h"
#include "engine/UIMenu.h"
#include "engine/UISelect.h"
#include "engine/UIStatic.h"
#include "engine/UIMessageBox.h"
#include "engine/UIWnd.h"
#include "engine/XmlFile.h"
#include "standin.h"

namespace {

// Template and element names ignore case, as the script's authors expect of Windows names.
bool sameNoCase(const std::wstring& a, const std::wstring& b) {
  // Strings of different lengths differ. Otherwise each wide character is compared lower-cased, so
  // "MainMenu" matches "mainmenu".
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

// This is true only for element nodes named Window in any case; text, comments and other elements
// are false.
bool isWindowElement(const TiXmlNode* node) {
  const TiXmlElement* e = node->ToElement();
  return e && e->Value() && strcasecmp(e->Value(), "Window") == 0;
}

}  // namespace

bool GenericUI::loadScript() {
  const std::wstring path = std::wstring(sys->folder) + L"scripts\\ui.xml";
  if (loadXmlFile(path, &uiScript)) return true;
  tellCannotLoad(standin::fileError(path));
  return false;
}

// Because registerWidgetClass keeps the first factory given for a name, these engine classes
// cannot be replaced by a later registration.
void GenericUI::registerEngineWidgets() {
  registerWidgetClass(L"UIWnd", newUIWnd);
  registerButtonClasses(*this);
  registerSelectClass(*this);
  registerDialogClass(*this);
  registerStaticClass(*this);
  registerAnimPicClasses(*this);
  registerEditClasses(*this);
  registerListClasses(*this);
  registerMenuClasses(*this);
}

// This returns false for a null factory or a name that is already taken, which keeps the old
// factory. Class names, unlike template names, match case exactly.
bool GenericUI::registerWidgetClass(const std::wstring& name, WidgetFactory factory) {
  return factory && widgetClasses_.emplace(name, factory).second;
}

WidgetFactory GenericUI::widgetClass(const std::wstring& name) const {
  auto found = widgetClasses_.find(name);
  return found == widgetClasses_.end() ? nullptr : found->second;
}

// Only the script's top-level Window templates are searched. The first whose name matches and
// whose widget can be made wins. The widget is made visible and added to the tree before its own
// attributes are read, and its children are created after that.
UIWnd* GenericUI::createWindowByName(const std::wstring& name, UIWnd* parent) {
  for (const TiXmlNode* n = uiScript.FirstChild(); n; n = n->NextSibling()) {
    if (!isWindowElement(n)) continue;
    const TiXmlElement* e = n->ToElement();
    const char* templateName = e->Attribute("name");
    if (!templateName || !sameNoCase(narrowToWide(templateName), name)) continue;
    UIWnd* w = createWidget(e);
    if (!w) continue;  // reported; a later template of the same name may do
    w->flags |= WndVisible;
    addWindow(w, parent);
    w->loadFromXML(e);
    createChildren(e, w);
    return w;
  }
  return nullptr;
}

// This always returns true and recurses once per nesting level. That depth is bounded because the
// script was loaded through loadXmlFile's shape limits.
bool GenericUI::createChildren(const TiXmlElement* element, UIWnd* parent) {
  for (const TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement()) {
    if (!isWindowElement(c)) continue;  // class-specific elements such as the choices of a selector
    UIWnd* w = createWidget(c);
    if (!w) continue;
    w->flags |= WndVisible;
    addWindow(w, parent);
    w->loadFromXML(c);
    createChildren(c, w);
  }
  return true;
}

// A missing or unregistered class is logged and shown in a message box for each failing element,
// and nullptr is returned.
UIWnd* GenericUI::createWidget(const TiXmlElement* element) {
  const char* cls = element->Attribute("class");
  auto found = cls ? widgetClasses_.find(narrowToWide(cls)) : widgetClasses_.end();
  if (found == widgetClasses_.end()) {
    writeLog(L"Unknown widget class in scripts/ui.xml: %S\n", cls ? cls : "(none)");
    showMessageBox(L"Error in UI script", MessageOk);
    return nullptr;
  }
  UIWnd* w = found->second();
  // The id is overwritten only when the attribute is present, so it otherwise stays -1.
  element->Attribute("id", &w->id);
  // A missing coordinate or size keeps what the widget's constructor chose.
  int x = w->rect.left, y = w->rect.top, width = w->rect.width(), height = w->rect.height();
  element->Attribute("x", &x);
  element->Attribute("y", &y);
  element->Attribute("w", &width);
  element->Attribute("h", &height);
  // For example, a widget whose constructor made it 32 x 16, given only x 5 and y 7, ends up with
  // the rectangle (5, 7, 37, 23).
  w->setRect(x, y, width, height);
  if (const char* font = element->Attribute("font")) {
    std::string f = font;
    // Only the exact value "small" selects font 2; any other value selects 0.
    w->font = f == "small" ? 2 : 0;
  }
  if (const char* key = element->Attribute("text")) {
    std::wstring wideKey = narrowToWide(key);
    // The attribute is a text key. It is looked up now and kept so that reloadText can look it up
    // again.
    w->setText(texts.get(wideKey), wideKey);
  }
  return w;
}
