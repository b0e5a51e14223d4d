// OFX statements: any bytes either refuse with a line inside the file and a reason, or give
// lines with real dates, bounded amounts and check numbers, in file order, each counted in
// its account, that become data-file records which read back as they were written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datafile/datafile.h"
#include "fuzz_statement.h"
#include "import/ofxfile.h"
#include "import/statement.h"

using namespace kobr::import;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  Statement s;
  if (const auto e = readOfxText(text, s)) {
    kobr::fuzz::checkRefusal(*e, lines);
    if (!s.lines.empty() || !s.accounts.empty()) std::abort();  // nothing of a refused file
    return 0;
  }
  kobr::fuzz::checkLines(s, lines, true);
  for (const StatementLine& l : s.lines)
    if (l.twoDigitYear) std::abort();  // OFX writes four digits
  for (const StatementAccount& a : s.accounts)
    if (a.lines <= 0) std::abort();  // only accounts that have lines are listed
  kobr::fuzz::checkRecords(s);
  for (const auto& d : {s.periodEnd, s.endingBalanceDate})
    if (d && !validDate(d->year, false, d->month, d->day)) std::abort();
  if (s.endingBalanceCents && (*s.endingBalanceCents <= -10000000000LL || *s.endingBalanceCents >= 10000000000LL))
    std::abort();
  return 0;
}
