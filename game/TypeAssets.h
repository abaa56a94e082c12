// Where the type reader takes the pictures and texts of unit and building types from: the
// renderer's texture cache and the string table. The game wires both at start-up; tests put fakes
// in. Unset, a type has no picture (and so cannot be read with images) and its texts are empty.
#pragma once

#include <functional>
#include <string>

class Texture;

struct TypeAssets {
  // A texture by name (as "units\\alpha"), or null when there is no such picture.
  std::function<Texture*(const std::wstring& name)> loadTexture;
  // The text of a string-table key in the current language.
  std::function<std::wstring(const std::wstring& key)> text;
};

extern TypeAssets typeAssets;
