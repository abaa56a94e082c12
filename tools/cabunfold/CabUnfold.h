// cabunfold: gives the files extracted from a Windows CE installation cabinet back the names and
// folders that the cabinet's setup file records for them. Extracted members have 12-character
// names whose last three characters are their number; the setup file is member 000.
#pragma once

#include <string>

#include "windows.h"

// The whole job, on a folder path in the system code page. True when the setup file was found,
// read and acted on, whatever happened to the single moves; false when the folder cannot be
// listed, holds no member 000, or its setup file cannot be read or is damaged (then nothing moves).
// Names from the setup file never place a file outside the folder, and a target never replaces
// the setup file or a member still to be moved. Only a regular file is a member, and a number two
// files carry names neither. The setup file is deleted only when every member that a record names
// was moved, by this run or an earlier one (its target holds a file), so a run that failed in part,
// or lacked a member, can be repeated.
bool unfoldCabinetFolder(const std::string& folder);

// The folder path of a command line: all of it, less one pair of enclosing quotation marks.
std::string folderFromCommandLine(const std::string& commandLine);

// The program: exit code 1 when the setup file was processed, else 0. It prints nothing.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
