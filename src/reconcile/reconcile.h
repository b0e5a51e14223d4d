#pragma once
// The month's chore with the bank: the transactions a statement shows marked reconciled, the
// ones it does not show listed, and the statement's balance set against BANK BALANCE.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "import/importer.h"

namespace kobr::reconcile {

// What became of a statement line.
enum class LineResult {
  Marked,        // a transaction of the file, marked reconciled now
  MarkedBefore,  // a transaction of the file that was reconciled already
  NotInFile,     // no transaction of the file is it: kobr-import would add it
  Difference,    // a check the file holds under its number with another amount: not marked
  OutsideYear,   // dated in another year than the file's
};

struct LineOutcome {
  const import::PlanItem* item = nullptr;
  LineResult result = LineResult::NotInFile;
  int trc = 0;  // Marked, MarkedBefore, Difference: the transaction of the file
};

// Where the statement ends in the file's year, and the balance it ends on.
struct EndOfStatement {
  int through = 0;                      // month * 100 + day; 0: the statement ends before the year
  std::string throughFrom;              // "--through", "DTEND of jan.ofx", "the last line of may.csv"
  std::optional<int64_t> balanceCents;  // the ending balance, when one is known
  std::string balanceFrom;              // "--balance", "LEDGERBAL of 1/31/26 in jan.ofx"
};

// The statements' end: `through` (--through) or each statement's DTEND, else its last line
// dated in the file's year or after it, the latest of them (one after the year ends at 1231);
// the balance `balance` (--balance), else the OFX ledger balance of the statements' account
// with the latest day (the last such statement on a tie).
EndOfStatement statementEnd(const std::vector<import::NamedStatement>& statements, int year,
                            const std::optional<int>& through, const std::optional<int64_t>& balance);

struct ReconcilePlan {
  std::vector<LineOutcome> lines;  // in statement order
  std::vector<int> marking;        // the transactions to mark, ascending, each once
  std::vector<int> outstanding;    // unreconciled after the marks, dated up to the end, not on the statement
  double bankBalance = 0;          // BANK BALANCE once the marks are set
};

// Decides every statement line by the import's matching against `in` (the file, date order),
// and what the marks then leave outstanding up to `through` (month * 100 + day).
ReconcilePlan planReconcile(const Ledger& in, const import::ImportPlan& matched, int through);

struct ReconcileRequest {
  import::StatementFiles files;
  bool dryRun = false;
  std::optional<int64_t> balanceCents;  // --balance
  std::optional<int> through;           // --through, month * 100 + day
};

// The whole command: reads, matches, marks (all or nothing, through the rewrite and the
// lock the import uses), and prints the listing to `out`; refusals to `err`. Returns the exit
// status: 0 reconciled or no ending balance known, 4 a difference remains (the marks are
// written all the same), 1 refused (nothing written), 2 a usage error.
int runReconcile(const ReconcileRequest& req, std::ostream& out, std::ostream& err);

}  // namespace kobr::reconcile
