// The engine's readers: TGA pictures, the font band scan and syms.txt, the string files,
// config.xml, checkfile.bin, the interface script ui.xml, and the XML shape check itself.
#include <tinyxml.h>

#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "Fuzz.h"
#include "engine/CheckFile.h"
#include "engine/Font.h"
#include "engine/GenericUI.h"
#include "engine/TGA.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "engine/UIWnd.h"
#include "engine/XmlFile.h"
#include "screens/ScreenHooks.h"
#include "standin.h"
#include "support/XmlTree.h"

namespace fuzz {
namespace {

void none() {}

// ---- TGA ----
void runTga(const uint8_t* data, size_t size) {
  writeProgramFile("in.tga", data, size);
  int32_t w = -1, h = -1, bpp = -1;
  std::unique_ptr<uint8_t[]> pixels;
  if (!loadTGA(programPath("in.tga").c_str(), &w, &h, &bpp, &pixels)) return;
  if (w < 0 || h < 0 || w > tgaMaxSide || h > tgaMaxSide || (bpp != 1 && bpp != 3 && bpp != 4) || !pixels)
    fail("tga", "accepted a picture with an impossible size");
  // Every byte of the buffer is touched: a buffer smaller than its size says shows up here.
  unsigned sum = 0;
  for (size_t i = 0; i < static_cast<size_t>(w) * h * bpp; ++i) sum += pixels[i];
  volatile unsigned keep = sum;
  (void)keep;
}

// ---- The XML shape check against the XML reader ----
// For every text the shape check accepts, the tree the reader builds holds no more than the check
// counted. Small limits let the fuzzer reach them with small inputs.
void runXmlShape(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return;  // a NUL ends the text for both alike
  XmlShape counted;
  if (!checkXmlShape(text.c_str(), XmlShape{4, 3, 8, 12}, &counted)) return;
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  if (!withinShape(shapeOfTree(doc), counted)) fail("xml", "the reader built more than the shape check counted");
}

// ---- Fonts: the band scan over a font texture, and syms.txt ----
// Every picture must lie inside the texture it is cut from; then all of it is drawn and measured.
void checkGlyphs(const char* reader, const Font& font) {
  const Texture* t = font.texture;
  for (const Glyph& g : font.glyphs) {
    if (!g.width) continue;
    if (!t || g.x + g.width > t->width || g.y + g.height > t->height) fail(reader, "a glyph lies outside its texture");
  }
}

void drawAll(Font& font) {
  std::wstring all;
  for (int c = 1; c < Font::glyphCount + 8; ++c) all.push_back(static_cast<wchar_t>(c));
  font.drawString(0, 0, all.c_str());
  volatile int width = font.textWidth(all.c_str());
  (void)width;
}

void runFontBands(const uint8_t* data, size_t size) {
  writeProgramFile("textures/fuzzfont.tga", data, size);
  Renderer r(false);
  app().renderer = &r;
  r.sys = &app();
  Font font(r);
  if (font.load(L"fuzzfont")) {
    checkGlyphs("font", font);
    drawAll(font);
  }
  app().renderer = nullptr;
}

std::unique_ptr<Renderer> symsRenderer;

void setUpSyms() {
  unlinkShipped("scripts/syms.txt");
  symsRenderer = std::make_unique<Renderer>(false);
  symsRenderer->sys = &app();
  app().renderer = symsRenderer.get();
}

void runSyms(const uint8_t* data, size_t size) {
  writeProgramFile("scripts/syms.txt", data, size);
  for (const wchar_t* name : {L"smallfont", L"mainfont"}) {
    Font font(*symsRenderer);
    if (!font.load(name)) continue;
    checkGlyphs("syms", font);
    drawAll(font);
  }
}

// ---- String files ----
// The input is scripts\fuzz.xml; scripts\other.xml includes it back, so includes meet cycles.
void setUpStrings() {
  const char other[] = "<Str id='Other' English='from other'/><Include file='fuzz.xml'/><Include file='other.xml'/>";
  writeProgramFile("scripts/other.xml", reinterpret_cast<const uint8_t*>(other), sizeof other - 1);
}

void runStrings(const uint8_t* data, size_t size) {
  writeProgramFile("scripts/fuzz.xml", data, size);
  GenericUI ui;
  ui.setIntVar(L"Language", static_cast<int>(size % LanguageCount));  // each code page in turn
  app().ui = &ui;
  TextTable table;
  table.loadFile(ui.getIntVar(L"Language"), L"fuzz.xml");
  app().ui = nullptr;
}

// ---- config.xml ----
// What is read must come back unchanged from a save. A setting that is missing reads as 0 or
// empty, as one that holds that value.
template <typename Map>
bool sameValues(Map& a, Map& b) {
  std::vector<typename Map::key_type> names;
  for (const auto& entry : a) names.push_back(entry.first);
  for (const auto& entry : b) names.push_back(entry.first);
  for (const auto& name : names)
    if (a[name] != b[name]) return false;
  return true;
}

void runConfig(const uint8_t* data, size_t size) {
  writeProgramFile("config.xml", data, size);
  GenericUI first;
  first.loadConfig();
  if (!first.saveConfig()) fail("config", "cannot save what it read");
  GenericUI again;
  again.loadConfig();
  if (!sameValues(again.intVars, first.intVars) || !sameValues(again.strVars, first.strVars))
    fail("config", "the settings changed on their way through a save");
}

// ---- checkfile.bin ----
void setUpCheckFile() { unlinkShipped("checkfile.bin"); }

void runCheckFile(const uint8_t* data, size_t size) {
  writeProgramFile("checkfile.bin", data, size);
  bool loaded = loadCheckFile();
  if (!checkTable) fail("checkfile", "left no table");
  // Records may repeat a name, so the table can hold fewer than the file; never more.
  if (loaded && (size < 8 || (size - 8) % 132 != 0 || checkTable->size() > (size - 8) / 132))
    fail("checkfile", "accepted a table that does not fill the file");
  for (const auto& [name, sum] : *checkTable)
    if (name.size() > 64) fail("checkfile", "a name is longer than its record");
  freeCheckFile();
}

// ---- ui.xml ----
// Every template of the script is built, drawn, given the texts again and destroyed.
void setUpUi() {
  unlinkShipped("scripts/ui.xml");
  if (!app().attachRenderer(new Renderer(true))) fail("ui", "the shipped fonts do not load");
  texts.loadLanguage(LangEnglish);
}

void runUi(const uint8_t* data, size_t size) {
  writeProgramFile("scripts/ui.xml", data, size);
  GenericUI ui;
  installScreenHooks(ui);  // the game screens' widget classes too
  if (!loadXmlFile(programPath("scripts/ui.xml"), &ui.uiScript)) return;
  app().ui = &ui;
  app().loadingScreen = 0;
  ui.root = ui.modalWnd = newUIWnd();
  ui.root->setRect(0, 0, 240, 320);
  ui.root->flags = WndVisible;
  int built = 0;
  for (const TiXmlElement* e = ui.uiScript.FirstChildElement(); e && built < 64; e = e->NextSiblingElement()) {
    const char* name = e->Attribute("name");
    if (!name) continue;
    ++built;
    UIWnd* w = ui.createWindowByName(narrowToWide(name), nullptr);
    if (!w) continue;
    ui.draw(app().renderer);
    w->reloadText();
    ui.draw(app().renderer);
    ui.destroyWindow(w);
  }
  ui.destroyWindow(ui.root);
  ui.root = ui.modalWnd = nullptr;
  focusedWnd = nullptr;
  app().ui = nullptr;
}

}  // namespace

const Reader engineReaders[] = {
    {"tga", none, runTga},
    {"font", none, runFontBands},
    {"syms", setUpSyms, runSyms},
    {"strings", setUpStrings, runStrings},
    {"config", none, runConfig},
    {"checkfile", setUpCheckFile, runCheckFile},
    {"ui", setUpUi, runUi},
    {"xml", none, runXmlShape},
    {nullptr, nullptr, nullptr},
};

}  // namespace fuzz
