// How each report element looks on the printer and in the screen frames.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/machine.h"
#include "core/numform.h"
#include "platform/printlayout.h"
#include "report/report_state.h"

namespace kobr {

namespace {

const std::string kDoubleOn(epson::kDoubleWidthOn);
const std::string kDoubleOff(epson::kDoubleWidthOff);
const std::string kFormFeed(epson::kFormFeed);

// The report's number pictures, read once: a report lays out thousands of numbers.
const NumberPicture kCheckPicture("########");
const NumberPicture kAmountPicture("###,###.##");
const NumberPicture kSumPicture("#,###,###.##");
const NumberPicture kTotalPicture(" #,###,###.##");

const std::string kStars(79, '*');
const std::string kDashes42(42, '-');
const std::string kDashes68(68, '-');

// The end line of a part: the only report row that ends a page in a frame printout.
constexpr int kMainEndColumn = 7, kSubEndColumn = 12;
const std::string kMainEndPrefix = "END OF MAIN DISPERSEMENT CATEGORY REPORT FOR ";
const std::string kSubEndPrefix = "END OF SUB-DISPERSEMENT REPORT FOR ";

// A line composed by columns. The column counts the bytes of code 32 and above, so control
// bytes (ESC) do not move it while the letters after ESC do.
int printableBytes(std::string_view text) {
  int n = 0;
  for (const char c : text) n += static_cast<unsigned char>(c) >= 32;
  return n;
}

class LineText {
 public:
  explicit LineText(int printedBefore = 0) : col_(printedBefore) { s_.reserve(kCols + 16); }
  LineText& at(int column, std::string_view text) {
    if (col_ < column - 1) blanks(column - 1 - col_);
    return add(text);
  }
  LineText& add(std::string_view text) {
    s_.append(text);
    col_ += printableBytes(text);
    return *this;
  }
  LineText& blanks(int n) {
    s_.append(static_cast<size_t>(n), ' ');
    col_ += n;
    return *this;
  }
  int column() const { return col_; }  // printable bytes so far
  const std::string& str() const& { return s_; }
  std::string str() && { return std::move(s_); }

 private:
  std::string s_;
  int col_;
};

// A printer line composed from the column the printer line already holds.
LineText onLine(Machine& m) { return LineText(m.printer.column()); }

// The column where a text of length len starts when centred on width w.
int centred(int w, size_t len) { return roundHalfEven((w - static_cast<double>(len)) / 2.0); }

std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", ((v % 100) + 100) % 100);
  return b;
}

// A text and the column it starts at; the line is composed against whatever column the
// line already holds.
struct Placed {
  int column = 1;
  std::string text;
};

struct HeaderTexts {
  std::string fileName;  // "FILE NAME: " + the data file
  std::string date;      // "PRINTOUT DATE: ..." at column 1
  std::string time;      // "PRINTOUT TIME: ..." at column 57
  Placed title;          // the set name's title, centred
  Placed byLine;
  Placed period;  // "for the PERIOD of ...", centred
};

HeaderTexts headerTexts(Machine& m, const Report::State& st, const Ledger& ledger, const CategoryTable& cat,
                        ReportPartKind part) {
  HeaderTexts h;
  h.fileName = "FILE NAME: " + trimRight(ledger.path());
  const std::tm now = m.scr.console().clock().localNow();
  h.date = "PRINTOUT DATE: " + two(now.tm_mon + 1) + "-" + two(now.tm_mday) + "-" + two(now.tm_year + 1900);
  h.time = "PRINTOUT TIME: " + two(now.tm_hour) + ":" + two(now.tm_min) + ":" + two(now.tm_sec);
  const std::string title = reportSetName(cat.categorySetName) + " EXPENDITURE REPORT";
  h.title = {centred(80, title.size()), title};
  h.byLine = part == ReportPartKind::Main ? Placed{25, "by MAIN DISPERSEMENT CATEGORY"}
                                          : Placed{26, "by SUB-DISPERSEMENT CATEGORY"};
  const std::string period = "for the PERIOD of " + st.periodText;
  h.period = {centred(80, period.size()), period};
  return h;
}

std::string endLineText(const Report::State& st, ReportPartKind part, int printedBefore = 0) {
  if (part == ReportPartKind::Main) return LineText(printedBefore).at(kMainEndColumn, kMainEndPrefix + st.periodText).str();
  return LineText(printedBefore).at(kSubEndColumn, kSubEndPrefix + st.periodText).str();
}

// "<set name> INCOME   = " with the value field at the given column.
std::string sumLine(int printedBefore, const std::string& prefix, const std::string& setName, const char* label,
                    double value, int valueColumn, const std::string& suffix) {
  return LineText(printedBefore).add(prefix + setName + label).at(valueColumn, kSumPicture.format(value)).add(suffix).str();
}

}  // namespace

size_t pageEndMark(std::string_view row) {
  // The end line is all the report's own text: its prefix at its column, the period text
  // (digits, "/" and " THRU ") and the "^". No row holding a payee, a category name or a file
  // name can begin this way, so a "^" in such a row stays a character.
  for (const auto& [column, prefix] :
       {std::pair{kMainEndColumn, &kMainEndPrefix}, std::pair{kSubEndColumn, &kSubEndPrefix}}) {
    const std::string start = std::string(static_cast<size_t>(column - 1), ' ') + *prefix;
    if (row.substr(0, start.size()) == start) return row.find('^', start.size());
  }
  return std::string_view::npos;
}

// A detail line is composed as a LineText composes, in room of its own: a report lists
// thousands. Its longest: blanks to column 45, then a check number, "--", a date, "----", an
// amount, the payee and its blanks (28 + 28).
std::string_view DetailLine::compose(const Transactions& trc, int slot, int dataYear, int printedBefore) {
  if (printedBefore == 0 && composeAtOwnColumns(trc, slot, dataYear)) return {text_, size_};
  static_assert(sizeof text_ >= 45 + kMaxPictureText + 2 + kMaxDateText + 4 + kMaxPictureText + 2 * kPayeeSize);
  size_ = 0;
  column_ = printedBefore;
  if (trc.trcCheckNo[slot] <= 0) printable(8, "DEPOSIT");
  else number(7, kCheckPicture, static_cast<double>(trc.trcCheckNo[slot]));
  printable(16, "--");
  padTo(19);
  const char* end = putDateText(text_ + size_, trc.trcDate[slot], dataYear);
  column_ += static_cast<int>(end - (text_ + size_));
  size_ = static_cast<size_t>(end - text_);
  printable(28, "----");
  number(33, kAmountPicture, trc.trcAmount[slot]);
  const std::string_view payee = std::string_view(trc.trcPayee[slot]).substr(0, kPayeeSize);
  padTo(46);
  std::memcpy(text_ + size_, payee.data(), payee.size());
  size_ += payee.size();
  column_ += printableBytes(payee);
  const size_t rest = kPayeeSize - payee.size();
  std::memset(text_ + size_, ' ', rest);
  size_ += rest;
  return {text_, size_};
}

// The usual line on a fresh line: each item is no longer than the room before the next
// item's column, so every item stands at its own column, in a line of 45 + 28 characters.
bool DetailLine::composeAtOwnColumns(const Transactions& trc, int i, int dataYear) {
  constexpr size_t kLength = 45 + kPayeeSize;
  std::memset(text_, ' ', kLength);
  if (trc.trcCheckNo[i] <= 0) std::memcpy(text_ + 7, "DEPOSIT", 7);
  else if (kCheckPicture.formatInto(text_ + 6, static_cast<double>(trc.trcCheckNo[i])) > 16 - 7) return false;
  std::memcpy(text_ + 15, "--", 2);
  if (putDateText(text_ + 18, trc.trcDate[i], dataYear) > text_ + 18 + (28 - 19)) return false;
  std::memcpy(text_ + 27, "----", 4);
  if (kAmountPicture.formatInto(text_ + 32, trc.trcAmount[i]) > 46 - 33) return false;
  const std::string_view payee = std::string_view(trc.trcPayee[i]).substr(0, kPayeeSize);
  std::memcpy(text_ + 45, payee.data(), payee.size());
  size_ = kLength;
  return true;
}

void DetailLine::padTo(int column) {
  if (column_ >= column - 1) return;
  const auto n = static_cast<size_t>(column - 1 - column_);
  std::memset(text_ + size_, ' ', n);
  size_ += n;
  column_ = column - 1;
}

void DetailLine::printable(int column, std::string_view text) {
  padTo(column);
  std::memcpy(text_ + size_, text.data(), text.size());
  size_ += text.size();
  column_ += static_cast<int>(text.size());
}

void DetailLine::number(int column, const NumberPicture& picture, double value) {
  padTo(column);
  const size_t n = picture.formatInto(text_ + size_, value);
  column_ += picture.printable() ? static_cast<int>(n) : printableBytes({text_ + size_, n});
  size_ += n;
}

// ---------------------------------------------------------------- printer

PrinterLayout::PrinterLayout(Machine& m, const Report::State& st, const Ledger& ledger, const CategoryTable& cat)
    : m_(m), st_(st), ledger_(ledger), cat_(cat) {}

void PrinterLayout::item(std::string_view bytes) {
  if (bytes.empty()) return;
  runStep(m_, Module::Report, step_, [&] {
    if (int e = m_.printer.print(bytes)) throw KobrError(e, step_);
  });
}

void PrinterLayout::lineEnd() {
  runStep(m_, Module::Report, step_, [&] {
    if (int e = m_.printer.lineEnd()) throw KobrError(e, step_);
  });
}

void PrinterLayout::partHeader(ReportPartKind part) {
  step_ = kStepPrintHeader;
  const HeaderTexts h = headerTexts(m_, st_, ledger_, cat_, part);
  // The first line may share the printer line with set-up codes sent without a line end (or
  // with the reset that ended the previous report): its columns count from there.
  if (st_.epson()) {
    const int c = centred(40, h.fileName.size());
    line(onLine(m_).add(kDoubleOn).at(c + 5, h.fileName).add(kDoubleOff).str());
    lineEnd();
  } else {
    line(onLine(m_).at(centred(80, h.fileName.size()), h.fileName).str());
  }
  line(onLine(m_).add(h.date).at(57, h.time).str());
  lineEnd();
  line(kStars);
  lineEnd();
  for (const Placed* p : {&h.title, &h.byLine, &h.period}) {
    line(onLine(m_).at(p->column, p->text).str());
    lineEnd();
  }
  line(kStars);
  if (!st_.longForm()) lineEnd();
}

void PrinterLayout::categoryHeading(const std::string& name) {
  step_ = kStepPrintHeading;
  if (!st_.longForm()) {
    item(onLine(m_).at(14, name).str());  // the line stays open for the total
    return;
  }
  if (st_.epson()) {
    line(kDoubleOn);
    line(onLine(m_).at(4, name).str());
    line(kDoubleOff);
    lineEnd();
  } else {
    lineEnd();
    line(onLine(m_).at(4, name).str());
    lineEnd();
    lineEnd();
  }
}

void PrinterLayout::detailLine(int slot) {
  step_ = kStepPrintDetail;
  line(line_.compose(ledger_.trc(), slot, ledger_.year(), m_.printer.column()));
}

void PrinterLayout::categoryTotal(double categoryTotal) {
  step_ = kStepPrintTotal;
  if (!st_.longForm()) {
    line(onLine(m_).at(53, kSumPicture.format(categoryTotal)).str());
    return;
  }
  const std::string total = "TOTAL = " + kTotalPicture.format(categoryTotal);
  line(kDashes42);
  line(st_.epson() ? kDoubleOn + total : total);
  line(st_.epson() ? kDoubleOff + kDashes42 : kDashes42);
  lineEnd();
  line(kStars);
}

void PrinterLayout::totalsBlock(double income, double expenses) {
  step_ = kStepPrintTotals;
  const bool e = st_.epson();
  const std::string setName = reportSetName(cat_.categorySetName);
  if (!st_.longForm()) {
    lineEnd();
    line(kStars);
  }
  lineEnd();
  line(e ? kDashes68 + kDoubleOn : kDashes68);
  line(sumLine(m_.printer.column(), "", setName, " INCOME   = ", income, 23, ""));
  // The two runs go out with no line end between them: the line width breaks them apart.
  item(e ? kDoubleOff + kDashes68 : kDashes68);
  line(e ? kDashes68 + kDoubleOn : kDashes68);
  line(sumLine(m_.printer.column(), "", setName, " EXPENSES = ", expenses, 23, ""));
  line(e ? kDoubleOff + kDashes68 : kDashes68);
  lineEnd();
  line(kStars);
  lineEnd();
}

void PrinterLayout::endLine(ReportPartKind part) {
  step_ = kStepPrintEndLine;
  item(endLineText(st_, part, m_.printer.column()));  // the form feed after it ends the line
}

void PrinterLayout::partSeparator() {
  step_ = kStepPrintSeparator;
  line(kFormFeed);
}

void PrinterLayout::endOfReport() {
  step_ = kStepPrintEndOfReport;
  line(kFormFeed);
  Screen& s = m_.scr;
  const ColourScheme& c = m_.colours;
  for (int r = 22; r <= 24; ++r) s.put(r, 1, c.textColor, 0, std::string(79, ' '));
  s.put(23, 21, c.textColor, 0, "END OF REPORT FOR ");
  s.setColor(c.fieldForeground, c.fieldBackground);
  s.printText(" " + st_.periodText + " ");
  s.setColor(c.textColor, 0);
  if (st_.epson()) item(epson::kReset);
  endPrintJob(m_);
}

// ---------------------------------------------------------------- screen

ScreenLayout::ScreenLayout(Machine& m, Report::State& st, const Ledger& ledger, const CategoryTable& cat)
    : m_(m), st_(st), ledger_(ledger), cat_(cat) {}

void ScreenLayout::write(std::string_view text) {
  Screen& s = m_.scr;
  s.locate(st_.frameRow, 1);
  s.setColor(m_.colours.promptColor, 0);
  s.printText(text.substr(0, kCols));  // never past column 80: no wrap, no scroll
  st_.frameHasText = true;
}

void ScreenLayout::nextRow() {
  ++st_.frameRow;
  nextFrameRow(m_, st_);
}

void ScreenLayout::frameBreak() {
  // A frame that has just been stored and holds nothing yet is not stored again empty.
  if (st_.frameRow == 1 && !st_.frameHasText) return;
  st_.frameRow = 25;
  nextFrameRow(m_, st_);
}

void ScreenLayout::frameOpening() {
  write(".");
  nextRow();
  write(kStars);
  nextRow();
  write(".");
  nextRow();
}

void ScreenLayout::partHeader(ReportPartKind part) {
  Screen& s = m_.scr;
  s.setColor(m_.colours.promptColor, 0);
  s.clearScreen();
  const HeaderTexts h = headerTexts(m_, st_, ledger_, cat_, part);
  std::vector<std::string> rows;
  if (st_.epson()) {
    rows.push_back(LineText().add("{").at(centred(40, h.fileName.size()) + 1, h.fileName).add("}").str());
    rows.push_back(".");
  } else {
    rows.push_back(LineText().at(centred(80, h.fileName.size()), h.fileName).str());
  }
  const auto placed = [](const Placed& p) { return LineText().at(p.column, p.text).str(); };
  for (const std::string& r : {LineText().add(h.date).at(57, h.time).str(), std::string("."), kStars, std::string("."),
                               placed(h.title), std::string("."), placed(h.byLine), std::string("."), placed(h.period)})
    rows.push_back(r);
  for (size_t i = 0; i < rows.size(); ++i) {
    st_.frameRow = static_cast<int>(i) + 1;
    write(rows[i]);
  }
  frameBreak();
  frameOpening();
}

void ScreenLayout::categoryHeading(const std::string& name) {
  if (!st_.longForm()) {
    openLine_ = LineText().at(14, name).str();
    write(openLine_);
    return;
  }
  write(st_.epson() ? LineText().add("{").at(5, name).add("}").str() : LineText().at(5, name).str());
  nextRow();
  write(".");
  nextRow();
  write(".");
  nextRow();
}

void ScreenLayout::detailLine(int slot) {
  write(line_.compose(ledger_.trc(), slot, ledger_.year(), 0));
  nextRow();
}

void ScreenLayout::categoryTotal(double categoryTotal) {
  if (!st_.longForm()) {
    LineText t;
    t.add(openLine_).at(53, kSumPicture.format(categoryTotal));
    write(t.str());
    nextRow();
    return;
  }
  const std::string total = "TOTAL = " + kTotalPicture.format(categoryTotal);
  write(kDashes42);
  nextRow();
  write(st_.epson() ? "{" + total + "}" : total);
  nextRow();
  write(kDashes42);
  frameBreak();
  frameOpening();
}

void ScreenLayout::totalsBlock(double income, double expenses) {
  if (!st_.longForm()) {
    frameBreak();
    frameOpening();
  }
  const std::string setName = reportSetName(cat_.categorySetName);
  const std::string open = st_.epson() ? "{" : "";
  const std::string close = st_.epson() ? "}" : "";
  const std::string rows[] = {
      kDashes68,
      sumLine(0, open, setName, " INCOME   = ", income, 24, close),
      kDashes68,
      kDashes68,
      sumLine(0, open, setName, " EXPENSES = ", expenses, 24, close),
      kDashes68,
      ".",
      kStars,
      ".",
  };
  for (const std::string& r : rows) {
    write(r);
    nextRow();
  }
}

void ScreenLayout::endLine(ReportPartKind part) {
  write(endLineText(st_, part) + "^");
  frameBreak();
}

}  // namespace kobr
