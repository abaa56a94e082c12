// XML files of the program folder, read and written through the platform's file layer (Windows
// paths, any case). The text is taken as 8-bit bytes (TinyXML's legacy mode); converting it is
// the caller's business.
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The largest XML file read: settings, interface script, texts, unit and shop scripts, campaigns.
// The shipped ones are some tens of KB; a file above this is not one of ours.
constexpr size_t xmlFileLimit = 16u << 20;
// Limits on a file's shape, far above ours (ui.xml nests three deep and has 219 elements, 1,066
// attributes and at most 9 to one; a unit script has up to 17 to one): the reader's work and
// memory grow with them, not with the size alone. The shape check walks the text as the reader
// will and holds the file to them.
struct XmlShape {
  size_t depth = 0;           // elements inside one another
  size_t attributes = 0;      // attributes of one element
  size_t fileAttributes = 0;  // attributes in the file
  size_t nodes = 0;           // elements, comments, declarations and other markup in the file
};
constexpr size_t xmlMaxDepth = 64;
constexpr size_t xmlMaxAttributes = 64;
constexpr size_t xmlMaxFileAttributes = 1u << 14;
constexpr size_t xmlMaxNodes = 1u << 12;
constexpr XmlShape xmlLimits{xmlMaxDepth, xmlMaxAttributes, xmlMaxFileAttributes, xmlMaxNodes};
// Bounds counted in bytes, which no construct can hide however the check reads it: every node
// and end tag of the reader starts with a '<' (so its nesting and nodes are at most their count),
// and every attribute has its '=' (so the reader compares attribute names over at most their
// count times the file's size in bytes). ui.xml has 269 '<' and 1,068 '=' in 18,751 bytes.
constexpr size_t xmlMaxMarkup = 1u << 13;
constexpr uint64_t xmlMaxAttributeWork = 1ull << 34;

// Whether `text` (ended by a NUL) is a document within `limits` as the XML reader will parse it
// (legacy encoding), and what the check counted: the largest of each over the file.
bool checkXmlShape(const char* text, const XmlShape& limits, XmlShape* counted);

// False when the file cannot be read (missing, not a regular file, above the limit), is not
// well-formed (an error, markup cut short, anything but blanks after the last node, no element) or
// goes beyond a limit of its shape: such a file is damaged (the last error ERROR_FILE_CORRUPT). One
// that is there but could not be read (an I/O error, no right to read it) is no missing one:
// standin::couldNotRead tells. standin::fileError names what failed and why.
bool loadXmlFile(const std::wstring& path, TiXmlDocument* doc);
// A colour attribute of scripts\ui.xml, written as hexadecimal RGB ("FF8000", "0x" allowed), as
// a Color (0x00BBGGRR). False, leaving `color` alone, when the attribute is absent or no number.
bool readColorAttribute(const TiXmlElement* element, const char* name, uint32_t* color);
// Writes the document to a temporary file of this writer's own beside `path`, flushes it and
// renames it over `path` (standin::TemporaryFile), so the old file stays whole when anything fails
// and another program's write of the same file is never disturbed. False on failure, with nothing
// left behind; so too when `path` could not be read this run.
bool saveXmlFile(const std::wstring& path, const TiXmlDocument& doc);
