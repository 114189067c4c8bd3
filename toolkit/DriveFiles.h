// Where the files the program names by drive paths lie on this system, and reading a file whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where a file name lands on this system. A drive path such as "D:/Project/x.bmp" (or
// with backslashes) lives in the per-user drives folder:
//   ${XDG_DATA_HOME:-$HOME/.local/share}/classroom-map/drives/d/Project/x.bmp
// with the drive letter in lower case. Any other name is used as it is.
std::string LocalFileName(const std::string& FileName);

// The per-user folder that stands for drive letter `drive`.
std::string DriveFolder(char drive);

// Reads the whole file, opened for reading only. Anything that is not a regular file
// that can be opened (missing, no folder, no access, a directory or a device) fails
// with EFOpenError "Cannot open file <FileName>", quoting the name as given.
std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName);
