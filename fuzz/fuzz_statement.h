#pragma once
// What the statement readers' fuzz targets ask of every result: a refusal names a line inside
// its file and a reason; otherwise the lines are bounded and in file order, each of an account
// listed once with its count, and the records the import makes of them read back the same.
#include <cstdlib>
#include <cstring>
#include <string>

#include "datafile/datafile.h"
#include "datafile/ledger.h"
#include "dosio/dos.h"
#include "import/importer.h"
#include "import/statement.h"
#include "platform/drives.h"

namespace kobr::fuzz {

inline void checkRefusal(const import::StatementError& e, int fileLines) {
  if (e.line < 0 || e.line > fileLines || e.reason.empty()) std::abort();
}

// `shared`: several lines may start on one line of the file (OFX); never one before the last.
inline void checkLines(const import::Statement& s, int fileLines, bool shared) {
  int last = 0;
  for (const import::StatementLine& l : s.lines) {
    if (!import::validDate(l.year, l.twoDigitYear, l.month, l.day)) std::abort();
    if (l.cents <= -10000000000LL || l.cents >= 10000000000LL) std::abort();
    if (l.checkNo < 0 || l.checkNo > 99999999) std::abort();
    if (l.sourceLine < 1 || l.sourceLine > fileLines || l.sourceLine < last || (!shared && l.sourceLine == last))
      std::abort();
    last = l.sourceLine;
    int of = 0;
    for (const import::StatementAccount& a : s.accounts) of += a.id == l.account;
    if (of != 1) std::abort();
  }
  size_t counted = 0;
  for (size_t i = 0; i < s.accounts.size(); ++i) {
    if (s.accounts[i].lines < 0) std::abort();
    counted += static_cast<size_t>(s.accounts[i].lines);
    for (size_t k = 0; k < i; ++k)
      if (s.accounts[k].id == s.accounts[i].id) std::abort();  // each account once
  }
  if (counted != s.lines.size() || s.unparsed < 0) std::abort();
}

// The records the import appends for the lines of the first line's year, into an empty file:
// each as the data-file reader unpacks it is what was packed, with no control byte in its
// payee (a 0x02 would pass for the reconciled mark).
inline void checkRecords(const import::Statement& s) {
  if (s.lines.empty()) return;
  static Drives drives("/nonexistent", "/nonexistent", "/nonexistent", "/nonexistent");
  static Dos dos(drives);
  Ledger empty(dos);  // planImport reads the arrays only
  const import::StatementLine& first = s.lines.front();
  const int year = first.twoDigitYear ? 2000 + first.year : first.year;
  import::NamedStatement named;
  named.statement = s;
  const import::ImportPlan plan = import::planImport(empty, year, {named}, {}, false);
  double balance = 0;
  for (TransactionRecord r : plan.added) {
    if (r.payee.size() > static_cast<size_t>(kPayeeSize) || r.amount < 0) std::abort();
    balance += r.checkNo > 0 ? -r.amount : r.amount;
    r.balance = balance;
    const RecordBytes packed = packRecord(r);
    const TransactionRecord back = unpackRecord(packed.data());
    std::string padded = r.payee;
    padded.resize(static_cast<size_t>(kPayeeSize), ' ');
    if (back.date != r.date || back.checkNo != r.checkNo || back.payee != padded ||
        std::memcmp(&back.amount, &r.amount, sizeof r.amount) != 0 ||
        std::memcmp(&back.balance, &r.balance, sizeof r.balance) != 0)
      std::abort();
    for (char c : back.payee) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x20 || b == 0x7F || b == 0xFF) std::abort();
    }
  }
}

}  // namespace kobr::fuzz
