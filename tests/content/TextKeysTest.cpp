// Every text key the game looks up has a text in each of its four languages: the keys of the
// interface script, of the unit, shop and campaign scripts, of the maps' events and objectives, and
// the keys written into the code. A key without a text shows as nothing, so the test lists every
// one that is missing with the languages it lacks.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

const char* const languages[] = {"English", "German", "Spanish", "Russian"};

fs::path source() { return fs::path(std::getenv("TVN_SOURCE_DIR")); }

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool load(TiXmlDocument& doc, const fs::path& p) {
  std::string text = readFile(p);
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  return !doc.Error();
}

bool named(const TiXmlElement* e, const char* name) {
  std::string a = e->Value(), b = name;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// key -> the languages it has a non-empty text in.
std::map<std::string, std::set<std::string>> stringTable() {
  std::map<std::string, std::set<std::string>> table;
  for (const auto& entry : fs::directory_iterator(source() / "data/scripts/strings")) {
    TiXmlDocument doc;
    if (entry.path().extension() != ".xml" || !load(doc, entry.path())) continue;
    for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
      const char* id = e->Attribute("id");
      if (!named(e, "Str") || !id) continue;
      auto& have = table[id];
      for (const char* language : languages)
        if (const char* t = e->Attribute(language); t && *t) have.insert(language);
    }
  }
  return table;
}

// Where each key is used, for the failure message.
using Uses = std::map<std::string, std::string>;

void use(Uses& uses, const std::string& key, const std::string& where) {
  if (!key.empty()) uses.emplace(key, where);
}

void interfaceKeys(const TiXmlElement* e, Uses& uses) {
  for (; e; e = e->NextSiblingElement()) {
    if (named(e, "Window")) {
      // A button whose text is SEPARATOR is drawn as a separator line, not as text.
      if (const char* t = e->Attribute("text"); t && std::string(t) != "SEPARATOR") use(uses, t, "ui.xml");
    } else if (named(e, "Select")) {
      if (const char* v = e->Attribute("value")) use(uses, v, "ui.xml choice");
    }
    interfaceKeys(e->FirstChildElement(), uses);
  }
}

void scriptKeys(const fs::path& folder, Uses& uses, bool units) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    TiXmlDocument doc;
    if (entry.path().extension() != ".xml" || !load(doc, entry.path())) continue;
    const std::string where = entry.path().filename().string();
    const TiXmlElement* root = doc.RootElement();
    if (!root) continue;
    if (const char* info = root->Attribute("info")) use(uses, info, where);
    if (!units) continue;
    if (const char* name = root->Attribute("name")) use(uses, std::string(name) + "Desc", where + " (unit guide)");
    for (const TiXmlElement* w = root->FirstChildElement(); w; w = w->NextSiblingElement())
      if (named(w, "weapon"))
        if (const char* name = w->Attribute("name")) use(uses, name, where);
  }
}

// The map sources: the texts their events show, and the objective of every human side.
void mapKeys(Uses& uses) {
  for (const auto& entry : fs::directory_iterator(source() / "tools/content/maps")) {
    if (entry.path().extension() != ".txt") continue;
    const std::string stem = entry.path().stem().string(), where = "maps/" + stem + ".txt";
    std::istringstream lines(readFile(entry.path()));
    std::string line;
    std::string file = "maps\\" + stem;
    while (std::getline(lines, line)) {
      std::smatch m;
      if (std::regex_search(line, m, std::regex(R"(^file\s+(\S+?)(\.bim)?\s*$)"))) file = m[1];
      if (std::regex_search(line, m, std::regex(R"(\bdo\s+(?:text|newunit)\s+(\S+))"))) use(uses, m[1], where);
      if (std::regex_search(line, m, std::regex(R"(^player\s+(\d+)\s+human\b)")))
        use(uses, file + "-" + std::string(m[1]), where + " (objective)");
    }
  }
}

// The keys the code names itself: texts.get(L"Key"), texts.getForBuild(L"Key") and the rules'
// format(L"Key", ...).
void codeKeys(Uses& uses) {
  const std::regex call(R"((?:texts\.get(?:ForBuild)?|\bformat)\(L"([A-Za-z][A-Za-z0-9_\\]*)\")");
  for (const char* folder : {"engine", "game", "ai", "screens", "platform"}) {
    for (const auto& entry : fs::recursive_directory_iterator(source() / folder)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      const std::string text = readFile(entry.path());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
        use(uses, (*it)[1], fs::relative(entry.path(), source()).string());
    }
  }
}

TEST(TextKeys, EveryKeyTheGameUsesHasATextInEachLanguage) {
  const auto table = stringTable();
  ASSERT_FALSE(table.empty());
  Uses uses;
  TiXmlDocument ui;
  ASSERT_TRUE(load(ui, source() / "data/scripts/ui.xml"));
  interfaceKeys(ui.FirstChildElement(), uses);
  scriptKeys(source() / "data/scripts/units", uses, true);
  scriptKeys(source() / "data/scripts/shops", uses, false);
  if (fs::exists(source() / "data/scripts/campaigns"))
    for (const auto& entry : fs::directory_iterator(source() / "data/scripts/campaigns")) {
      TiXmlDocument doc;
      if (!load(doc, entry.path())) continue;
      for (const TiXmlElement* c = doc.FirstChildElement(); c; c = c->NextSiblingElement())
        for (const char* attribute : {"name", "desc"})
          if (const char* key = c->Attribute(attribute)) use(uses, key, entry.path().filename().string());
    }
  mapKeys(uses);
  codeKeys(uses);

  std::string missing;
  for (const auto& [key, where] : uses) {
    auto found = table.find(key);
    std::string lacks;
    for (const char* language : languages)
      if (found == table.end() || !found->second.count(language)) lacks += std::string(" ") + language;
    if (!lacks.empty()) missing += "  " + key + " (" + where + "):" + lacks + "\n";
  }
  EXPECT_TRUE(missing.empty()) << "keys without a text:\n" << missing;
}
}  // namespace
