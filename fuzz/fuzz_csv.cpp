// CSV statements with their rules. The input is a rules text and a statement split at the
// first zero byte, or, with none, one of a few rules files (chosen by the first byte) and the
// statement after it. The statement is decoded as kobr-import decodes it. Either a refusal
// names a line inside its file and a reason, or the lines have real dates, bounded amounts
// and check numbers, in file order, and each becomes a data-file record that reads back the
// same, with no control byte in its payee.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_statement.h"
#include "import/charset.h"
#include "import/csvfile.h"
#include "import/rules.h"
#include "import/statement.h"

using namespace kobr::import;

namespace {

const char* const kRules[] = {
    // The bank's export of the tests: semicolons, day.month.year, comma decimals.
    "skip 1\nseparator ;\nfields date, description, amount-out, amount-in, code\ndate-format %d.%m.%Y\n"
    "decimal-mark ,\n\nif grocery\n  category A-\n\nif\nPAYROLL\nSALARY\n  category I-\n",
    // Year first, one amount, a Latin-1 statement and accented patterns.
    "fields date, description, amount\nencoding latin1\n\nif b\xC3\xA4"
    "ckerei|stra\xC3\x9F"
    "e\n  category FOOD-\n\n"
    "if caf[\xC3\xA9\xC3\xA8]|^[\xC3\xA0-\xC3\xB6]+\n  category X-\n",
    // Tabs, month/day/two-digit year, a code column before the rest.
    "skip 2\nseparator TAB\nfields code, date, _, description, amount-in, amount-out\ndate-format %-m/%-d/%y\n"
    "encoding UTF-8\n",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view rulesText, bytes;
  if (const size_t nul = input.find('\0'); nul != std::string_view::npos) {
    rulesText = input.substr(0, nul);
    bytes = input.substr(nul + 1);
  } else if (size > 0) {
    rulesText = kRules[data[0] % std::size(kRules)];
    bytes = input.substr(1);
  } else {
    return 0;
  }
  Rules rules;
  if (const auto e = parseRules(rulesText, rules)) {
    kobr::fuzz::checkRefusal(*e, lineCount(rulesText));
    return 0;
  }
  const std::string text = toUtf8(bytes, detectCharset(bytes, rules.encoding));
  if (!validUtf8(text) || lineCount(text) != lineCount(bytes)) std::abort();  // line numbers are the file's
  Statement s;
  const int lines = lineCount(bytes);
  if (const auto e = parseCsv(text, rules, s)) {
    kobr::fuzz::checkRefusal(*e, lines);
    return 0;
  }
  if (s.accounts.size() != 1 || !s.accounts[0].id.empty() || s.accounts[0].lines != static_cast<int>(s.lines.size()))
    std::abort();
  kobr::fuzz::checkLines(s, lines, false);
  for (StatementLine& l : s.lines) {
    l.code = rules.categoryFor(l.text);
    if (!l.code.empty() && l.code.back() != '-') std::abort();
  }
  kobr::fuzz::checkRecords(s);
  return 0;
}
