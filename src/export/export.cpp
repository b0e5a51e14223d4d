/*
 * Reads a register data file into an ExportInput and writes it out as a plain-text journal or as
 * CSV. loadForExport runs first: it checks sizes, numbers and dates and returns a message at the
 * first problem, so the writers do no checks of their own and read record 0 unconditionally. Both
 * writers take the payee without its reconciled mark, derive the category from that text, and
 * convert to UTF-8 only on output. The journal writer also asks assertableBalances which balances
 * can be asserted.
 */
#include "export/export.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "core/strings.h"
#include "platform/cp437.h"
#include "platform/drives.h"

namespace kobr {

namespace {

// Converts byte by byte; the cast keeps bytes above 127 from turning negative. One input byte can
// become several, so tests for single characters belong before this step.
std::string utf8Of(const std::string& text) {
  std::string s;
  for (char c : text) s += cp437ToUtf8(static_cast<uint8_t>(c));
  return s;
}

// Blanks and the zero bytes a damaged record may pad with.
std::string trimBlanksAndZeros(std::string_view s) { return trimRight(s, std::string_view(" \0", 2)); }

// Drops the mark wherever it occurs, not just at the end, and trims afterwards so that blanks that
// stood before a trailing mark go too.
std::string withoutMark(const std::string& payee) {
  std::string s;
  for (char c : payee)
    if (c != kReconciledMark) s += c;
  return trimBlanksAndZeros(s);
}

// The table allows 29 days in February; the leap year rule then decides that one day, so February
// 29 passes for 2000 but not for 1900. The month is checked first because it indexes the table.
bool validDate(int date, int year) {
  const auto [month, day] = monthDayOf(date);
  if (month < 1 || month > 12 || day < 1) return false;
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > days[month - 1]) return false;
  if (month == 2 && day == 29) return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return true;
}

std::string isoDate(int date, int year) {
  char buf[40];  // room for any int, though dates are checked before
  const MonthDay md = monthDayOf(date);
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, md.month, md.day);
  return buf;
}

std::string money(double v) {
  char buf[64];
  // Round to cents first so that -0.004 prints as 0.00, not -0.00.
  double cents = std::nearbyint(v * 100.0) / 100.0;
  // Negative zero compares equal to 0, so this assignment replaces it with a positive zero.
  if (cents == 0) cents = 0;
  std::snprintf(buf, sizeof buf, "%.2f", cents);
  return buf;
}

// Payee texts become UTF-8; a journal description must not hold the comment character.
std::string safeDescription(const std::string& text) {
  // Substitution comes before the conversion to UTF-8, so it sees the original single bytes.
  std::string s;
  for (char c : text) {
    if (c == ';') s += ',';
    else if (c == '|') s += '/';
    else s += c;
  }
  return utf8Of(s);
}

// Account name parts: letters, digits and "-" stay; anything a journal reads as syntax
// (":" hierarchy, brackets, two blanks, ";") becomes "_".
std::string safeAccountPart(const std::string& text) {
  std::string s;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    s += (std::isalnum(u) || c == '-') ? c : '_';
  }
  // An account name part is never empty: empty text gives a lone underscore.
  return s.empty() ? "_" : s;
}

// Text without a comma, quote or line break passes unchanged. Otherwise it is wrapped in quotes
// and each inner quote is doubled: a"b,c becomes "a""b,c".
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string s = "\"";
  for (char c : text) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + "\"";
}

// Finds the first main line that begins with the code, comparing against the line in upper case.
// The result points into a per-thread buffer that the next call on the same thread overwrites, so
// the caller must copy it at once. Null means no table, no code or no match.
const std::string* mainLineFor(const CategoryTable* cat, const std::string& code) {
  if (!cat || code.empty()) return nullptr;
  static thread_local std::string line;
  for (int k = 1; k <= cat->mainCategoryCount && k <= kCategoryLines; ++k) {
    line = cat->mainLine(k);
    if (upper(line).compare(0, code.size(), code) == 0) {
      line = trimBlanksAndZeros(line);
      return &line;
    }
  }
  return nullptr;
}

}  // namespace

std::string categoryCodeOf(const std::string& payee) {
  const auto dash = payee.find('-');
  return dash == std::string::npos ? std::string() : payee.substr(0, dash + 1);
}

// With century 19, year 87 gives 1987. Without one, 50 gives 1950 and 49 gives 2049.
int fullYear(int dataYear, const std::optional<int>& century) {
  if (century) return *century * 100 + dataYear;
  return dataYear >= 50 ? 1900 + dataYear : 2000 + dataYear;
}

std::string loadForExport(const std::string& path, const std::optional<int>& century, ExportInput& in) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p(path);
  if (!fs::is_regular_file(p, ec)) return path + ": no such data file";
  in.fileName = p.filename().string();
  if (!isValidDosName(in.fileName)) return path + ": not a data file name (up to eight letters or digits, then .DAT)";
  // The error_code overload reports failure through ec instead of throwing, so ec must be checked
  // before the size is used.
  in.fileSize = static_cast<long long>(fs::file_size(p, ec));
  if (ec) return path + ": " + ec.message();
  if (in.fileSize % kRecordSize != 0)
    return path + ": damaged: " + std::to_string(in.fileSize) + " bytes is not a whole number of 50-byte records";
  if (in.fileSize / kRecordSize > kMaxRecords)
    return path + ": damaged: more than " + std::to_string(kMaxRecords) + " records";

  // The program's own reader, on a drive that is the file's directory. The file exists, so
  // the reader only reads it.
  const std::string dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  // Dos keeps a reference to drives, so drives must be declared first and outlive it.
  Drives drives(dir, dir, dir, dir);
  Dos dos(drives);
  const int err = readDataFile(dos, nullptr, "C:" + in.fileName, in.trc, in.records);
  if (err != 0) return path + ": " + dosErrorText(err);
  if (in.records == 0) in.records = 1;  // an empty file: the opening entry alone

  const std::string base = in.fileName.substr(0, in.fileName.find('.'));
  // Two leading digits form the year, a single leading digit counts alone, and anything else gives
  // 0: 87BANK gives 87, 5A gives 5, BANK gives 0.
  in.dataYear = (base.size() >= 2 && std::isdigit(static_cast<unsigned char>(base[0])) &&
                 std::isdigit(static_cast<unsigned char>(base[1])))
                    ? (base[0] - '0') * 10 + (base[1] - '0')
                    : (!base.empty() && std::isdigit(static_cast<unsigned char>(base[0])) ? base[0] - '0' : 0);

  for (int i = 0; i < in.records; ++i) {
    const std::string rec = "record " + std::to_string(i + 1);
    // The finite test comes first because a NaN would slip through the magnitude comparisons. The
    // limits also keep every amount within the buffer money formats into.
    if (!std::isfinite(in.trc.trcAmount[i]) || !std::isfinite(in.trc.trcBalance[i]) ||
        std::fabs(in.trc.trcAmount[i]) >= 1e12 || std::fabs(in.trc.trcBalance[i]) >= 1e13)
      return path + ": damaged: " + rec + " holds an impossible amount or balance";
    // The full year matters here because it decides whether February 29 exists. Only the opening
    // record may have date 0; the exports give it 101 instead.
    if (!validDate(in.trc.trcDate[i], fullYear(in.dataYear, century)) && !(i == 0 && in.trc.trcDate[i] == 0))
      return path + ": damaged: " + rec + " holds the impossible date " + std::to_string(in.trc.trcDate[i]);
  }
  return "";
}

// Compares each date with the largest date so far and the smallest date after it. For dates 101,
// 110, 105, 120 the second fails because 105 follows it, the third because 110 precedes it, and
// the first and last can be asserted.
std::vector<bool> assertableBalances(const ExportInput& in) {
  const int n = in.records;
  auto dateOf = [&](int i) { return i == 0 && in.trc.trcDate[0] == 0 ? 101 : in.trc.trcDate[i]; };
  // The extra last element holds a value above any valid date, so the final record needs no
  // special case.
  std::vector<int> suffixMin(static_cast<size_t>(n) + 1, 1 << 20);
  for (int i = n - 1; i >= 0; --i)
    suffixMin[static_cast<size_t>(i)] = std::min(suffixMin[static_cast<size_t>(i) + 1], dateOf(i));
  std::vector<bool> ok(static_cast<size_t>(n));
  int prefixMax = -(1 << 20);
  for (int i = 0; i < n; ++i) {
    prefixMax = std::max(prefixMax, dateOf(i));
    // Every earlier record dated no later, every later one no earlier (ties keep file order).
    ok[static_cast<size_t>(i)] = prefixMax == dateOf(i) && dateOf(i) <= suffixMin[static_cast<size_t>(i) + 1];
  }
  return ok;
}

// Each balance is checked against the stored one before it, not a recomputed total, within half a
// cent. The opening balance must equal its own amount. The loop index is from 0, hence i + 1.
int firstBrokenBalance(const ExportInput& in) {
  const auto& t = in.trc;
  if (std::fabs(t.trcBalance[0] - t.trcAmount[0]) > 0.005) return 1;
  for (int i = 1; i < in.records; ++i) {
    const double expect = balanceAfter(t.trcBalance[i - 1], t.trcCheckNo[i], t.trcAmount[i]);
    if (std::fabs(expect - t.trcBalance[i]) > 0.005) return i + 1;
  }
  return 0;
}

// Each transaction gets two postings of opposite sign, so it sums to zero: a deposit of 50 puts
// -50 on the category and 50 on the account, a check the reverse. The balance goes on the account
// posting, as it is that account's running balance.
void writeJournal(std::ostream& out, const ExportInput& in, const ExportOptions& opt) {
  const auto& t = in.trc;
  const int year = fullYear(in.dataYear, opt.century);
  const std::string account = opt.account;
  out << "; " << in.fileName << ", exported by kobr-export\n\n";

  const int openDate = t.trcDate[0] == 0 ? 101 : t.trcDate[0];
  const std::string openText = withoutMark(t.trcPayee[0]);
  // The opening amount is part of the bank balance, marked or not: cleared, so that the
  // cleared balance of the account is the register's BANK BALANCE.
  out << isoDate(openDate, year) << " * "
      << "Opening balance";
  if (!openText.empty()) out << " ; " << utf8Of(openText);
  const std::vector<bool> assertable = assertableBalances(in);
  auto balance = [&](int i) {
    const std::string b = '$' + money(t.trcBalance[i]);
    return assertable[static_cast<size_t>(i)] ? " = " + b : "  ; balance " + b + " (not asserted: out of date order)";
  };
  out << "\n    " << account << "    $" << money(t.trcAmount[0]) << balance(0) << "\n"
      << "    equity:opening balances\n\n";

  for (int i = 1; i < in.records; ++i) {
    const std::string text = withoutMark(t.trcPayee[i]);
    const bool deposit = isDeposit(t.trcCheckNo[i]);
    const std::string code = categoryCodeOf(text);
    out << isoDate(t.trcDate[i], year) << (isReconciled(t.trcPayee[i]) ? " * " : " ") << "("
        << (t.trcCheckNo[i] == 0 ? std::string("DEP") : std::to_string(t.trcCheckNo[i])) << ") " << safeDescription(text);
    std::string note = "trc " + std::to_string(i);
    // When characters had to be replaced in the description, the original payee is kept in the
    // comment: A;B is described as A,B with A;B noted.
    if (safeDescription(text) != utf8Of(text)) note += ", payee: " + utf8Of(text);
    out << "  ; " << note << "\n";

    std::string catAccount = "categories:" + (code.empty() ? std::string("uncategorized") : safeAccountPart(code));
    out << "    " << catAccount << "    $" << money(deposit ? -t.trcAmount[i] : t.trcAmount[i]);
    std::string comment;
    if (const std::string* line = mainLineFor(opt.categories, code)) comment = utf8Of(*line);
    // The code is repeated in the comment only when the account name had to alter it, as with A B-
    // becoming A_B-.
    if (!code.empty() && safeAccountPart(code) != code) comment += (comment.empty() ? "" : ", ") + ("code " + utf8Of(code));
    if (!comment.empty()) out << "  ; " << comment;
    out << "\n    " << account << "    $" << money(deposit ? t.trcAmount[i] : -t.trcAmount[i]) << balance(i) << "\n\n";
  }
}

// Writes one CR LF row for each record, the opening entry being number 0. Amounts keep their
// stored sign; the deposit column tells the direction.
void writeCsv(std::ostream& out, const ExportInput& in, const ExportOptions& opt) {
  const auto& t = in.trc;
  const int year = fullYear(in.dataYear, opt.century);
  out << "number,date,check,deposit,amount,payee,category,reconciled,balance\r\n";
  for (int i = 0; i < in.records; ++i) {
    const std::string text = withoutMark(t.trcPayee[i]);
    const int date = (i == 0 && t.trcDate[i] == 0) ? 101 : t.trcDate[i];
    out << i << ',' << isoDate(date, year) << ',' << t.trcCheckNo[i] << ',' << (isDeposit(t.trcCheckNo[i]) ? "yes" : "no")
        << ',' << money(t.trcAmount[i]) << ',' << csvField(utf8Of(text)) << ',' << csvField(utf8Of(categoryCodeOf(text)))
        << ',' << (isReconciled(t.trcPayee[i]) ? "yes" : "no") << ',' << money(t.trcBalance[i]) << "\r\n";
  }
}

// Leaves cat untouched when the file cannot be opened; otherwise its old contents are cleared
// first.
bool loadCategoryLinesForExport(const std::string& path, CategoryTable& cat) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string data = ss.str();
  cat.clear();
  int n = 0;
  // Steps 38 bytes, the 36 characters plus CR LF, without looking for the line ends. A last line
  // may be short: 80 bytes give three lines, the third of 4 characters.
  for (size_t pos = 0; pos < data.size() && n < kCategoryLines; pos += 38) {
    ++n;
    cat.setMainLine(n, data.substr(pos, std::min<size_t>(kCategoryWidth, data.size() - pos)));
  }
  cat.mainCategoryCount = n;
  return true;
}

}  // namespace kobr
