#pragma once
#include <cstdint>
#include <string>

#include "search/search.h"

namespace kobr {

struct Machine;

// The screen and printer column headers of a listing (80 and 79 characters).
extern const char* const kScreenColumnHeader;
extern const char* const kPrinterColumnHeader;

// Where a listing goes, as its question offers it: (S)creen only, (P)rint too, Print
// (C)ontinuous (printed without stopping at MORE?).
enum class OutputMode { ScreenOnly, PrintToo, PrintContinuous };
// The upper-cased key answering the question: P and C print, any other key is the screen only.
constexpr OutputMode outputModeOfKey(uint8_t key) {
  if (key == 'P') return OutputMode::PrintToo;
  if (key == 'C') return OutputMode::PrintContinuous;
  return OutputMode::ScreenOnly;
}

// State of one listing; the searches set it up and read it back.
struct ListingState {
  int listKind = 0;  // 0 plain range, 1 category/payee, 2 date, 3 date range
  int listFrom = 0, listTo = 0;
  int listIndex = 0;  // transaction being listed
  OutputMode outputMode = OutputMode::ScreenOnly;
  int screenLines = 0;     // shown since the last MORE?
  int printLines = 0;      // printed since the last printer heading
  double searchTotal = 0;  // amounts listed by a category/payee search
  bool foundAny = false;
  std::string moreAnswer;
};

// One listing line, the same on the screen and on the printer: number at column 1, date at
// 8, check number at 17 (or "DEPOSIT" at 18), "$" and amount at 28, payee at 41, "$" and
// balance at 70. A value too wide for its place pushes the rest right instead of being cut.
std::string listingLineText(const Ledger& ledger, int i);

// The listing engine: the output question, the headers, one bar per transaction, paging on
// the screen (MORE? every 11) and on the printer (a new page every 30).
class Listing {
 public:
  Listing(Machine& m, const Ledger& ledger, bool colorDisplay, ListingState& st)
      : m_(m), ledger_(ledger), colorDisplay_(colorDisplay), st_(st) {}

  // Kind 0: transactions from .. to (a start of 0 or 1 begins with the opening entry).
  void listRange(int from, int to);
  // Kinds 1-3: the set-up and the first match (st.listIndex), then every later match.
  void startListing();
  void listOneLine();
  // After a search: ends a print job that is still open.
  void finishSearch();

 private:
  bool printing() const { return st_.outputMode != OutputMode::ScreenOnly; }
  void setUp();
  void oneLine();
  void cutShort();
  void endPlainList();
  void printItem(int location, const std::string& bytes);
  void endPrintJob();

  Machine& m_;
  const Ledger& ledger_;
  bool colorDisplay_;
  ListingState& st_;
  bool jobOpen_ = false;
};

}  // namespace kobr
