#pragma once
// Bringing statements into a data file: which lines are new, which the file already holds,
// the records they become, and the one whole-file write that adds them.
#include <functional>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "datafile/ledger.h"
#include "export/export.h"
#include "dosio/dos.h"
#include "import/rules.h"
#include "import/statement.h"

namespace kobr::import {

struct NamedStatement {
  std::string name;  // as shown in the listing
  Format format = Format::Csv;
  Statement statement;
};

enum class Outcome { Added, Duplicate, KnownId, OutsideYear };

struct PlanItem {
  size_t statement = 0;        // index into the statements
  const StatementLine* line = nullptr;
  Outcome outcome = Outcome::Added;
  int matched = 0;             // Duplicate: the transaction it matches (0: one added before in this run)
  int trc = 0;                 // Added: its transaction number
  TransactionRecord record;    // Added: what is appended (its balance is the ledger's to give)
};

struct Counts {
  int added = 0, duplicates = 0, outside = 0, unparsed = 0;
};

struct ImportPlan {
  std::vector<PlanItem> items;          // in statement order
  std::vector<TransactionRecord> added; // in the order they are appended, balances not yet given
  std::vector<Counts> perStatement;
  std::set<std::string> newIds;         // account and FITID keys to remember
};

// The FITID keys of a statement line ("" when it has no FITID).
std::string idKey(const StatementLine& s);

// Decides every line of every statement against the transactions of the open file `in`, in
// its own order, whose year is `year` (four digits):
// - lines dated in another year are counted and left out;
// - a line whose FITID is in `knownIds` (or earlier in the run) was imported before;
// - a line that matches a transaction of the file, or one added by an earlier statement of
//   this run, is a duplicate: same amount and side, same check number where both have one,
//   dates at most three days apart, each transaction matched at most once;
// - the rest are appended in date order (a stable sort), a debit without a check number
//   taking the nearest earlier check number + 1 (1 when there is none), the payee the rules'
//   category code followed by the statement's payee, cut to 28 characters, and the reconciled
//   mark when asked for; Ledger::append gives them their running balances.
ImportPlan planImport(const Ledger& in, int year, const std::vector<NamedStatement>& statements,
                      const std::set<std::string>& knownIds, bool reconciled);

struct ImportRequest {
  std::string dataFile;
  std::vector<std::string> statements;
  std::optional<Format> format;   // guessed from each file's content when unset
  std::string rulesFile;          // "" : none
  bool dryRun = false;
  bool reconciled = false;
  std::optional<int> century;
  // Test seam: sees the file layer before the import uses it (a fault hook).
  std::function<void(Dos&)> prepare;
};

// The whole command: reads, decides, prints the listing and the table to `out`, writes the
// file (all or nothing) and FILE.IMP. Messages for refusals go to `err`. Returns the exit
// status: 0 done (or nothing to do), 1 refused, 2 a usage error.
int runImport(const ImportRequest& req, std::ostream& out, std::ostream& err);

// Reads a statement file into lines, the format guessed from its content when not given.
// Returns "" or "FILE:LINE: reason".
std::string readStatement(const std::string& path, const std::optional<Format>& format, const Rules* rules,
                          NamedStatement& into);

}  // namespace kobr::import
