#include "engine/XmlFile.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "crt.h"
#include "standin.h"
#include "windows.h"

namespace {

bool blank(unsigned char c) { return std::isspace(c) != 0; }
// The name characters of the XML reader in its 8-bit mode: every byte from 127 up is a letter.
bool nameStart(unsigned char c) { return c >= 127 || std::isalpha(c) || c == '_'; }
bool nameChar(unsigned char c) {
  return c >= 127 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
}
bool startsWith(const char* p, const char* prefix) { return std::strncmp(p, prefix, std::strlen(prefix)) == 0; }

// Walks the text the way the XML reader will parse it and refuses, before the reader runs, what
// it would take for a document although it is not one (markup cut by the end of the text, which
// the reader takes as ending there), and every shape beyond the limits: the reader recurses once
// per level of nesting and compares each attribute with all before it in its element. Every
// construct ends where the reader ends it, so the depth counted is the depth it reaches; the one
// construct whose end the reader finds by a rule of its own, the XML declaration, is accepted
// only in the plain form in which both rules agree. The byte bounds of loadXmlFile hold besides,
// whatever this reads differently from the reader; the data fuzzer compares the two.
class ShapeCheck {
 public:
  ShapeCheck(const char* text, const XmlShape& limits) : p_(text), limits_(limits) {}

  bool run() {
    for (;;) {
      if (open_.empty()) {
        while (blank(*p_)) ++p_;
        if (!*p_) return true;
        if (*p_ != '<') return false;  // text outside every element
      } else if (!text('<')) {
        return false;  // an element is still open
      }
      if (!open_.empty() && p_[1] == '/') {
        if (!endTag()) return false;
      } else if (++counted_.nodes > limits_.nodes || !node()) {
        return false;
      }
    }
  }

  const XmlShape& counted() const { return counted_; }

 private:
  bool node() {
    if (strncasecmp(p_, "<?xml", 5) == 0) return declaration();
    // A comment's and a CDATA section's end is looked for after the whole of their start.
    if (startsWith(p_, "<!--")) return skipPast(4, "-->");
    if (startsWith(p_, "<![CDATA[")) return skipPast(9, "]]>");
    if (nameStart(static_cast<unsigned char>(p_[1]))) return element();
    return skipPast(1, ">");  // a document type or anything else the reader keeps unread
  }

  bool skipPast(size_t start, const char* end) {
    const char* found = std::strstr(p_ + start, end);
    if (!found) return false;
    p_ = found + std::strlen(end);
    return true;
  }

  // Text up to `end` ('<' for an element's text, the quote of a quoted value), read character by
  // character as the reader reads it; false when the text runs to its end or holds a reference
  // the reader cannot read.
  bool text(char end) {
    while (*p_ != end) {
      if (!*p_) return false;
      if (p_[0] == '&' && p_[1] == '#' && p_[2]) {
        if (!reference()) return false;
      } else {
        ++p_;
      }
    }
    return true;
  }

  // A character reference: the reader takes it up to the next ';', wherever that is (past quotes
  // and '<' too), and reads its digits back from there to the last 'x' of a hexadecimal one or
  // the last '#' of a decimal one; anything else there is an error.
  bool reference() {
    const bool hex = p_[2] == 'x';
    if (hex && !p_[3]) return false;
    const char* semicolon = std::strchr(p_ + (hex ? 3 : 2), ';');
    if (!semicolon) return false;
    for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
      const bool digit = (*q >= '0' && *q <= '9') || (hex && ((*q >= 'a' && *q <= 'f') || (*q >= 'A' && *q <= 'F')));
      if (!digit) return false;
    }
    p_ = semicolon + 1;
    return true;
  }

  const char* name() {
    const char* start = p_;
    if (!nameStart(static_cast<unsigned char>(*p_))) return nullptr;
    while (nameChar(static_cast<unsigned char>(*p_))) ++p_;
    return start;
  }

  bool element() {
    ++p_;
    const char* start = name();
    const size_t length = static_cast<size_t>(p_ - start);
    size_t attributes = 0;
    for (;;) {
      while (blank(*p_)) ++p_;
      if (*p_ == '/') {
        if (p_[1] != '>') return false;
        p_ += 2;
        counted_.depth = std::max(counted_.depth, open_.size() + 1);
        return true;
      }
      if (*p_ == '>') {
        ++p_;
        if (open_.size() >= limits_.depth) return false;
        open_.emplace_back(start, length);
        counted_.depth = std::max(counted_.depth, open_.size());
        return true;
      }
      if (++attributes > limits_.attributes || ++counted_.fileAttributes > limits_.fileAttributes || !attribute())
        return false;
      counted_.attributes = std::max(counted_.attributes, attributes);
    }
  }

  bool attribute() {
    if (!name()) return false;
    while (blank(*p_)) ++p_;
    if (*p_++ != '=') return false;
    while (blank(*p_)) ++p_;
    if (*p_ == '"' || *p_ == '\'') {
      const char quote = *p_++;
      if (!text(quote)) return false;
      ++p_;
      return true;
    }
    // Unquoted, up to a blank or the tag's end, read as it stands; a quote in it is an error.
    const char* start = p_;
    while (*p_ && !blank(*p_) && *p_ != '/' && *p_ != '>') {
      if (*p_ == '"' || *p_ == '\'') return false;
      ++p_;
    }
    return p_ != start && *p_;
  }

  bool endTag() {
    const std::string_view& top = open_.back();
    if (std::strncmp(p_ + 2, top.data(), top.size()) != 0) return false;
    p_ += 2 + top.size();
    while (blank(*p_)) ++p_;
    if (*p_ != '>') return false;
    ++p_;
    open_.pop_back();
    return true;
  }

  // <?xml name="value" ...?>: blanks between the pairs, none around '=', and values free of
  // quotes, blanks, angle brackets and references.
  bool declaration() {
    p_ += 5;
    for (;;) {
      const char* before = p_;
      while (blank(*p_)) ++p_;
      if (startsWith(p_, "?>")) {
        p_ += 2;
        return true;
      }
      if (p_ == before || !name() || *p_++ != '=') return false;
      const char quote = *p_++;
      if (quote != '"' && quote != '\'') return false;
      while (*p_ && *p_ != quote) {
        if (std::strchr("\"'<>&", *p_) || blank(*p_)) return false;
        ++p_;
      }
      if (*p_++ != quote) return false;
    }
  }

  const char* p_;
  const XmlShape limits_;
  XmlShape counted_;
  std::vector<std::string_view> open_;  // the names of the open elements, outermost first
};

// The bounds no construct can hide: '<' and '=' counted in bytes.
bool withinByteBounds(const char* text, size_t size) {
  size_t markup = 0;
  uint64_t equals = 0;
  for (const char* p = text; *p; ++p) {
    markup += *p == '<';
    equals += *p == '=';
  }
  return markup <= xmlMaxMarkup && equals * size <= xmlMaxAttributeWork;
}

}  // namespace

bool checkXmlShape(const char* text, const XmlShape& limits, XmlShape* counted) {
  ShapeCheck check(text, limits);
  const bool ok = check.run();
  if (counted) *counted = check.counted();
  return ok;
}

namespace {

bool parseXml(std::vector<uint8_t>& bytes, TiXmlDocument* doc) {
  const size_t size = bytes.size();
  bytes.push_back(0);
  const char* text = reinterpret_cast<const char*>(bytes.data());
  // A NUL inside would end the text early and hide what follows it.
  if (std::strlen(text) != size || !withinByteBounds(text, size) ||
      !checkXmlShape(text, xmlLimits, nullptr))
    return false;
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

}  // namespace

bool loadXmlFile(const std::wstring& path, TiXmlDocument* doc) {
  std::vector<uint8_t> bytes;
  if (!crt::readWholeFile(path.c_str(), xmlFileLimit, &bytes)) return false;
  if (parseXml(bytes, doc)) return true;
  SetLastError(ERROR_FILE_CORRUPT);
  return false;
}

bool saveXmlFile(const std::wstring& path, const TiXmlDocument& doc) {
  TiXmlPrinter printer;
  doc.Accept(&printer);
  const std::string& bytes = printer.Str();
  standin::TemporaryFile file;
  if (!file.create(path)) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file.handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size() && FlushFileBuffers(file.handle());
  return ok && file.commit();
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
