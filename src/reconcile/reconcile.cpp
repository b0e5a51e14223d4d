/*
 * Matches bank statements against the open ledger, marks the transactions they show as reconciled
 * and prints what remains different. Control runs through runReconcile: it opens the run, lets the
 * importer match the lines, asks statementEnd for the closing day and balance, and hands both
 * results to planReconcile, which changes nothing in the ledger. Only then are the marks written,
 * and the listing is printed last from the plan. Days are compared as month * 100 + day within the
 * file's year and money as whole cents, so both comparisons are exact.
 */
#include "reconcile/reconcile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>

#include "core/strings.h"
#include "import/charset.h"

namespace kobr::reconcile {

using import::money;
using import::NamedStatement;
using import::Outcome;
using import::StatementDate;
using import::StatementLine;

namespace {

// A day as month * 100 + day within the file's year: 1231 for one after the year, 0 for one
// before it.
int dayInYear(int fullYear, int month, int day, int year) {
  // Days within the year run from 101 to 1231, so the two clamped values still sort correctly
  // against them. For a 2026 file, 3/15/2026 gives 315, 1/2/2027 gives 1231 and 12/30/2025 gives
  // 0.
  if (fullYear > year) return 1231;
  if (fullYear < year) return 0;
  return month * 100 + day;
}

int dayInYear(const StatementLine& s, int year) {
  // A two-digit year is of the file's century: the file's year says which.
  const int full = s.twoDigitYear ? year / 100 * 100 + s.year : s.year;
  // For a 2026 file a two-digit 25 becomes 2000 + 25 = 2025, which is before the year and so gives
  // 0.
  return dayInYear(full, s.month, s.day, year);
}

std::string shownDay(int date, int year) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%d/%d/%02d", date / 100, date % 100, year % 100);
  return buf;
}

std::string shownDay(const StatementDate& d) { return shownDay(d.month * 100 + d.day, d.year); }

// The ends a statement gives of the account its lines are of: an OFX file of several
// accounts was narrowed to one, and a statement of that account without lines still counts.
std::vector<import::StatementEnd> endsOfItsAccount(const NamedStatement& st) {
  // Filtering by id happens only when exactly one account is listed. With none listed, the ends
  // are kept only if they all name the same account.
  const auto& accounts = st.statement.accounts;
  std::vector<import::StatementEnd> ends;
  for (const import::StatementEnd& e : st.statement.ends)
    if (accounts.size() != 1 || e.account == accounts[0].id) ends.push_back(e);
  if (accounts.empty() && !ends.empty() &&
      std::any_of(ends.begin(), ends.end(), [&](const auto& e) { return e.account != ends[0].account; }))
    ends.clear();  // several accounts and none chosen: no balance is this account's
  return ends;
}

std::string checkText(int32_t checkNo) { return isDeposit(checkNo) ? "DEPOSIT" : std::to_string(checkNo); }

// The sign comes from the check number, not from the stored amount: a deposit counts as positive,
// anything else is negated.
int64_t signedCents(const Transactions& t, int i) {
  const int64_t c = import::centsOf(t.trcAmount[i]);
  return isDeposit(t.trcCheckNo[i]) ? c : -c;
}

// Padding comes before conversion because the PC text has one byte per character. In UTF-8 a
// character such as "é" takes two bytes, and padding by bytes afterwards would leave the RESULT
// column out of line.
std::string payeeShown(const std::string& pcText) { return import::pcTextForTerminal(padRight(pcText, 29)); }

}  // namespace

EndOfStatement statementEnd(const std::vector<NamedStatement>& statements, int year, const std::optional<int>& through,
                            const std::optional<int64_t>& balance) {
  EndOfStatement end;
  if (through) {
    end.through = *through;
    end.throughFrom = "--through";
  } else {
    // -1 means that no day was found yet, which differs from 0, a day before the year. A statement
    // that ends before the year can therefore still supply throughFrom.
    int latest = -1;
    for (const NamedStatement& st : statements) {
      int day = -1;
      std::string from;
      for (const import::StatementEnd& e : endsOfItsAccount(st))
        if (e.periodEnd && dayInYear(e.periodEnd->year, e.periodEnd->month, e.periodEnd->day, year) > day) {
          day = dayInYear(e.periodEnd->year, e.periodEnd->month, e.periodEnd->day, year);
          from = "DTEND of " + st.name;
        }
      // The lines are consulted only when no period end was given. A DTEND before the year yields
      // 0, not -1, and so still takes precedence over the lines.
      if (day < 0)
        for (const StatementLine& s : st.statement.lines)
          if (dayInYear(s, year) > day) {
            day = dayInYear(s, year);
            from = "the last line of " + st.name;
          }
      // The strict comparison keeps the first statement named when several end on the same day.
      if (day > latest) {
        latest = day;
        end.throughFrom = from;
      }
    }
    end.through = std::max(latest, 0);
  }
  if (balance) {
    end.balanceCents = balance;
    end.balanceFrom = "--balance";
    return end;
  }
  // The date becomes one sortable number, 1/31/2026 giving 20260131. A balance without a date
  // counts as 0, so it is taken only while no dated one has been seen.
  long long latest = -1;
  for (const NamedStatement& st : statements)
    for (const import::StatementEnd& e : endsOfItsAccount(st)) {
      if (!e.balanceCents) continue;
      const long long day =
          e.balanceDate ? e.balanceDate->year * 10000LL + e.balanceDate->month * 100 + e.balanceDate->day : 0;
      // Only an earlier day is skipped: on equal days the later entry replaces the one held.
      if (day < latest) continue;
      latest = day;
      end.balanceCents = e.balanceCents;
      end.balanceFrom = "LEDGERBAL" + (e.balanceDate ? " of " + shownDay(*e.balanceDate) : std::string()) + " in " + st.name;
    }
  return end;
}

ReconcilePlan planReconcile(const Ledger& in, const import::ImportPlan& matched, int through) {
  // The plan's lines point into matched.items, so the import plan must outlive the returned plan
  // and its items must not move.
  ReconcilePlan plan;
  const Transactions& t = in.trc();
  const int n = in.trcCount();
  // Sets give ascending order and drop repeats: two lines matched to transaction 12 both report
  // it, but it is marked and counted once.
  std::set<int> marking, shown;
  for (const import::PlanItem& item : matched.items) {
    LineOutcome o;
    o.item = &item;
    // Transactions are numbered from 1 to n. A match outside that range leaves the line at its
    // default result, NotInFile, with trc 0.
    const bool inFile = item.matched >= 1 && item.matched <= n;
    switch (item.outcome) {
      case Outcome::Duplicate:
      case Outcome::KnownId:
        // A line matched to one added earlier in the run is of no transaction of the file.
        if (!inFile) break;
        o.trc = item.matched;
        // A transaction that already bears the mark stays out of the marking set, so running the
        // same statement again does not count it as newly marked. It still enters the shown set.
        o.result = isReconciled(t.trcPayee[o.trc]) ? LineResult::MarkedBefore : LineResult::Marked;
        if (o.result == LineResult::Marked) marking.insert(o.trc);
        shown.insert(o.trc);
        break;
      case Outcome::Difference:
        if (!inFile) break;
        o.trc = item.matched;
        o.result = LineResult::Difference;
        shown.insert(o.trc);  // the statement shows the check, if with another amount
        break;
      case Outcome::OutsideYear: o.result = LineResult::OutsideYear; break;
      case Outcome::Added: break;
    }
    plan.lines.push_back(o);
  }
  plan.marking.assign(marking.begin(), marking.end());
  // The balance as the register sums it, over the arrays as the marks leave them.
  Transactions after = t;
  // The mark must sit in the last of the kPayeeSize places, so the text is first padded or cut to
  // one less. This works on a copy, which lets a dry run show the same balance as a real one.
  for (int i : plan.marking) {
    std::string& p = after.trcPayee[i];
    p.resize(static_cast<size_t>(kPayeeSize) - 1, ' ');
    p.push_back(kReconciledMark);
  }
  plan.bankBalance = bankBalanceOf(after, n);
  // An unmarked transaction dated after the statement's end is left out, since the bank could not
  // have shown it yet. With an end of 1/31 (131), one dated 2/1 (201) is not listed.
  for (int i = 1; i <= n; ++i)
    if (!isReconciled(after.trcPayee[i]) && !shown.count(i) && t.trcDate[i] <= through) plan.outstanding.push_back(i);
  return plan;
}

int runReconcile(const ReconcileRequest& req, std::ostream& out, std::ostream& err) {
  import::StatementRun run;
  if (const int status = import::openStatementRun("kobr-reconcile", req.files, run, err)) return status;
  Ledger& ledger = *run.ledger;
  const int year = run.year;
  const import::ImportPlan matched = import::planImport(ledger, year, run.statements, run.claims, false);
  const EndOfStatement end = statementEnd(run.statements, year, req.through, req.balanceCents);
  const ReconcilePlan plan = planReconcile(ledger, matched, end.through);
  const int count = ledger.trcCount();
  // The marks change no date, number, amount or payee text the listing shows.
  const Transactions& before = ledger.trc();

  // Written before the listing, so that the listing says what was done.
  std::string refusal;
  // Success is judged by whether the file was replaced, not by the code alone. A refusal does not
  // stop the listing: it is still printed, with "would mark" in place of "marked".
  if (!req.dryRun && !plan.marking.empty()) {
    const Ledger::Rewrite w = ledger.markReconciled(plan.marking);
    if (!w.replaced)
      refusal =
          req.files.dataFile + ": " + (w.code != 0 ? dosErrorText(w.code) : std::string("not marked")) + ": nothing written";
  }
  const bool writes = !req.dryRun && refusal.empty();

  out << run.fileName << ": " << count << " transaction" << (count == 1 ? "" : "s") << ", year " << year << "\n";
  out << padRight("STATEMENT LINE", 20) << padRight("DATE", 10) << padLeft("CHECK#", 9) << padLeft("AMOUNT", 12) << "  "
      << padRight("ISSUED TO", 29) << "RESULT\n";
  int notInFile = 0, differences = 0;
  for (const LineOutcome& o : plan.lines) {
    const StatementLine& s = *o.item->line;
    const std::string where = run.statements[o.item->statement].name + ":" + std::to_string(s.sourceLine);
    // An amount of zero or more is shown as a deposit. A withdrawal without a check number leaves
    // the column blank.
    const std::string check = s.cents >= 0 ? "DEPOSIT" : s.checkNo > 0 ? std::to_string(s.checkNo) : "";
    std::string payee = s.code + import::payeeText(s.payee);
    if (payee.size() > static_cast<size_t>(kPayeeSize)) payee.resize(static_cast<size_t>(kPayeeSize));
    const int64_t bank = s.cents < 0 ? -s.cents : s.cents;
    std::string result;
    switch (o.result) {
      case LineResult::Marked:
        result = std::string(writes ? "marked" : "would mark") + " (transaction " + std::to_string(o.trc) + ")";
        break;
      case LineResult::MarkedBefore: result = "reconciled before (transaction " + std::to_string(o.trc) + ")"; break;
      case LineResult::NotInFile:
        result = "not in the file";
        ++notInFile;
        break;
      case LineResult::Difference: {
        const int64_t file = import::centsOf(before.trcAmount[o.trc]);
        // Equal amounts can still be a Difference: the check then stands in the file under another
        // bank id, and the text says so instead of showing two identical sums.
        result = "check " + std::to_string(s.checkNo) + ": " +
                 (file == bank ? "transaction " + std::to_string(o.trc) + " has it under another bank id, not marked"
                               : "the file has " + money(file) + ", the bank " + money(bank) + " (transaction " +
                                     std::to_string(o.trc) + "), not marked");
        ++differences;
        break;
      }
      case LineResult::OutsideYear: result = "outside the year"; break;
    }
    out << padRight(where, 19) << " " << padRight(import::shownDate(s), 10) << padLeft(check, 9) << padLeft(money(bank), 12)
        << "  " << payeeShown(payee) << result << "\n";
  }
  if (notInFile > 0)
    out << notInFile << (notInFile == 1 ? " statement line is" : " statement lines are") << " not in the file: kobr-import "
        << run.fileName << " STATEMENT adds " << (notInFile == 1 ? "it" : "them") << "\n";
  if (differences > 0)
    out << differences << (differences == 1 ? " check differs" : " checks differ")
        << " from the bank's: correct the file in kobr (or the bank), then reconcile again\n";

  out << "\nOUTSTANDING: in the file ";
  if (end.through > 0) out << "up to " << shownDay(end.through, year) << " (" << end.throughFrom << ")";
  else out << "before the statement's year";
  out << ", not on the statement\n";
  int64_t checks = 0, deposits = 0;
  int nChecks = 0, nDeposits = 0;
  if (!plan.outstanding.empty())
    out << padLeft("TRC#", 5) << "  " << padRight("DATE", 10) << padLeft("CHECK#", 9) << padLeft("AMOUNT", 12) << "  "
        << "ISSUED TO\n";
  for (int i : plan.outstanding) {
    // Checks add up as negative cents and deposits as positive ones, which is why the total of the
    // checks is negated when it is printed below.
    const int64_t c = signedCents(before, i);
    (c >= 0 ? deposits : checks) += c;
    ++(c >= 0 ? nDeposits : nChecks);
    out << padLeft(std::to_string(i), 5) << "  " << padRight(shownDay(before.trcDate[i], year), 10)
        << padLeft(checkText(before.trcCheckNo[i]), 9) << padLeft(money(c < 0 ? -c : c), 12) << "  "
        << import::pcTextForTerminal(import::barePayee(before.trcPayee[i])) << "\n";
  }
  auto many = [](int k, const char* one, const char* several) {
    return (k == 0 ? std::string("no") : std::to_string(k)) + " " + (k == 1 ? one : several);
  };
  out << many(nChecks, "check", "checks") << " outstanding" << (nChecks > 0 ? ": " + money(-checks) : std::string()) << "; "
      << many(nDeposits, "deposit", "deposits") << " outstanding" << (nDeposits > 0 ? ": " + money(deposits) : std::string())
      << "\n\n";

  // The balance is a double, and a product such as 1234.56 * 100 may land just beside the whole
  // number. Rounding to cents lets the difference below be tested against exactly zero.
  const int64_t bankCents = std::llround(plan.bankBalance * 100.0);
  int status = 0;
  if (end.balanceCents)
    out << padRight("STATEMENT BALANCE:", 20) << padLeft(money(*end.balanceCents), 12) << "  (" << end.balanceFrom << ")\n";
  else out << padRight("STATEMENT BALANCE:", 20) << padLeft("none", 12) << "  (--balance AMOUNT gives it)\n";
  out << padRight("BANK BALANCE:", 20) << padLeft(money(bankCents), 12)
      << "  (the opening amount and the reconciled transactions)\n";
  if (end.balanceCents) {
    // A statement balance of 1500.00 against a bank balance of 1480.00 leaves 20.00 and status 4.
    // Without a known statement balance the status stays 0.
    const int64_t difference = *end.balanceCents - bankCents;
    out << padRight("DIFFERENCE:", 20) << padLeft(money(difference), 12)
        << (difference == 0 ? "  reconciled" : "  the statement's balance less BANK BALANCE") << "\n";
    if (difference != 0) status = 4;
  }

  // A refusal returns 1 even when a difference was found. The listing is flushed first so that it
  // precedes the error message when both streams go to the same terminal.
  if (!refusal.empty()) {
    out << "refused: " << refusal << "\n";
    out.flush();
    err << "kobr-reconcile: " << refusal << "\n";
    return 1;
  }
  const size_t marks = plan.marking.size();
  if (req.dryRun)
    out << "dry run: nothing written (" << marks << (marks == 1 ? " transaction" : " transactions")
        << " would be marked reconciled)\n";
  else out << run.fileName << ": " << marks << (marks == 1 ? " transaction" : " transactions") << " marked reconciled\n";
  if (status == 4)
    err << "kobr-reconcile: a difference of " << money(*end.balanceCents - bankCents)
        << " remains between the statement and BANK BALANCE\n";
  return status;
}

}  // namespace kobr::reconcile
