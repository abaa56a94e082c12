// The settings held by the UI manager.
#include "engine/GenericUI.h"

int GenericUI::getIntVar(const std::wstring& name) { return intVars[name]; }

void GenericUI::setIntVar(const std::wstring& name, int value) { intVars[name] = value; }

const std::wstring& GenericUI::getStrVar(const std::wstring& name) { return strVars[name]; }

void GenericUI::setStrVar(const std::wstring& name, const std::wstring& value) { strVars[name] = value; }
