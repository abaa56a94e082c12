// Writes checkfile.bin, the table of the sums of the data files the game checks before it reads
// them (see CheckFileBuilder.h), or checks that the file is current.
//
// Usage: mkcheckfile DATA_FOLDER [OUTPUT]   (OUTPUT defaults to DATA_FOLDER/checkfile.bin)
//        mkcheckfile --check DATA_FOLDER    exit 1, naming what differs, when the file is not current
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "standin.h"
#include "tools/content/CheckFileBuilder.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int check(const fs::path& data, const std::vector<CheckRecord>& built) {
  const fs::path file = data / "checkfile.bin";
  bool readable;
  std::string committed = readFile(file, &readable);
  std::vector<CheckRecord> listed;
  if (committed == checkFileBytes(built)) {
    std::printf("mkcheckfile: %s is current (%zu files)\n", file.string().c_str(), built.size());
    return 0;
  }
  std::fprintf(stderr, "mkcheckfile: %s is not current for the unit scripts and maps of %s:\n", file.string().c_str(),
               data.string().c_str());
  if (!readable) {
    std::fprintf(stderr, "  it cannot be read\n");
  } else if (!parseCheckFile(committed, &listed)) {
    std::fprintf(stderr, "  it is not a whole table (%zu bytes)\n", committed.size());
  } else {
    std::map<std::string, uint32_t> was, now;
    for (const CheckRecord& r : listed) was[r.name] = r.sum;
    for (const CheckRecord& r : built) now[r.name] = r.sum;
    for (const auto& [name, sum] : now) {
      auto it = was.find(name);
      if (it == was.end())
        std::fprintf(stderr, "  not listed: %s\n", name.c_str());
      else if (it->second != sum)
        std::fprintf(stderr, "  changed: %s\n", name.c_str());
    }
    for (const auto& [name, sum] : was)
      if (!now.count(name)) std::fprintf(stderr, "  listed but gone: %s\n", name.c_str());
    if (listed.size() == built.size()) std::fprintf(stderr, "  (the same files, in another order)\n");
  }
  std::fprintf(stderr, "Regenerate it with:  build/tools/content/mkcheckfile data\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool checking = argc == 3 && std::string(argv[1]) == "--check";
  if (argc < 2 || argc > 3 || (!checking && std::string(argv[1]).rfind("--", 0) == 0)) {
    std::fprintf(stderr, "usage: mkcheckfile DATA_FOLDER [OUTPUT]\n       mkcheckfile --check DATA_FOLDER\n");
    return 2;
  }
  const fs::path data = checking ? argv[2] : argv[1];
  std::vector<CheckRecord> records;
  std::string error;
  if (!collectCheckRecords(data, &records, &error)) {
    std::fprintf(stderr, "mkcheckfile: %s\n", error.c_str());
    return 1;
  }
  if (checking) return check(data, records);
  const fs::path output = argc == 3 ? fs::path(argv[2]) : data / "checkfile.bin";
  const std::string bytes = checkFileBytes(records);
  // A new file renamed over the old one: a write cut short leaves the committed table whole.
  if (!standin::replaceFile(output.string(), bytes)) {
    std::fprintf(stderr, "mkcheckfile: cannot write %s: %s\n", output.string().c_str(), std::strerror(errno));
    return 1;
  }
  std::printf("mkcheckfile: %zu files in %s\n", records.size(), output.string().c_str());
  return 0;
}
