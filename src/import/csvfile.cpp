/*
 * Reads a CSV statement in two passes. First libcsv splits the text into records, which the two
 * callbacks collect in a Reader together with their line numbers; then each record is turned into
 * a StatementLine by the columns and formats the rules name. The first error ends the work and is
 * returned with its line, while success returns nullopt. The output is emptied at the start, so
 * after an error in the second pass it holds the lines read before it.
 */
#include "import/csvfile.h"

#include <csv.h>

#include <string>
#include <vector>

namespace kobr::import {

namespace {

// What the callbacks share, handed to them by libcsv as a plain pointer. A recordLine of 0 means
// that no field of the current record has arrived yet.
struct Reader {
  std::vector<std::string> fields;
  std::vector<std::pair<int, std::vector<std::string>>> records;  // first line, fields
  int line = 1;                                                   // the line being fed
  int recordLine = 0;                                             // where the record being read began
};

// Only a record's first field sets recordLine, so line breaks inside later quoted fields don't
// move it. The bytes are copied because libcsv reuses its buffer.
void onField(void* data, size_t len, void* self) {
  auto* r = static_cast<Reader*>(self);
  if (r->fields.empty() && r->recordLine == 0) r->recordLine = r->line;
  r->fields.emplace_back(static_cast<const char*>(data), len);
}

// The fields are moved out, so they are cleared and recordLine set back to 0 before the next
// record begins.
void onRecord(int, void* self) {
  auto* r = static_cast<Reader*>(self);
  r->records.emplace_back(r->recordLine == 0 ? r->line : r->recordLine, std::move(r->fields));
  r->fields.clear();
  r->recordLine = 0;
}

}  // namespace

std::optional<StatementError> parseCsv(std::string_view text, const Rules& rules, Statement& out) {
  out = Statement{};
  if (rules.column("date") < 0) return StatementError{0, "the rules have no \"fields\" line naming the columns"};
  if (text.find('\0') != std::string_view::npos) return StatementError{0, "a zero byte: not a CSV text file"};
  // Left in place, the mark would become part of the first field.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  csv_parser p{};
  // The strict flags make a misplaced quote an error, and a quote still open at the end one that
  // csv_fini reports.
  if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) return StatementError{0, "out of memory"};
  csv_set_delim(&p, static_cast<unsigned char>(rules.separator));
  Reader r;
  // Fed one line at a time, so that a record knows the line it starts on.
  size_t pos = 0;
  // Kept and not returned at once, so that csv_free runs after a failure too.
  std::optional<StatementError> err;
  auto endsLine = [&](size_t end) { return end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r'); };
  while (pos < text.size()) {
    size_t end = 0;
    lineEndAt(text, pos, end);  // libcsv too ends a record at a CR alone
    // libcsv reports an error by taking fewer bytes than it was given.
    if (csv_parse(&p, text.data() + pos, end - pos, onField, onRecord, &r) != end - pos) {
      err = StatementError{r.recordLine ? r.recordLine : r.line, std::string("CSV: ") + csv_strerror(csv_error(&p))};
      break;
    }
    pos = end;
    if (endsLine(end)) ++r.line;  // a last line without its line end is still that line
  }
  // After a closing line end r.line is already one too far: "a\nb\n" leaves it at 3, though the
  // last line is 2.
  const int lastLine = endsLine(text.size()) ? r.line - 1 : r.line;
  // This also delivers a last record that has no line end, so it has to come before the records
  // are read.
  if (!err && csv_fini(&p, onField, onRecord, &r) != 0)
    err = StatementError{r.recordLine ? r.recordLine : lastLine,
                         std::string("CSV: ") + csv_strerror(csv_error(&p)) + " (a quote left open)"};
  csv_free(&p);
  if (err) return err;

  const int date = rules.column("date"), desc = rules.column("description"), amount = rules.column("amount"),
            in = rules.column("amount-in"), outCol = rules.column("amount-out"), code = rules.column("code");
  // The highest column used, plus one: columns 0 and 3 need four fields. A column the rules don't
  // name is negative and asks for nothing.
  int needed = 0;
  for (int c : {date, desc, amount, in, outCol, code}) needed = std::max(needed, c + 1);
  int skipped = 0;
  for (const auto& [line, f] : r.records) {
    // Counts records and not lines, so a heading with a line break inside quotes is skipped as
    // one.
    if (skipped < rules.skip) {
      ++skipped;
      continue;
    }
    if (f.size() == 1 && trimmed(f[0]).empty()) continue;  // a blank line
    if (static_cast<int>(f.size()) < needed)
      return StatementError{line, std::to_string(f.size()) + " fields where the rules name " + std::to_string(needed)};
    StatementLine s;
    s.sourceLine = line;
    const std::string d = trimmed(f[static_cast<size_t>(date)]);
    bool ok;
    if (rules.dateFormat.empty()) {
      ok = false;
      // The first form that fits: a later try starts by clearing what an earlier one read.
      for (const char* form : {"%Y-%m-%d", "%Y/%m/%d", "%Y.%m.%d"})
        if ((ok = parseDateWithFormat(form, d, s.year, s.twoDigitYear, s.month, s.day))) break;
    } else {
      ok = parseDateWithFormat(rules.dateFormat, d, s.year, s.twoDigitYear, s.month, s.day);
    }
    if (!ok || !validDate(s.year, s.twoDigitYear, s.month, s.day))
      return StatementError{line, "date \"" + d + "\" does not fit the date-format " +
                                      (rules.dateFormat.empty() ? std::string("(year-month-day)") : rules.dateFormat)};
    std::string why;
    // A single amount column takes precedence over the amount-in and amount-out pair.
    if (amount >= 0) {
      if (!parseMoney(f[static_cast<size_t>(amount)], rules.decimalMark, s.cents, why)) return StatementError{line, why};
    } else {
      const std::string a = trimmed(f[static_cast<size_t>(in)]), b = trimmed(f[static_cast<size_t>(outCol)]);
      int64_t ci = 0, co = 0;
      if (!a.empty() && !parseMoney(a, rules.decimalMark, ci, why)) return StatementError{line, "amount-in: " + why};
      if (!b.empty() && !parseMoney(b, rules.decimalMark, co, why)) return StatementError{line, "amount-out: " + why};
      // Tests the text, while the next check tests the values: a zero beside a real amount is
      // accepted, two empty fields are not.
      if (a.empty() && b.empty()) return StatementError{line, "neither amount-in nor amount-out has an amount"};
      if (ci != 0 && co != 0) return StatementError{line, "both amount-in and amount-out have an amount"};
      // Money out counts as negative: 0 in and 1250 out give -1250.
      s.cents = ci - co;
    }
    if (code >= 0) {
      bool tooLarge = false;
      s.checkNo = checkNumberOf(f[static_cast<size_t>(code)], tooLarge);
      if (tooLarge)
        return StatementError{line, "check number \"" + trimmed(f[static_cast<size_t>(code)]) + "\" is above 99999999"};
    }
    if (desc >= 0) s.payee = trimmed(f[static_cast<size_t>(desc)]);
    // The patterns see the record as its fields joined by commas.
    for (size_t k = 0; k < f.size(); ++k) s.text += (k ? "," : "") + f[k];
    out.lines.push_back(std::move(s));
  }
  // Added after the loop because it carries the number of lines read.
  out.accounts.push_back({"", "", false, static_cast<int>(out.lines.size())});  // a CSV export names no account
  return std::nullopt;
}

}  // namespace kobr::import
