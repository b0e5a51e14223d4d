#pragma once
// Bringing statements into a data file: which lines are new, which the file already holds,
// the records they become, and the one whole-file write that adds them.
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "datafile/ledger.h"
#include "dosio/dos.h"
#include "export/export.h"
#include "import/knownids.h"
#include "import/rules.h"
#include "import/statement.h"
#include "import/statementfile.h"

namespace kobr::import {

// What a statement line becomes.
enum class Outcome {
  Added,        // appended as a new transaction
  Duplicate,    // the file holds it already
  KnownId,      // its FITID was imported before and that transaction is still in the file
  Difference,   // a check the file holds under the same number with another amount: not added
  OutsideYear,  // dated in another year than the file's
};

struct PlanItem {
  size_t statement = 0;  // index into the statements
  const StatementLine* line = nullptr;
  Outcome outcome = Outcome::Added;
  int matched = 0;           // Duplicate, KnownId, Difference: the transaction (0: one added before in this run)
  int trc = 0;               // Added: its transaction number
  bool idWasGone = false;    // Added: its FITID was imported before, but that transaction is no longer in the file
  double fileAmount = 0;     // Difference: the amount the file has for the check
  TransactionRecord record;  // Added: what is appended (its balance is the ledger's to give)
};

struct Counts {
  int added = 0, duplicates = 0, differences = 0, outside = 0, unparsed = 0;
};

struct ImportPlan {
  std::vector<PlanItem> items;           // in statement order
  std::vector<TransactionRecord> added;  // in the order they are appended, balances not yet given
  std::vector<Counts> perStatement;
  std::vector<KnownId> ids;  // FILE.IMP after the import: every id whose transaction is in the file
};

// "-1234.56": a sum of money in cents as the listings show it.
std::string money(int64_t cents);
// "1/5/26": a statement line's day as the listings show it.
std::string shownDate(const StatementLine& s);

// Decides every line of every statement against the transactions of the open file `in`, in
// its own order, whose year is `year` (four digits):
// - lines dated in another year are counted and left out;
// - a line whose FITID `claims` gives a transaction still in the file (or one seen earlier in
//   the run) was imported before;
// - a debit with a check number is the file's check of that number, at any date: with the
//   same amount a duplicate, with another one a difference that is listed and not added;
// - any other line is a duplicate of a transaction with the same amount and side, dates at
//   most three days apart, the same check number where both have one; a line with an FITID
//   only of a transaction that has no FITID of its own (typed in the register, or from a QIF
//   or CSV statement): two lines with different FITIDs are two transactions;
// - each transaction is matched once a statement; lines added by an earlier statement of the
//   run count as transactions of the file;
// - the rest are appended in date order (a stable sort), a debit without a check number
//   taking the nearest earlier check number + 1 (1 when there is none), the payee the rules'
//   category code followed by the statement's payee, cut to 28 characters, and the reconciled
//   mark when asked for; Ledger::append gives them their running balances.
ImportPlan planImport(const Ledger& in, int year, const std::vector<NamedStatement>& statements, const IdClaims& claims,
                      bool reconciled);

// The files a command of the statements works on, as its options name them.
struct StatementFiles {
  std::string dataFile;
  std::vector<std::string> statements;
  std::optional<Format> format;  // guessed from each file's content when unset
  std::string rulesFile;         // "" : none
  std::string account;           // "" : none named
  std::optional<int> century;
  std::function<void(Dos&)> prepare;  // test seam: sees the file layer before it is used
};

struct ImportRequest : StatementFiles {
  bool dryRun = false;
  bool reconciled = false;
};

// The options the commands of the statements share, at argv[i]: --format, --rules, --account
// and --century, each "--name VALUE" or "--name=VALUE". Returns false when argv[i] is none
// of them; true when it is one, taken into `files` (i moved onto a value that followed), or
// with `why` set to the usage error when its value will not do.
bool statementOption(int argc, const char* const* argv, int& i, StatementFiles& files, std::string& why);

// What the import and the reconcile start from: the statements read and narrowed to the one
// account, and the data file open for records (so locked against the program and every other
// writer until this is gone), checked, with the ids of its FILE.IMP.
struct StatementRun {
  std::vector<NamedStatement> statements;
  std::string fileName;  // "26CHECK.DAT", as given
  std::string base;      // "26CHECK"
  std::unique_ptr<Drives> drives;
  std::unique_ptr<Dos> dos;
  std::unique_ptr<Ledger> ledger;
  std::string idName;  // "C:26CHECK.IMP"
  std::string idText;  // its text, "" when there is none
  IdClaims claims;
  int year = 0;  // four digits
};

// Reads the rules, the statements and the data file for `command` (the messages' prefix).
// Returns 0 when all is ready, else the exit status (1 refused, 2 a usage error) with the
// reason written to `err`; nothing is written to any file.
int openStatementRun(const std::string& command, const StatementFiles& files, StatementRun& run, std::ostream& err);

// The whole command: reads, decides, prints the listing and the table to `out`, writes the
// file (all or nothing) and FILE.IMP. Messages for refusals go to `err`. Returns the exit
// status: 0 done (or nothing to do), 1 refused, 2 a usage error.
int runImport(const ImportRequest& req, std::ostream& out, std::ostream& err);

}  // namespace kobr::import
