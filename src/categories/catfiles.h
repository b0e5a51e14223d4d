#pragma once
// The category files: "CATEGORY.MNU" (one set name a line) and n.CF1 / n.CF2 (38-byte lines:
// 36 characters and CR LF), all in the current directory.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dosio/dos.h"

namespace kobr {

inline constexpr char kSetListFile[] = "CATEGORY.MNU";
constexpr int32_t kSetListLimit = 64 * 1024;  // the bytes of it that are read
constexpr int kSetNameWidth = 10;
constexpr int kCategoryRecord = 38;
constexpr int kEmptyFileLines = 23;  // an empty category file counts as 23 blank lines

using CategorySetNames = std::array<std::string, 10>;  // places 1-10, each 10 characters

// Replaces the file's contents with `bytes` in one step, through a scratch file of a fresh
// name beside it; scratch files there that interrupted saves left (nobody holds them) are
// deleted first. Returns 0 or the DOS code.
int writeWholeFile(Dos& dos, const std::string& name, const std::string& bytes);

// Each line names one place: up to its first comma, leading blanks skipped, cut or padded to
// 10; at most 10 lines; places without a line are empty.
CategorySetNames parseSetNames(const std::vector<uint8_t>& bytes);
// A place is empty when its name without trailing blanks compares at or below a single blank:
// nothing there, or a name that starts with a control byte.
bool isEmptySetName(const std::string& name);
// Places 1 .. the last one not empty, in upper case, each 10 characters and CR LF; an empty
// place before it is a line of blanks.
std::string setNamesText(const CategorySetNames& names);

// Lines of a category file of this size: size / 38 rounded half to even, at most 132; 23 for 0.
int categoryLineCount(long long size);
// "3.CF1" (half 1, main categories) or "3.CF2" (half 2, sub-categories).
std::string categoryFileName(int place, int half);

}  // namespace kobr
