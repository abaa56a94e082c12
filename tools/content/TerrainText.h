// The terrain of the map and landscape sources, written as two characters per cell (the terrain,
// then an overlay), and the choice of each cell's pictures by the sheet layouts of
// draw_terrain.py: water, pier and forest frames by their neighbours (so coasts and forests join
// up), roads by the roads around, plains, hills, swamp and rocks by a fixed scatter.
//
//   terrain  . plains  f forest  , shallow  ~ water  = deep water  h hills  s swamp  r rocks  p pier
//   overlay  . none  # road  + fortification  % road and fortification
//            v village  x ruins  o crater  l lighthouse
#pragma once

#include <set>
#include <string>
#include <vector>

#include "game/Map.h"

// The terrain code of a terrain character, -1 for none.
int terrainOf(char c);
// Water of any depth, and the pier, which is drawn as water with a jetty.
bool isWaterTerrain(int t);
// Whether the character is an overlay of the notation.
bool isOverlayChar(char c);
// Sets the cell's terrain and its road and fortification (their pictures come later, from
// pickPictures); false for an unknown terrain character.
bool readCellChars(MapCell& cell, char terrain, char overlay);
// The frame of every cell's terrain, road, fortification and object; `rows` are the source rows
// (for the object characters), `buildingCells` the cell indexes that roads lead into.
void pickPictures(Map& map, const std::vector<std::string>& rows, const std::set<int>& buildingCells);
