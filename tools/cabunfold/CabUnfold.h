// cabunfold: gives the files extracted from a Windows CE installation cabinet back the names and
// folders that the cabinet's setup file records for them. Extracted members have 12-character
// names whose last three characters are their number; the setup file is member 000.
#pragma once

#include <string>

#include "windows.h"

// The whole job, on a folder path as the games carry paths (UTF-16; the program's argument comes
// through the same conversion as theirs, so any folder the system holds is taken). True when the
// setup file was found, read and acted on, whatever happened to the single moves; false when the
// folder cannot be listed, holds no member 000, or its setup file cannot be read or is damaged
// (then nothing moves). Names from the setup file never place a file outside the folder, and a
// target never replaces the setup file or a member still to be moved. Only a regular file is a
// member, and a number two files carry names neither. The setup file is deleted only when every
// member that a record names was moved, by this run or an earlier one (its target holds a file),
// so a run that failed in part, or lacked a member, can be repeated. `note`, when given, gets
// why nothing was done, or which members stay; it is emptied when all was done.
bool unfoldCabinetFolder(const std::wstring& folder, std::string* note = nullptr);

// The folder path of a command line: all of it, less one pair of enclosing quotation marks.
std::wstring folderFromCommandLine(const std::wstring& commandLine);

// The program's exit codes: the setup file was processed, or nothing was done.
constexpr int kActedOn = 1;
constexpr int kNothingDone = 2;

// The program: kActedOn or kNothingDone. Whatever it could not do it says in one line on stderr,
// "cabunfold: ...": why nothing was done, or how many members stay where they are.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
