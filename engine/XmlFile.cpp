#include "engine/XmlFile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crt.h"
#include "windows.h"

namespace {

// True when every piece of markup is closed: comments, CDATA sections, processing instructions
// and tags (whose quoted values may hold '>'). TinyXML takes a construct cut by the end of the
// text as ending there, so a file cut short, or one holding just "<", would load.
bool markupClosed(const char* p) {
  while ((p = std::strchr(p, '<'))) {
    const char* end = nullptr;
    if (std::strncmp(p, "<!--", 4) == 0) {
      if ((end = std::strstr(p + 4, "-->"))) end += 3;
    } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
      if ((end = std::strstr(p + 9, "]]>"))) end += 3;
    } else if (std::strncmp(p, "<?", 2) == 0) {
      if ((end = std::strstr(p + 2, "?>"))) end += 2;
    } else {
      char quote = 0;
      for (const char* q = p + 1; *q && !end; ++q) {
        if (quote) {
          if (*q == quote) quote = 0;
        } else if (*q == '"' || *q == '\'') {
          quote = *q;
        } else if (*q == '>') {
          end = q + 1;
        }
      }
    }
    if (!end) return false;
    p = end;
  }
  return true;
}

}  // namespace

bool loadXmlFile(const std::wstring& path, TiXmlDocument* doc) {
  std::vector<uint8_t> bytes;
  if (!crt::readWholeFile(path.c_str(), xmlFileLimit, &bytes)) return false;
  bytes.push_back(0);
  const char* text = reinterpret_cast<const char*>(bytes.data());
  // A NUL inside would end the text early and hide what follows it.
  if (std::strlen(text) + 1 != bytes.size() || !markupClosed(text)) return false;
  doc->Clear();
  const char* rest = doc->Parse(text, nullptr, TIXML_ENCODING_LEGACY);
  if (doc->Error() || !doc->RootElement()) return false;
  // Parsing stops at anything it does not take for a node; the rest must be blank.
  while (rest && *rest) {
    if (!std::isspace(static_cast<unsigned char>(*rest))) return false;
    ++rest;
  }
  return true;
}

bool saveXmlFile(const std::wstring& path, const TiXmlDocument& doc) {
  TiXmlPrinter printer;
  doc.Accept(&printer);
  const std::string& bytes = printer.Str();
  std::wstring temporary = path + L".tmp";
  // A stale temporary file, or a link planted at its name, goes first: the file written is new.
  DeleteFileW(temporary.c_str());
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size() && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  if (ok) ok = MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

bool readColorAttribute(const TiXmlElement* element, const char* name, uint32_t* color) {
  const char* text = element->Attribute(name);
  if (!text) return false;
  char* end = nullptr;
  unsigned long rgb = std::strtoul(text, &end, 16);
  if (end == text) return false;
  rgb &= 0xFFFFFF;
  *color = static_cast<uint32_t>((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16));
  return true;
}
