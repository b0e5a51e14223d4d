// The message tables of the module error boxes. Every module starts from the common list; a
// few differ in a spelling or keep only some of the codes.
#include <algorithm>
#include <array>

#include "core/errors.h"
#include "dosio/dos.h"

namespace kobr {

namespace {

// The common list, in table order (53 pairs). Code 0 heads it but never matches: only
// positive codes are looked up. 999 ends it and stands for every code not listed.
const std::vector<MessagePair>& commonTable() {
  static const std::vector<MessagePair> table = {
      {0, "Cannot identify error! 000"},
      {1, "NEXT without FOR"},
      {2, "Syntax error"},
      {3, "RETURN without GOSUB"},
      {4, "Out of data"},
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {8, "Undefined line number"},
      {9, "Subscript out of range"},
      {10, "Redimensioned array"},
      {11, "Division by zero"},
      {12, "Illegal direct"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {15, "String too long"},
      {16, "String formula too complex"},
      {17, "Can't continue"},
      {18, "Undefined user function"},
      {19, "No RESUME"},
      {20, "RESUME without error"},
      {22, "Missing operand"},
      {23, "Line buffer overflow"},
      {24, "Printer is not ON LINE"},
      {25, "Turn on Printer"},
      {26, "FOR without NEXT"},
      {27, "Out of paper"},
      {29, "WHILE without WEND"},
      {30, "WEND without WHILE"},
      {50, "FIELD overflow"},
      {51, "Internal error"},
      {52, "Bad file number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {58, "File already exists"},
      {61, "Disk full"},
      {62, "Input past end"},
      {63, "Bad record number"},
      {64, "Bad file name"},
      {66, "Direct statement in file"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {69, "Communication buffer overflow"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk media error"},
      {73, "Advanced feature"},
      {74, "Rename across disks"},
      {75, "Path/file access error"},
      {76, "Path not found"},
      {999, "Cannot identify error! 999"},
  };
  return table;
}

// How a module's table differs from the common list.
struct TableDifferences {
  Module module;
  std::vector<int> onlyCodes;         // empty: all 53 codes
  std::vector<MessagePair> replaced;  // other texts for some codes
};

const std::array<TableDifferences, 6>& differences() {
  static const std::array<TableDifferences, 6> table = {{
      {Module::Main,
       {0,  4,  5,  6,  7,  9,  10, 11, 12, 14, 15, 16, 17, 22, 23, 24, 25, 27, 50, 51,
        52, 53, 54, 55, 57, 58, 61, 62, 63, 64, 67, 68, 71, 72, 73, 74, 75, 76, 999},
       {{25, "Turn Printer On"}}},
      {Module::DataFile, {}, {}},
      {Module::Register, {}, {{25, "Turn Printer On"}}},
      {Module::Report, {}, {{25, "Turn Printer On"}}},
      {Module::Help, {}, {{0, "Cannot identify error! ERR=0"}, {999, "Cannot identify error! ERR=999"}}},
      {Module::Input, {}, {}},
  }};
  return table;
}

std::vector<MessagePair> buildTable(const TableDifferences& d) {
  std::vector<MessagePair> out;
  for (const MessagePair& p : commonTable()) {
    if (!d.onlyCodes.empty() && std::find(d.onlyCodes.begin(), d.onlyCodes.end(), p.code) == d.onlyCodes.end()) continue;
    MessagePair q = p;
    for (const MessagePair& r : d.replaced)
      if (r.code == p.code) q.text = r.text;
    out.push_back(q);
  }
  return out;
}

}  // namespace

const std::vector<MessagePair>& messageTable(Module module) {
  static const std::array<std::vector<MessagePair>, 6> tables = [] {
    std::array<std::vector<MessagePair>, 6> t;
    for (const TableDifferences& d : differences()) t[static_cast<size_t>(d.module)] = buildTable(d);
    return t;
  }();
  return tables[static_cast<size_t>(module)];
}

std::string errorMessage(Module module, int code) {
  if (code <= 0) return "Cannot identify error! 00";
  // Every lookup reads the table from its first pair; the 999 pair ends it.
  for (const MessagePair& p : messageTable(module))
    if (p.code == code || p.code == 999) return p.text;
  return "Cannot identify error! 999";  // not reached: every table ends with 999
}

void checkDos(int dosError, int location, bool writing) {
  if (dosError == 0) return;
  // A short read ran past the end of the file; a short write found the disk full.
  const int code = (dosError == doserr::kShort && !writing) ? 62 : basicCodeForDos(dosError);
  throw KobrError(code, location);
}

int mainModuleCode(int dosCode) {
  const int code = basicCodeForDos(dosCode);
  return errorMessage(Module::Main, code) == errorMessage(Module::Main, 999) ? 75 : code;
}

void checkCode(int code, int location) {
  if (code != 0) throw KobrError(code, location);
}

}  // namespace kobr
