// QIF statements: any bytes either refuse with a line inside the file and a reason, or give
// transactions with real dates, bounded amounts and check numbers, and payees that become
// data-file text without control bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "import/qif.h"
#include "import/statement.h"

using namespace kobr::import;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  Statement s;
  if (const auto e = parseQif(text, s)) {
    if (e->line < 0 || e->line > lines || e->reason.empty()) std::abort();
    return 0;
  }
  int last = 0;
  for (const StatementLine& l : s.lines) {
    if (!validDate(l.year, l.twoDigitYear, l.month, l.day)) std::abort();
    if (l.cents <= -10000000000LL || l.cents >= 10000000000LL) std::abort();
    if (l.checkNo < 0 || l.checkNo > 99999999) std::abort();
    if (l.sourceLine <= last || l.sourceLine > lines) std::abort();  // in file order, inside it
    last = l.sourceLine;
    const std::string p = payeeText(l.payee);
    for (char c : p)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    if (!p.empty() && (p.front() == ' ' || p.back() == ' ')) std::abort();
  }
  if (s.unparsed < 0) std::abort();
  return 0;
}
