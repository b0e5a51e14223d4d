// OFX statements: any bytes either refuse with a line inside the file and a reason, or give
// lines with real dates, bounded amounts and check numbers, in file order, each counted in
// its account, that become data-file records which read back as they were written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datafile/datafile.h"
#include "import/ofxfile.h"
#include "import/statement.h"

using namespace kobr::import;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  Statement s;
  if (const auto e = readOfxText(text, s)) {
    if (e->line < 0 || e->line > lines || e->reason.empty()) std::abort();
    if (!s.lines.empty() || !s.accounts.empty()) std::abort();  // nothing of a refused file
    return 0;
  }
  int last = 0;
  for (const StatementLine& l : s.lines) {
    if (l.twoDigitYear || !validDate(l.year, false, l.month, l.day)) std::abort();
    if (l.cents <= -10000000000LL || l.cents >= 10000000000LL) std::abort();
    if (l.checkNo < 0 || l.checkNo > 99999999) std::abort();
    // Several transactions may share a line; never one before the last.
    if (l.sourceLine < last || l.sourceLine < 1 || l.sourceLine > lines) std::abort();
    last = l.sourceLine;

    kobr::TransactionRecord r;
    r.date = static_cast<int16_t>(l.month * 100 + l.day);
    r.checkNo = l.checkNo;
    r.amount = static_cast<double>(l.cents < 0 ? -l.cents : l.cents) / 100.0;
    r.payee = payeeText(l.payee);
    if (r.payee.size() > static_cast<size_t>(kobr::kPayeeSize)) r.payee.resize(static_cast<size_t>(kobr::kPayeeSize));
    for (char c : r.payee)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    r.balance = static_cast<double>(l.cents) / 100.0;
    const kobr::RecordBytes b = kobr::packRecord(r);
    const kobr::TransactionRecord back = kobr::unpackRecord(b.data());
    std::string padded = r.payee;
    padded.resize(static_cast<size_t>(kobr::kPayeeSize), ' ');
    if (back.date != r.date || back.checkNo != r.checkNo || back.payee != padded ||
        std::memcmp(&back.amount, &r.amount, sizeof r.amount) != 0 ||
        std::memcmp(&back.balance, &r.balance, sizeof r.balance) != 0)
      std::abort();
  }
  int counted = 0;
  for (size_t i = 0; i < s.accounts.size(); ++i) {
    if (s.accounts[i].lines <= 0) std::abort();
    counted += s.accounts[i].lines;
    for (size_t k = 0; k < i; ++k)
      if (s.accounts[k].id == s.accounts[i].id) std::abort();  // each account once
  }
  if (counted != static_cast<int>(s.lines.size()) || s.unparsed < 0) std::abort();
  for (const auto& d : {s.periodEnd, s.endingBalanceDate})
    if (d && !validDate(d->year, false, d->month, d->day)) std::abort();
  if (s.endingBalanceCents && (*s.endingBalanceCents <= -10000000000LL || *s.endingBalanceCents >= 10000000000LL))
    std::abort();
  return 0;
}
