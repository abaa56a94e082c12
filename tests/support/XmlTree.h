// The shape of the tree the XML reader built, to hold the shape check against it: the reader must
// never build more than the check counted, whatever the text.
#pragma once

#include <tinyxml.h>

#include "engine/XmlFile.h"

// Depth, the most attributes of one element, attributes and nodes (all but plain text) of the tree.
XmlShape shapeOfTree(const TiXmlDocument& doc);
// Whether every count of `tree` is at most the same count of `counted`.
bool withinShape(const XmlShape& tree, const XmlShape& counted);
