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

#include "datafile/datafile.h"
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
    "fields date, description, amount\nencoding latin1\n\nif b\xC3\xA4" "ckerei|stra\xC3\x9F" "e\n  category FOOD-\n\n"
    "if caf[\xC3\xA9\xC3\xA8]|^[\xC3\xA0-\xC3\xB6]+\n  category X-\n",
    // Tabs, month/day/two-digit year, a code column before the rest.
    "skip 2\nseparator TAB\nfields code, date, _, description, amount-in, amount-out\ndate-format %-m/%-d/%y\n"
    "encoding UTF-8\n",
};

// Lines as the readers count them: LF, CR LF and a CR alone each end one.
int linesOf(std::string_view text) {
  int n = 1;
  for (size_t i = 0; i < text.size(); ++i)
    n += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  return n;
}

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
    if (e->line < 0 || e->line > linesOf(rulesText) || e->reason.empty()) std::abort();
    return 0;
  }
  const std::string text = toUtf8(bytes, detectCharset(bytes, rules.encoding));
  if (!validUtf8(text) || linesOf(text) != linesOf(bytes)) std::abort();  // line numbers are the file's
  Statement s;
  const int lines = linesOf(bytes);
  if (const auto e = parseCsv(text, rules, s)) {
    if (e->line < 0 || e->line > lines || e->reason.empty()) std::abort();
    return 0;
  }
  if (s.accounts.size() != 1 || !s.accounts[0].id.empty() || s.accounts[0].lines != static_cast<int>(s.lines.size()))
    std::abort();
  int last = 0;
  double balance = 0;
  for (const StatementLine& l : s.lines) {
    if (!validDate(l.year, l.twoDigitYear, l.month, l.day)) std::abort();
    if (l.cents <= -10000000000LL || l.cents >= 10000000000LL) std::abort();
    if (l.checkNo < 0 || l.checkNo > 99999999) std::abort();
    if (l.sourceLine <= last || l.sourceLine > lines) std::abort();  // in file order, inside it
    last = l.sourceLine;
    const std::string code = rules.categoryFor(l.text);
    if (!code.empty() && code.back() != '-') std::abort();
    kobr::TransactionRecord r;
    r.date = static_cast<int16_t>(l.month * 100 + l.day);
    r.checkNo = l.checkNo;
    r.amount = static_cast<double>(l.cents) / 100.0;
    r.payee = (code + payeeText(l.payee)).substr(0, kobr::kPayeeSize);
    balance += r.amount;
    r.balance = balance;
    const auto packed = kobr::packRecord(r);
    const kobr::TransactionRecord back = kobr::unpackRecord(packed.data());
    if (back.date != r.date || back.checkNo != r.checkNo || back.amount != r.amount || back.balance != r.balance)
      std::abort();
    if (back.payee != r.payee + std::string(kobr::kPayeeSize - r.payee.size(), ' ')) std::abort();
    for (char c : back.payee) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x20 || b == 0x7F || b == 0xFF) std::abort();  // 0x02 would pass for the reconciled mark
    }
  }
  return 0;
}
