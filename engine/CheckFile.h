// The data-file check: the expected sums of the shipped unit scripts and maps, from checkfile.bin.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

// Lower-case relative file name -> expected sum; null while not loaded.
extern std::unordered_map<std::wstring, uint32_t>* checkTable;

// The start value of every file sum; checkfile.bin is made with the same one.
constexpr uint32_t checkSumStart = 0x7A4E5631u;

// False when the table cannot be read (`unreadable`, when given, gets what failed and why:
// standin::fileError) or is damaged.
bool loadCheckFile(std::wstring* unreadable = nullptr);
void freeCheckFile();
// True when the file (relative to the program folder, any case, either separator) has its expected
// sum. A missing, unreadable, altered or unlisted file ends the process with exit code 1 after
// telling the user: "Not found file <name>", "Cannot read file <name>: <why>" or "Bad file <name>",
// the name as the system writes paths.
bool checkDataFile(const wchar_t* name);
uint32_t byteSum(const uint8_t* bytes, long length, uint32_t start);
