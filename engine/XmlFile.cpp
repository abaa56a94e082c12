#include "engine/XmlFile.h"

#include <cstdio>
#include <cstdlib>

#include "crt.h"
#include "windows.h"

bool loadXmlFile(const std::wstring& path, TiXmlDocument* doc) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  std::string bytes;
  char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  bool readOk = !std::ferror(f);
  std::fclose(f);
  if (!readOk) return false;
  doc->Clear();
  doc->Parse(bytes.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  return !doc->Error();
}

bool saveXmlFile(const std::wstring& path, const TiXmlDocument& doc) {
  TiXmlPrinter printer;
  doc.Accept(&printer);
  const std::string& bytes = printer.Str();
  std::wstring temporary = path + L".tmp";
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
