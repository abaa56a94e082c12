// Writes checkfile.bin, the table of the sums of the data files the game checks before it reads
// them: every unit script scripts\units\*.xml and every shipped map maps\*.bim of a data folder.
// The sums come from the game's own byteSum and start value, so the table always matches.
//
// Usage: mkcheckfile DATA_FOLDER [OUTPUT]   (OUTPUT defaults to DATA_FOLDER/checkfile.bin)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/CheckFile.h"

namespace fs = std::filesystem;

namespace {
struct Record {
  std::string name;  // relative, lower case, with backslashes
  uint32_t sum;
};

constexpr size_t nameUnits = 64;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool collect(const fs::path& data, const std::string& folder, const std::string& extension, std::vector<Record>& out) {
  fs::path dir = data / folder;
  if (!fs::is_directory(dir)) return true;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file() || lower(e.path().extension().string()) != extension) continue;
    std::string name = lower(folder + "\\" + e.path().filename().string());
    for (char& c : name)
      if (c == '/') c = '\\';
    if (name.size() >= nameUnits) {
      std::fprintf(stderr, "mkcheckfile: name too long for a record: %s\n", name.c_str());
      return false;
    }
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.push_back({name, byteSum(bytes.data(), static_cast<long>(bytes.size()), checkSumStart)});
  }
  return true;
}

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: mkcheckfile DATA_FOLDER [OUTPUT]\n");
    return 2;
  }
  fs::path data = argv[1];
  fs::path output = argc == 3 ? fs::path(argv[2]) : data / "checkfile.bin";
  std::vector<Record> records;
  if (!collect(data, "scripts/units", ".xml", records) || !collect(data, "maps", ".bim", records)) return 1;
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.name < b.name; });
  std::string bytes = "TVCC";
  put32(bytes, static_cast<uint32_t>(records.size()));
  for (const Record& r : records) {
    for (size_t i = 0; i < nameUnits; ++i) {
      unsigned char c = i < r.name.size() ? static_cast<unsigned char>(r.name[i]) : 0;
      bytes.push_back(static_cast<char>(c));
      bytes.push_back(0);
    }
    put32(bytes, r.sum);
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "mkcheckfile: cannot write %s\n", output.string().c_str());
    return 1;
  }
  std::printf("mkcheckfile: %zu files in %s\n", records.size(), output.string().c_str());
  return 0;
}
