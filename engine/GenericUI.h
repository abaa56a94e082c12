// The UI manager: root and modal windows, input dispatch, focus, key repeat, and the settings.
#pragma once

#include <map>
#include <string>

class GenericRender;

class GenericUI {
 public:
  GenericUI() = default;
  virtual ~GenericUI() = default;

  // Integer settings; reading a missing one adds it with 0, so it is written to config.xml later.
  int getIntVar(const std::wstring& name);
  void setIntVar(const std::wstring& name, int value);
  // String settings; reading a missing one adds it empty.
  const std::wstring& getStrVar(const std::wstring& name);
  void setStrVar(const std::wstring& name, const std::wstring& value);

  // Draws the loading screen or the window tree.
  void draw(GenericRender* renderer);
  // Sends the repeats of held keys; once per main-loop pass.
  void updateKeyRepeat();

  std::map<std::wstring, int> intVars;
  std::map<std::wstring, std::wstring> strVars;
};
