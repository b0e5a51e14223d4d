/*
 * Makes next year's data file from this year's and prints what was done. The command settles the
 * new name, opens and checks the old file, and only then builds the new records in memory as a
 * plan. That one plan feeds the write, the listing and the closing table of balances, so a dry run
 * reports the figures a real run would. Refusals go through one helper that prints the reason and
 * gives status 1, while the two warnings let the run go on.
 */
#include "newyear/newyear.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "core/strings.h"
#include "datafile/named_file.h"
#include "export/export.h"
#include "platform/drives.h"
#include "platform/terminal_text.h"

namespace kobr::newyear {

namespace {

constexpr char kOpeningText[] = "OPENING BALANCE";
constexpr int16_t kNewYearsDay = 101;

// Rounds to the nearest cent because a double can fall just short: 19.99 * 100.0 is
// 1998.9999999999998, which a plain cast would make 1998 and llround makes 1999.
long long centsOf(double amount) { return std::llround(amount * 100.0); }
double wholeCents(double amount) { return static_cast<double>(centsOf(amount)) / 100.0; }

std::string money(double amount) {
  // The sign is printed by itself because integer division would lose it: -0.05 gives c = -5 and a
  // = 5, so a / 100 is 0. An amount that rounds to zero shows no minus.
  const long long c = centsOf(amount);
  const long long a = c < 0 ? -c : c;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", c < 0 ? "-" : "", a / 100, a % 100);
  return buf;
}

std::string shortDate(int16_t date, int year) {
  const MonthDay md = monthDayOf(date);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d/%d/%02d", md.month, md.day, year % 100);
  return buf;
}

// The payee as the terminal shows it in a column of `width`, without the reconciled mark
// (padded before it is converted: a character may take several bytes there).
std::string shownPayee(const std::string& payee, size_t width) {
  std::string bare;
  for (char ch : payee)
    if (ch != kReconciledMark) bare += ch;
  return pcTextForTerminal(padRight(trimRight(bare), width));
}

// The bank balance of a list of records by the register's rule: the opening amount and the
// reconciled transactions.
double bankBalanceOfRecords(const std::vector<TransactionRecord>& recs) {
  // Record 0 is the opening entry and counts by its amount whatever its payee, so the loop starts
  // at 1. Stored balances are not used.
  double b = recs.empty() ? 0 : recs[0].amount;
  for (size_t i = 1; i < recs.size(); ++i)
    if (kobr::isReconciled(recs[i].payee)) b = balanceAfter(b, recs[i].checkNo, recs[i].amount);
  return b;
}

}  // namespace

std::string openingPayee() {
  std::string p = kOpeningText;
  // One place short of the full field, so that the mark added next fills the last one and the
  // payee is exactly kPayeeSize long.
  p.resize(static_cast<size_t>(kPayeeSize) - 1, ' ');
  p += kReconciledMark;
  return p;
}

std::optional<std::string> nextYearName(const std::string& base) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (base.size() < 2 || !digit(base[0]) || !digit(base[1])) return std::nullopt;
  // Both digits are written back, so a leading zero stays and the name keeps its length: "08CHECK"
  // gives 9 and "09CHECK", while 99 gives 100 % 100 = 0, written as "00".
  const int next = ((base[0] - '0') * 10 + (base[1] - '0') + 1) % 100;
  std::string name = base;
  name[0] = static_cast<char>('0' + next / 10);
  name[1] = static_cast<char>('0' + next % 10);
  return name;
}

NewYearPlan planNewYear(const Ledger& old, bool balanceOnly) {
  const Transactions& t = old.trc();
  NewYearPlan plan;
  const double opening = wholeCents(balanceOnly ? old.yourBalance() : old.bankBalance());
  // The same figure is both amount and balance. This entry is pushed in both modes, so records is
  // never empty and records.back() can be used.
  plan.records.push_back({kNewYearsDay, 0, opening, openingPayee(), opening});
  if (balanceOnly) return plan;
  std::vector<int> order;
  for (int i = 1; i <= old.trcCount(); ++i)
    if (!kobr::isReconciled(t.trcPayee[i])) order.push_back(i);
  // Sorted by the old dates, since the new records are all dated 1/1. The sort must be stable to
  // keep equal dates in file order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return t.trcDate[a] < t.trcDate[b]; });
  double balance = opening;
  for (int i : order) {
    // The running balance is worked out anew from the opening amount, because the old one ran over
    // a different set of entries.
    balance = balanceAfter(balance, t.trcCheckNo[i], t.trcAmount[i]);
    plan.records.push_back({kNewYearsDay, t.trcCheckNo[i], t.trcAmount[i], t.trcPayee[i], balance});
    // The size is read before the push, so the first one carried is number 1. That is also its
    // index in records, after the opening entry at 0.
    plan.carried.push_back({i, static_cast<int>(plan.carried.size()) + 1});
  }
  return plan;
}

int runNewYear(const NewYearRequest& req, std::ostream& out, std::ostream& err) {
  auto refuse = [&](const std::string& why) {
    err << "kobr-newyear: " << why << "\n";
    return 1;
  };

  // The new name first: it is checked whatever the old file is.
  std::string newBase;
  if (!req.newName.empty()) {
    if (req.newName.find('/') != std::string::npos)
      return refuse(req.newName + ": the new file is made beside the old one: give its name without a directory");
    newBase = req.newName;
    // The length must be over 4, so a bare ".DAT" is not cut to nothing but reaches the name check
    // whole; "X.DAT" becomes "X".
    if (newBase.size() > 4 && sameDosName(newBase.substr(newBase.size() - 4), ".DAT")) newBase.resize(newBase.size() - 4);
    if (!isValidDosBaseName(newBase))
      return refuse(req.newName + ": not a data file name (up to eight letters or digits, then .DAT)");
    newBase = upper(newBase);
  }

  NamedDataFile named;
  if (const DataFileFault fault = nameDataFile(req.dataFile, named); fault != DataFileFault::None)
    return refuse(req.dataFile + ": " + faultText(fault));
  const std::string& fileName = named.fileName;
  const std::string& base = named.base;
  const std::optional<std::string> next = nextYearName(base);
  // Without the year the dates of the file have none either: a new name would not give it.
  if (!next)
    return refuse(req.dataFile +
                  ": the year cannot be read from its name (kobr takes it from the first two characters, as in "
                  "26CHECK.DAT): nothing written");
  if (newBase.empty()) newBase = upper(*next);
  const std::string newFileName = newBase + ".DAT";
  if (isScratchFileName(newFileName))
    return refuse(newFileName + ": the name of kobr's scratch file: give another name; nothing written");

  const std::string& dir = named.dir;
  // The old file's directory is given for all four drives, so the "C:" names below mean files
  // beside the old one.
  Drives drives(dir, dir, dir, dir);
  // An early answer, before the old file is opened. The write reports an existing file too, in
  // case one has appeared since.
  if (drives.resolve("C:" + newFileName).exists)
    return refuse(newFileName + " exists already beside " + fileName + ": nothing written");
  Dos dos(drives);
  if (req.prepare) req.prepare(dos);

  // Held through the program's lock while the command runs, so that kobr cannot change it
  // under the new file, and read as the program reads it; never written.
  Ledger ledger(dos);
  if (const int e = ledger.openAsIs("C:", base)) {
    if (e == doserr::kAccessDenied)
      return refuse(req.dataFile + " is in use (open in kobr?): close it there first; nothing written");
    return refuse(req.dataFile + ": " + dosErrorText(e) + ": nothing written");
  }
  if (const std::string why = damageOf(ledger); !why.empty()) return refuse(req.dataFile + ": " + why + ": nothing written");
  const Transactions& t = ledger.trc();

  const NewYearPlan plan = planNewYear(ledger, req.balanceOnly);
  const int count = ledger.trcCount();
  const int carried = static_cast<int>(plan.carried.size());
  // More than half unreconciled is refused and exactly half is let through: 5 of 10 gives 10 > 10,
  // false, but 6 of 10 gives 12 > 10. A file without transactions passes with 0 > 0.
  if (!req.balanceOnly && 2 * carried > count)
    return refuse(fileName + ": " + std::to_string(carried) + " of " + std::to_string(count) + " transaction" +
                  (count == 1 ? " is" : "s are") +
                  " not reconciled: reconcile first (F1 in kobr's register, or kobr-reconcile with the bank's "
                  "statement), or give --balance-only to start the new file from YOUR BALANCE alone; nothing written");

  const int oldYear = fullYear(ledger.year(), req.century);
  const int newYear = oldYear + 1;
  const std::string newDigits{static_cast<char>('0' + newYear % 100 / 10), static_cast<char>('0' + newYear % 10)};
  if (newBase.compare(0, 2, newDigits) != 0)
    err << "kobr-newyear: warning: kobr takes a file's year from the first two characters of its name: " << newFileName
        << " will not be shown as of " << newYear << "\n";

  // Compared in cents, since sums of doubles added in another order may differ in their last bits.
  // With balanceOnly the opening entry is YOUR BALANCE itself, so there is nothing to compare.
  if (!req.balanceOnly && centsOf(plan.records.back().balance) != centsOf(ledger.yourBalance()))
    err << "kobr-newyear: warning: " << fileName
        << "'s stored balances do not follow from its amounts (kobr-export names the first record that breaks them): "
           "the new file's balances follow from the amounts\n";

  // Written before the listing, so that the listing says what was done.
  if (!req.dryRun) {
    std::vector<uint8_t> bytes;
    for (const TransactionRecord& r : plan.records) {
      const RecordBytes b = packRecord(r);
      bytes.insert(bytes.end(), b.begin(), b.end());
    }
    if (const int e = writeNewDataFile(dos, nullptr, "C:", newBase, bytes)) {
      if (e == doserr::kFileExists) return refuse(newFileName + " exists already beside " + fileName + ": nothing written");
      return refuse(newFileName + ": " + dosErrorText(e) + ": nothing written");
    }
    // Read back before the listing calls it written: a file system that lost or changed the
    // bytes is told now, not when kobr opens the file in January.
    std::vector<uint8_t> back;
    if (const int e = readWholeFile(dos, "C:" + newFileName, back); e != 0 || back != bytes)
      return refuse(newFileName + " was written but " +
                    (e != 0 ? "cannot be read back: " + dosErrorText(e) : std::string("reads back otherwise")) +
                    ": check it before using it");
  }

  out << fileName << " (" << oldYear << ") -> " << newFileName << " (" << newYear << ")\n";
  if (req.balanceOnly) {
    out << "balance only: the opening entry is YOUR BALANCE, no transaction is carried over\n";
  } else if (plan.carried.empty()) {
    out << "every transaction is reconciled: none is carried over\n";
  } else {
    out << padLeft("OLD TRC#", 8) << "  " << padRight("DATE", 10) << padLeft("CHECK#", 9) << padLeft("AMOUNT", 12) << "  "
        << padRight("ISSUED TO", 29) << "NEW TRC#\n";
    for (const Carried& c : plan.carried) {
      // The details come from the old ledger by the old number, so the listing shows the date the
      // transaction had there, not its new 1/1.
      const int i = c.oldTrc;
      out << padLeft(std::to_string(i), 8) << "  " << padRight(shortDate(t.trcDate[i], oldYear), 10)
          << padLeft(isDeposit(t.trcCheckNo[i]) ? "DEPOSIT" : std::to_string(t.trcCheckNo[i]), 9)
          << padLeft(money(t.trcAmount[i]), 12) << "  " << shownPayee(t.trcPayee[i], 29)
          << padLeft(std::to_string(c.newTrc), 8) << "\n";
    }
  }
  // Old figures stand beside new ones taken from the plan. No carried entry is reconciled, so the
  // new BANK BALANCE is the opening amount, while YOUR BALANCE is the last record's running
  // balance.
  out << "\n"
      << padRight("", 14) << padLeft(fileName, 14) << padLeft(newFileName, 14) << "\n"
      << padRight("YOUR BALANCE", 14) << padLeft(money(ledger.yourBalance()), 14)
      << padLeft(money(plan.records.back().balance), 14) << "\n"
      << padRight("BANK BALANCE", 14) << padLeft(money(ledger.bankBalance()), 14)
      << padLeft(money(bankBalanceOfRecords(plan.records)), 14) << "\n";
  if (req.dryRun) out << "dry run: nothing written\n";
  else if (req.balanceOnly) out << newFileName << " written: the opening balance only, nothing carried over\n";
  else out << newFileName << " written: " << carried << " transaction" << (carried == 1 ? "" : "s") << " carried over\n";
  return 0;
}

}  // namespace kobr::newyear
