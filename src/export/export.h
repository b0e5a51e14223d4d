#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "categories/categories.h"
#include "datafile/datafile.h"

namespace kobr {

// A data file read the way the program reads it, for export to other tools.
struct ExportInput {
  Transactions trc;
  int records = 0;       // the opening entry and the transactions read
  int dataYear = 0;      // from the file name's first two characters
  std::string fileName;  // base name with extension, as given
  long long fileSize = 0;
};

struct ExportOptions {
  enum class Format { Journal, Csv } format = Format::Journal;
  std::string account = "assets:checking";
  std::optional<int> century;                 // 19 or 20 ...; unset: 50-99 -> 1900s, 00-49 -> 2000s
  const CategoryTable* categories = nullptr;  // main lines name the category accounts
};

// Reads FILE.DAT without ever writing it. Returns "" or a message for a damaged file
// (size not a whole number of records, too many records, impossible dates or numbers).
std::string loadForExport(const std::string& path, const std::optional<int>& century, ExportInput& in);

// Records are exported in file order, and a journal checks balances in date order: the
// record at index k can carry its balance assertion only when no earlier record is dated
// after it and no later one before it. Unset entries have their balance as a comment instead.
std::vector<bool> assertableBalances(const ExportInput& in);

// The first record (from 1) whose stored balance breaks the running-balance rule, or 0.
int firstBrokenBalance(const ExportInput& in);

// Four-digit year of the file's two-digit year.
int fullYear(int dataYear, const std::optional<int>& century);

// The category code of a payee: its text up to and including the first "-" ("" if none).
std::string categoryCodeOf(const std::string& payee);

void writeJournal(std::ostream& out, const ExportInput& in, const ExportOptions& opt);
void writeCsv(std::ostream& out, const ExportInput& in, const ExportOptions& opt);

// Reads a category list file (lines of 36 characters, CR LF) into the main lines of `cat`.
bool loadCategoryLinesForExport(const std::string& path, CategoryTable& cat);

}  // namespace kobr
