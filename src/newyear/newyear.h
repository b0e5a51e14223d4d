#pragma once
// Next year's data file made from this year's: the bank balance as its opening entry and the
// transactions the bank has not yet shown carried over, the old file left as it is.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "datafile/ledger.h"
#include "dosio/dos.h"

namespace kobr::newyear {

// The payee of the new file's opening entry: its text, blank-padded, and the reconciled mark
// in the last place, since the bank has shown that balance.
std::string openingPayee();

// The name of next year's file: the two year digits a data-file base name begins with, raised
// by one ("26CHECK" "27CHECK", "99HOME" "00HOME"); nullopt when its first two characters are
// not both digits.
std::optional<std::string> nextYearName(const std::string& base);

struct Carried {
  int oldTrc = 0;  // its number in the old file
  int newTrc = 0;  // and in the new one
};

struct NewYearPlan {
  std::vector<TransactionRecord> records;  // the new file: the opening entry, then those carried
  std::vector<Carried> carried;            // in the new file's order
};

// The new file of `old`: the opening entry of its bank balance (or, balanceOnly, its YOUR
// BALANCE) in whole cents, then, unless balanceOnly, every transaction not reconciled as it
// stands but dated 1/1, in the old file's date order (ties in file order), each with the
// running balance from the one before.
NewYearPlan planNewYear(const Ledger& old, bool balanceOnly);

struct NewYearRequest {
  std::string dataFile;  // this year's FILE.DAT
  std::string newName;   // a base name, ".DAT" allowed; "" : nextYearName of the old one
  bool dryRun = false;
  bool balanceOnly = false;
  std::optional<int> century;
  // Test seam: sees the file layer before the command uses it (a fault hook).
  std::function<void(Dos&)> prepare;
};

// The whole command: checks, plans, writes the new file (once, never over another file), and
// prints the listing to `out`; refusals go to `err`. Returns the exit status: 0 done, 1
// refused (nothing written).
int runNewYear(const NewYearRequest& req, std::ostream& out, std::ostream& err);

}  // namespace kobr::newyear
