// Ogg Vorbis files for the sound tests: the game's own, and small ones that oggenc (vorbis-tools,
// as tools/content/sounds.py uses it) makes of silence, in the shapes a hostile file takes.
#pragma once

#include <string>
#include <vector>

// The bytes of data/sounds/<name>.ogg.
std::string shippedSound(const std::string& name);

// An Ogg Vorbis file of silence; a test fails when oggenc cannot make it. `tags` are comments
// "NAME=value"; the links of a chained file (files one after the other) need serials that differ.
std::string encodeSilence(int rate, int channels, double seconds, const std::vector<std::string>& tags = {},
                          int serial = 1);
