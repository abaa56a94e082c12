// The small text files behind the game's lists (maps.txt, scripts\campaigns.txt) and file
// look-ups of the dialog flows.
#pragma once

#include <string>
#include <vector>

// The entries of a list file: 8-bit text in the current code page, read whole; an entry is a run
// of characters without blanks (spaces, tabs, CR, LF all separate entries, so blank lines and
// stray blanks are skipped). Entries of 1024 bytes or more are left out. Empty when the file
// cannot be read.
std::vector<std::wstring> readListFile(const std::wstring& path);

// Whether a file of that name, relative to the program folder, exists.
bool fileExists(const std::wstring& relativePath);
