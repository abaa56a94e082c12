/*
 * Walks a TinyXML tree recursively and gathers its counts, so that withinShape can compare each
 * count of the built tree with the matching count of a check.
 */
#include "support/XmlTree.h"

#include <algorithm>

namespace {

void measure(const TiXmlNode* node, size_t depth, XmlShape* shape) {
  for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    const TiXmlText* text = child->ToText();
    // Every child except plain text counts as a node, and CDATA text counts too. For <a
    // x="1"><b/></a> this gives nodes 2, depth 2, attributes 1 and fileAttributes 1.
    if (!text || text->CDATA()) ++shape->nodes;
    if (const TiXmlElement* element = child->ToElement()) {
      shape->depth = std::max(shape->depth, depth + 1);
      size_t attributes = 0;
      for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) ++attributes;
      shape->attributes = std::max(shape->attributes, attributes);
      shape->fileAttributes += attributes;
      measure(element, depth + 1, shape);
    }
  }
}

}  // namespace

XmlShape shapeOfTree(const TiXmlDocument& doc) {
  XmlShape shape;
  measure(&doc, 0, &shape);
  return shape;
}

bool withinShape(const XmlShape& tree, const XmlShape& counted) {
  return tree.depth <= counted.depth && tree.attributes <= counted.attributes &&
         tree.fileAttributes <= counted.fileAttributes && tree.nodes <= counted.nodes;
}
