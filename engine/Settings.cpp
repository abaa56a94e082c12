// The settings held by the UI manager and their file, config.xml in the program folder:
//   <Var name="Language" value="0"/>      an integer setting
//   <Var name="PlayerName" svalue="..."/>  a string setting
// Names and string values are 8-bit text in code page 1252 both ways, whatever the language, so
// every byte of a file comes back unchanged from a save.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <strings.h>
#include <vector>

#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/XmlFile.h"
#include "standin.h"
#include "windows.h"

namespace {

constexpr UINT kConfigCodePage = 1252;

std::wstring configPath() { return std::wstring(sys->folder) + L"config.xml"; }

std::wstring fromConfig(const char* text) {
  int n = MultiByteToWideChar(kConfigCodePage, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::vector<wchar_t> buf(static_cast<size_t>(n));
  MultiByteToWideChar(kConfigCodePage, 0, text, -1, buf.data(), n);
  return std::wstring(buf.data());
}

std::string toConfig(const std::wstring& text) {
  int n = WideCharToMultiByte(kConfigCodePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::vector<char> buf(static_cast<size_t>(n));
  WideCharToMultiByte(kConfigCodePage, 0, text.c_str(), -1, buf.data(), n, nullptr, nullptr);
  return std::string(buf.data());
}

// As atoi: leading blanks, a sign and digits; 0 when no number starts the text. Values beyond
// 32 bits stop at the limits.
int toInt(const char* text) {
  long long v = std::strtoll(text, nullptr, 10);
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

bool isVar(const TiXmlElement* e) { return e->Value() && strcasecmp(e->Value(), "Var") == 0; }

}  // namespace

int GenericUI::getIntVar(const std::wstring& name) { return intVars[name]; }

int GenericUI::getIntVar(const std::wstring& name, int lowest, int highest) {
  return std::clamp(getIntVar(name), lowest, highest);
}

void GenericUI::setIntVar(const std::wstring& name, int value) { intVars[name] = value; }

const std::wstring& GenericUI::getStrVar(const std::wstring& name) { return strVars[name]; }

void GenericUI::setStrVar(const std::wstring& name, const std::wstring& value) { strVars[name] = value; }

std::wstring GenericUI::webPageSetting(const std::wstring& name, const wchar_t* builtIn) {
  std::wstring& stored = strVars[name];
  if (stored.empty()) stored = builtIn;
  return isWebAddress(stored) ? stored : builtIn;
}

bool GenericUI::loadConfig() {
  holdNotices();
  TiXmlDocument doc;
  if (!loadXmlFile(configPath(), &doc)) {
    // No settings yet (a first start) or a broken file: English, the rest appears on demand.
    setIntVar(L"Language", LangEnglish);
    selectCodePage();
    // A file that is there but could not be read (a failing disk, a network folder) holds the
    // player's settings still: this run plays with the defaults, is no first start, and the
    // stand-in writes nothing over the file.
    if (standin::couldNotRead(configPath())) {
      setIntVar(L"WasStarted", 1);
      const std::wstring line = L"The settings cannot be read (" + standin::fileError(configPath()) +
                                L"): this run plays with the default settings and keeps the file\n";
      OutputDebugStringW(line.c_str());
    }
    releaseNotices();
    return true;
  }
  for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
    const char* name = e->Attribute("name");
    if (!isVar(e) || !name) continue;
    if (const char* value = e->Attribute("value"))
      setIntVar(fromConfig(name), toInt(value));
    else if (const char* svalue = e->Attribute("svalue"))
      setStrVar(fromConfig(name), fromConfig(svalue));
  }
  releaseNotices();
  return true;
}

bool GenericUI::saveConfig() {
  TiXmlDocument doc;
  for (const auto& [name, value] : intVars) {
    TiXmlElement var("Var");
    var.SetAttribute("name", toConfig(name));
    var.SetAttribute("value", value);
    doc.InsertEndChild(var);
  }
  for (const auto& [name, value] : strVars) {
    TiXmlElement var("Var");
    var.SetAttribute("name", toConfig(name));
    var.SetAttribute("svalue", toConfig(value));
    doc.InsertEndChild(var);
  }
  if (saveXmlFile(configPath(), doc)) {
    configFailure.clear();
    return true;
  }
  configFailure = standin::fileError(configPath());
  writeLog(L"The settings could not be saved: %s\n", configFailure.c_str());
  return false;
}
