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

// False when the file cannot be read (missing, not a regular file, above the limit) or is not
// well-formed: an error, markup cut short, anything but blanks after the last node, or no element.
bool loadXmlFile(const std::wstring& path, TiXmlDocument* doc);
// A colour attribute of scripts\ui.xml, written as hexadecimal RGB ("FF8000", "0x" allowed), as
// a Color (0x00BBGGRR). False, leaving `color` alone, when the attribute is absent or no number.
bool readColorAttribute(const TiXmlElement* element, const char* name, uint32_t* color);
// Writes the document to `path` + ".tmp", flushes it and renames it over `path`, so the old file
// stays whole when anything fails. False on failure, with nothing left behind.
bool saveXmlFile(const std::wstring& path, const TiXmlDocument& doc);
