#include "import/importer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "categories/catfiles.h"
#include "core/strings.h"
#include "datafile/named_file.h"
#include "import/charset.h"
#include "platform/drives.h"
#include "platform/options.h"

namespace kobr::import {

namespace {

constexpr size_t npos = static_cast<size_t>(-1);

struct Candidate {
  int day = 0;        // days since 1970
  int64_t cents = 0;  // positive
  bool deposit = false;
  int32_t checkNo = 0;
  bool hasOwnId = false;  // an FITID is this transaction's: a line of another FITID is never it
  int trc = 0;            // a transaction of the file, or 0
  size_t item = npos;     // or a line added earlier in this run
  bool used = false;
};

bool inYear(const StatementLine& s, int year) { return s.twoDigitYear ? s.year == year % 100 : s.year == year; }

TransactionRecord recordOf(const Ledger& in, int i) {
  const Transactions& t = in.trc();
  return {t.trcDate[i], t.trcCheckNo[i], t.trcAmount[i], t.trcPayee[i], t.trcBalance[i]};
}

}  // namespace

std::string money(int64_t cents) {
  char buf[40];
  const int64_t a = cents < 0 ? -cents : cents;
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>(a / 100),
                static_cast<long long>(a % 100));
  return buf;
}

std::string shownDate(const StatementLine& s) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%d/%d/%02d", s.month, s.day, s.year % 100);
  return buf;
}

ImportPlan planImport(const Ledger& in, int year, const std::vector<NamedStatement>& statements, const IdClaims& claims,
                      bool reconciled) {
  ImportPlan plan;
  std::vector<Candidate> pool;
  const auto& t = in.trc();
  const int records = in.trcCount() + 1;
  std::map<int, std::string> idOfTrc;  // the FITID each claimed transaction is
  for (const auto& [key, trc] : claims.trcOf)
    if (trc > 0) idOfTrc[trc] = key;
  for (int i = 1; i < records; ++i) {
    const int date = t.trcDate[i];
    Candidate c;
    // A date the register let through matches by its check number only.
    c.day = validDate(year, false, date / 100, date % 100) ? daysFromCivil(year, date / 100, date % 100) : INT32_MIN / 2;
    c.cents = centsOf(t.trcAmount[i]);
    c.deposit = isDeposit(t.trcCheckNo[i]);
    c.checkNo = t.trcCheckNo[i];
    c.hasOwnId = idOfTrc.count(i) > 0;
    c.trc = i;
    pool.push_back(c);
  }
  std::map<std::string, int> seen;  // FITID key -> transaction (file) or -(item + 1) (this run)
  for (const auto& [key, trc] : claims.trcOf)
    if (trc > 0) seen[key] = trc;
  // FILE.IMP after the import: what each id is, keyed to be filled in once numbers are known.
  std::map<std::string, std::pair<int, size_t>> idTarget;  // key -> (trc of the file, or item)
  for (const auto& [key, trc] : claims.trcOf)
    if (trc > 0) idTarget[key] = {trc, npos};

  for (size_t si = 0; si < statements.size(); ++si) {
    Counts counts;
    counts.unparsed = statements[si].statement.unparsed;
    std::vector<Candidate> fresh;
    // Each statement is a view of the account of its own: it may match every transaction
    // once, also those an earlier statement of the run matched.
    for (Candidate& c : pool) c.used = false;
    for (const StatementLine& s : statements[si].statement.lines) {
      PlanItem item;
      item.statement = si;
      item.line = &s;
      const std::string key = idKey(s);
      if (!inYear(s, year)) {
        item.outcome = Outcome::OutsideYear;
        ++counts.outside;
        plan.items.push_back(item);
        continue;
      }
      const int day = daysFromCivil(year, s.month, s.day);
      const bool deposit = s.cents >= 0;
      const int64_t cents = s.cents < 0 ? -s.cents : s.cents;
      if (!key.empty() && seen.count(key)) {
        item.outcome = Outcome::KnownId;
        item.matched = seen[key];
        for (Candidate& c : pool)
          if ((item.matched > 0 && c.trc == item.matched) ||
              (item.matched < 0 && c.item == static_cast<size_t>(-item.matched - 1)))
            c.used = true;
        ++counts.duplicates;
        plan.items.push_back(item);
        continue;
      }
      Candidate* best = nullptr;
      if (!deposit && s.checkNo > 0) {
        // A check is known by its number: it clears days or weeks after it was written.
        for (Candidate& c : pool) {
          if (c.used || c.deposit || c.checkNo != s.checkNo) continue;
          if (!best || (c.cents == cents) > (best->cents == cents) ||
              ((c.cents == cents) == (best->cents == cents) && std::abs(c.day - day) < std::abs(best->day - day)))
            best = &c;
        }
        if (best && (best->cents != cents || (best->hasOwnId && !key.empty()))) {
          // Not added (that would be the check twice), but shown: the user decides which is right.
          best->used = true;
          item.outcome = Outcome::Difference;
          item.matched = best->trc;
          if (best->item != npos) item.matched = -static_cast<int>(best->item) - 1;
          item.fileAmount = static_cast<double>(best->cents) / 100.0;
          ++counts.differences;
          plan.items.push_back(item);
          continue;
        }
      } else {
        for (Candidate& c : pool) {
          if (c.used || c.cents != cents || c.deposit != deposit || std::abs(c.day - day) > 3) continue;
          if (!key.empty() && c.hasOwnId) continue;  // another FITID: another transaction
          if (!best || std::abs(c.day - day) < std::abs(best->day - day)) best = &c;
        }
      }
      if (best) {
        best->used = true;
        item.outcome = Outcome::Duplicate;
        item.matched = best->trc;
        if (best->item != npos) item.matched = -static_cast<int>(best->item) - 1;
        if (!key.empty()) {
          // The transaction is this FITID's from now on.
          best->hasOwnId = true;
          seen[key] = item.matched;
          idTarget[key] =
              best->item != npos ? std::pair<int, size_t>{0, best->item} : std::pair<int, size_t>{best->trc, npos};
        }
        ++counts.duplicates;
        plan.items.push_back(item);
        continue;
      }
      item.outcome = Outcome::Added;
      item.idWasGone = !key.empty() && claims.trcOf.count(key) > 0;
      ++counts.added;
      Candidate c;
      c.day = day;
      c.cents = cents;
      c.deposit = deposit;
      c.checkNo = deposit ? 0 : s.checkNo;
      c.hasOwnId = !key.empty();
      c.item = plan.items.size();
      if (!key.empty()) {
        seen[key] = -static_cast<int>(c.item) - 1;
        idTarget[key] = {0, c.item};
      }
      fresh.push_back(c);
      plan.items.push_back(item);
    }
    pool.insert(pool.end(), fresh.begin(), fresh.end());
    plan.perStatement.push_back(counts);
  }

  // Appended in date order; lines of one date keep their statement order.
  std::vector<size_t> order;
  for (size_t i = 0; i < plan.items.size(); ++i)
    if (plan.items[i].outcome == Outcome::Added) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const StatementLine& x = *plan.items[a].line;
    const StatementLine& y = *plan.items[b].line;
    return x.month * 100 + x.day < y.month * 100 + y.day;
  });
  int32_t lastCheck = 0;  // the nearest earlier check number, as the register proposes it
  for (int i = records - 1; i >= 1 && lastCheck == 0; --i)
    if (t.trcCheckNo[i] > 0) lastCheck = t.trcCheckNo[i];
  int next = records - 1;
  for (size_t idx : order) {
    PlanItem& item = plan.items[idx];
    const StatementLine& s = *item.line;
    TransactionRecord r;
    r.date = static_cast<int16_t>(s.month * 100 + s.day);
    r.amount = static_cast<double>(s.cents < 0 ? -s.cents : s.cents) / 100.0;
    if (s.cents < 0) {
      r.checkNo = s.checkNo > 0 ? s.checkNo : std::min<int32_t>(lastCheck + 1, 99999999);
      lastCheck = r.checkNo;
    }
    std::string payee = s.code + payeeText(s.payee);
    if (payee.size() > static_cast<size_t>(kPayeeSize)) payee.resize(static_cast<size_t>(kPayeeSize));
    if (reconciled) {
      payee.resize(static_cast<size_t>(kPayeeSize), ' ');
      payee[static_cast<size_t>(kPayeeSize) - 1] = kReconciledMark;
    }
    r.payee = payee;
    item.record = r;
    item.trc = ++next;
    plan.added.push_back(r);
  }
  // A line matched to one added earlier in the run names that line's transaction number.
  for (PlanItem& item : plan.items)
    if (item.outcome != Outcome::Added && item.outcome != Outcome::OutsideYear && item.matched < 0) {
      item.matched = plan.items[static_cast<size_t>(-item.matched - 1)].trc;
      item.record = {};
    }
  for (const auto& [key, target] : idTarget)
    plan.ids.push_back(target.second != npos ? knownIdOf(key, plan.items[target.second].record)
                                             : knownIdOf(key, recordOf(in, target.first)));
  return plan;
}

bool statementOption(int argc, const char* const* argv, int& i, StatementFiles& files, std::string& why) {
  why.clear();
  std::string v;
  bool missing = false;
  auto value = [&](const char* name, std::string& into) {
    const OptionMatch m = valueOption(argc, argv, i, name, into);
    missing = m == OptionMatch::NoValue;
    return m != OptionMatch::Other;
  };
  if (value("--format", v)) {
    if (missing || v.empty()) why = "--format needs ofx, qif or csv";
    else if (v == "ofx" || v == "qfx") files.format = Format::Ofx;
    else if (v == "qif") files.format = Format::Qif;
    else if (v == "csv") files.format = Format::Csv;
    else why = "unknown format " + v;
  } else if (value("--rules", files.rulesFile)) {
    if (missing || files.rulesFile.empty()) why = "--rules needs a file";
  } else if (value("--account", files.account)) {
    if (missing || files.account.empty()) why = "--account needs an account id or name";
  } else if (value("--century", v)) {
    if (missing || v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos)
      why = "--century needs a number such as 19 or 20";
    else files.century = std::atoi(v.c_str());
  } else {
    return false;
  }
  return true;
}

int openStatementRun(const std::string& command, const StatementFiles& files, StatementRun& run, std::ostream& err) {
  const std::string me = command + ": ";
  Rules rules;
  const bool haveRules = !files.rulesFile.empty();
  if (haveRules) {
    std::string text;
    if (const std::string why = readRegularFile(files.rulesFile, text, kMaxStatementBytes); !why.empty()) {
      err << me << files.rulesFile << ": " << why << "\n";
      return 1;
    }
    if (auto e = parseRules(text, rules)) {
      err << me << files.rulesFile << ":" << e->line << ": " << e->reason << "\n";
      return 1;
    }
  }
  std::vector<NamedStatement>& statements = run.statements;
  statements.assign(files.statements.size(), {});
  for (size_t i = 0; i < files.statements.size(); ++i)
    if (const std::string e = readStatement(files.statements[i], files.format, haveRules ? &rules : nullptr, statements[i]);
        !e.empty()) {
      err << me << e << "\n";
      return e.find("needs --rules") != std::string::npos ? 2 : 1;
    }
  if (const std::string why = chooseAccount(statements, files.account); !why.empty()) {
    err << me << why << me << "nothing written\n";
    return 1;
  }

  NamedDataFile named;
  if (const DataFileFault fault = nameDataFile(files.dataFile, named); fault != DataFileFault::None) {
    err << me << files.dataFile << ": " << faultText(fault)
        << (fault == DataFileFault::Missing ? " (create it in kobr first)" : "") << "\n";
    return 1;
  }
  run.fileName = named.fileName;
  run.base = named.base;
  const std::string& dir = named.dir;
  run.drives = std::make_unique<Drives>(dir, dir, dir, dir);
  run.dos = std::make_unique<Dos>(*run.drives);
  Dos& dos = *run.dos;
  if (files.prepare) files.prepare(dos);

  // The lock the program takes on the file it has open keeps this one out, and while this
  // one holds it the program cannot open the file. The file is read as the program reads it.
  run.ledger = std::make_unique<Ledger>(dos);
  Ledger& ledger = *run.ledger;
  if (const int e = ledger.openAsIs("C:", run.base)) {
    if (e == doserr::kAccessDenied)
      err << me << files.dataFile << " is in use (open in kobr?): close it there first; nothing written\n";
    else err << me << files.dataFile << ": " << dosErrorText(e) << "\n";
    return 1;
  }
  // A date the register let through only keeps that transaction from matching; what would
  // make the records written wrong refuses.
  if (const std::string why = damageOf(ledger); !why.empty()) {
    err << me << files.dataFile << ": " << why << ": nothing written\n";
    return 1;
  }
  std::vector<uint8_t> idBytes;
  run.idName = "C:" + run.base + ".IMP";
  // The list is read whole, as the category lists are; a file without one has none.
  if (const int e = readWholeFile(dos, run.idName, idBytes); e != 0 && e != doserr::kFileNotFound) {
    err << me << run.base << ".IMP: " << dosErrorText(e) << "\n";
    return 1;
  }
  run.idText.assign(idBytes.begin(), idBytes.end());
  run.claims = claimIds(ledger, parseIdFile(run.idText));
  run.year = fullYear(ledger.year(), files.century);
  return 0;
}

int runImport(const ImportRequest& req, std::ostream& out, std::ostream& err) {
  StatementRun run;
  if (const int status = openStatementRun("kobr-import", req, run, err)) return status;
  const std::vector<NamedStatement>& statements = run.statements;
  Ledger& ledger = *run.ledger;
  Dos& dos = *run.dos;
  const std::string& fileName = run.fileName;
  const std::string& base = run.base;
  const std::string& idName = run.idName;
  const std::string& idText = run.idText;
  const IdClaims& claims = run.claims;
  const int year = run.year;
  const ImportPlan plan = planImport(ledger, year, statements, claims, req.reconciled);
  const int before = ledger.trcCount();
  const int after = before + static_cast<int>(plan.added.size());
  std::string refusal;
  if (after > kMaxTransactions)
    refusal = fileName + " would hold " + std::to_string(after) + " transactions; a data file holds at most " +
              std::to_string(kMaxTransactions) + ": nothing written";
  // Written before the listing, so that the listing says what was done: a write that fails
  // is a refusal like any other, and nothing is then said to be added.
  std::string idWarning;
  if (!req.dryRun && refusal.empty()) {
    if (!plan.added.empty()) {
      // The old records byte for byte, then the new ones, through the program's own rewrite.
      if (const Ledger::Rewrite w = ledger.append(plan.added); !w.replaced)
        refusal =
            req.dataFile + ": " + (w.code != 0 ? dosErrorText(w.code) : std::string("not appended")) + ": nothing written";
    }
    // Written after the data file: until then the old list still describes the old file, and
    // a new transaction without its id is still found by amount and date.
    const std::string ids = idFileText(plan.ids);
    if (refusal.empty() && ids != idText && !(plan.ids.empty() && idText.empty()))
      if (const int e = writeWholeFile(dos, idName, ids))
        idWarning = base + ".IMP: " + dosErrorText(e) +
                    ": the bank's ids of this import are not kept (a second import still finds its lines by amount "
                    "and date)";
  }
  const bool writes = !req.dryRun && refusal.empty();

  // The listing: every statement line and what became of it, in the terminal's characters.
  out << fileName << ": " << before << " transaction" << (before == 1 ? "" : "s") << ", year " << year << "\n";
  out << padRight("STATEMENT LINE", 20) << padRight("DATE", 10) << padLeft("CHECK#", 9) << padLeft("AMOUNT", 12) << "  "
      << padRight("ISSUED TO", 29) << "RESULT\n";
  for (const PlanItem& item : plan.items) {
    const StatementLine& s = *item.line;
    const std::string where = statements[item.statement].name + ":" + std::to_string(s.sourceLine);
    std::string check, payee, result;
    if (item.outcome == Outcome::Added) {
      check = item.record.checkNo > 0 ? std::to_string(item.record.checkNo) : "DEPOSIT";
      payee = barePayee(item.record.payee);
      result = std::string(writes ? "added as " : "would add as ") + std::to_string(item.trc);
      if (s.cents < 0 && s.checkNo == 0) result += " (check number proposed)";
      if (item.idWasGone) result += " (FITID " + s.fitid + " imported before: that transaction is no longer in the file)";
    } else {
      check = s.cents >= 0 ? "DEPOSIT" : s.checkNo > 0 ? std::to_string(s.checkNo) : "";
      payee = s.code + payeeText(s.payee);
      if (payee.size() > static_cast<size_t>(kPayeeSize)) payee.resize(static_cast<size_t>(kPayeeSize));
      switch (item.outcome) {
        case Outcome::Duplicate: result = "duplicate of " + std::to_string(item.matched); break;
        case Outcome::KnownId: result = "imported before (FITID " + s.fitid + ")"; break;
        case Outcome::Difference: {
          const int64_t bank = s.cents < 0 ? -s.cents : s.cents;
          const int64_t file = std::llround(item.fileAmount * 100.0);
          result = "check " + std::to_string(s.checkNo) + ": " +
                   (file == bank ? "transaction " + std::to_string(item.matched) + " has it under another bank id, not added"
                                 : "the file has " + money(file) + ", the bank " + money(bank) + " (transaction " +
                                       std::to_string(item.matched) + "), not added");
          break;
        }
        default: result = "outside the year"; break;
      }
    }
    out << padRight(where, 19) << " " << padRight(shownDate(s), 10) << padLeft(check, 9)
        << padLeft(money(s.cents < 0 ? -s.cents : s.cents), 12) << "  " << pcTextForTerminal(padRight(payee, 29)) << result
        << "\n";
  }
  out << "\n"
      << padRight("STATEMENT", 20) << padRight("FORMAT", 7) << padLeft(writes ? "ADDED" : "WOULD ADD", 10)
      << padLeft("DUPLICATES", 12) << padLeft("DIFFERENCES", 13) << padLeft("OUTSIDE THE YEAR", 18)
      << padLeft("UNPARSED", 10) << "\n";
  Counts total;
  auto row = [&](const std::string& name, const std::string& format, const Counts& c) {
    out << padRight(name, 19) << " " << padRight(format, 7) << padLeft(std::to_string(c.added), 10)
        << padLeft(std::to_string(c.duplicates), 12) << padLeft(std::to_string(c.differences), 13)
        << padLeft(std::to_string(c.outside), 18) << padLeft(std::to_string(c.unparsed), 10) << "\n";
  };
  for (size_t i = 0; i < statements.size(); ++i) {
    const Counts& c = plan.perStatement[i];
    row(statements[i].name, formatName(statements[i].format), c);
    total.added += c.added;
    total.duplicates += c.duplicates;
    total.differences += c.differences;
    total.outside += c.outside;
    total.unparsed += c.unparsed;
  }
  if (statements.size() > 1) row("total", "", total);
  if (total.differences > 0)
    out << total.differences << (total.differences == 1 ? " check differs" : " checks differ")
        << " from the bank's: correct the file in kobr (or the bank), then import again\n";

  if (!refusal.empty()) {
    out << "refused: " << refusal << "\n";
    out.flush();
    err << "kobr-import: " << refusal << "\n";
    return 1;
  }
  if (req.dryRun) {
    out << "dry run: nothing written\n";
    return 0;
  }
  if (!idWarning.empty()) err << "kobr-import: warning: " << idWarning << "\n";
  out << fileName << ": " << plan.added.size() << " added, now " << after << " transaction" << (after == 1 ? "" : "s")
      << "\n";
  return 0;
}

}  // namespace kobr::import
