// The table of checkfile.bin built from a data folder: every unit script scripts/units/*.xml and
// every shipped map maps/*.bim, under its lower-case name relative to the folder (backslashes, as
// the game asks for it), with the game's own sum and start value (engine/CheckFile). This is the
// one builder of the table: mkcheckfile writes it, and its --check compares it with the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct CheckRecord {
  std::string name;  // e.g. scripts\units\tank.xml
  uint32_t sum;
};

// The records, sorted by name. False, with `error` set, when a file cannot be read or its name is
// not plain ASCII or is too long for a record (63 characters and its end).
bool collectCheckRecords(const std::filesystem::path& data, std::vector<CheckRecord>* records, std::string* error);
// The bytes of checkfile.bin for the records: "TVCC", the count, then each record's name in 64
// UTF-16 units and its sum, all little-endian.
std::string checkFileBytes(const std::vector<CheckRecord>& records);
// The records of checkfile.bin bytes; false when they are not a whole table.
bool parseCheckFile(const std::string& bytes, std::vector<CheckRecord>* records);
