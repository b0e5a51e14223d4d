// How each report element looks on the printer and in the screen frames.
#include <cstdio>
#include <vector>

#include "report/kobrpr18.h"
#include "register/numform.h"
#include "shell/errors.h"
#include "shell/machine.h"

namespace kobr {

namespace {

const std::string kEsc = "\x1b";
const std::string kDoubleOn = kEsc + "W1";
const std::string kDoubleOff = kEsc + "W0";
const std::string kInitialise = kEsc + "@";
const std::string kFormFeed = "\f";

const std::string kStars(79, '*');
const std::string kDashes42(42, '-');
const std::string kDashes68(68, '-');

// A line composed by columns. The column counts the bytes of code 32 and above, so control
// bytes (ESC) do not move it while the letters after ESC do.
class LineText {
 public:
  explicit LineText(int printedBefore = 0) : col_(printedBefore) {}
  LineText& at(int column, std::string_view text) {
    while (col_ < column - 1) {
      s_.push_back(' ');
      ++col_;
    }
    return add(text);
  }
  LineText& add(std::string_view text) {
    for (char c : text) {
      s_.push_back(c);
      if (static_cast<unsigned char>(c) >= 32) ++col_;
    }
    return *this;
  }
  int column() const { return col_; }  // printable bytes so far
  const std::string& str() const { return s_; }

 private:
  std::string s_;
  int col_;
};

// The column where a text of length len starts when centred on width w.
int centred(int w, size_t len) { return roundHalfEven((w - static_cast<double>(len)) / 2.0); }

std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", ((v % 100) + 100) % 100);
  return b;
}

std::string trimmedRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct HeaderTexts {
  std::string fileName;   // "FILE NAME: " + the data file
  std::string dateTime;   // "PRINTOUT DATE: ..." with "PRINTOUT TIME: ..." at column 57
  std::string title;      // the set name's title, centred
  std::string byLine;
  std::string period;     // "for the PERIOD of ...", centred
};

HeaderTexts headerTexts(Machine& m, const Report::State& st, const ReportInput& in, ReportPartKind part) {
  HeaderTexts h;
  h.fileName = "FILE NAME: " + trimmedRight(in.dataFilePath);
  const std::tm now = m.scr.console().clock().localNow();
  const std::string date = two(now.tm_mon + 1) + "-" + two(now.tm_mday) + "-" + two(now.tm_year + 1900);
  const std::string time = two(now.tm_hour) + ":" + two(now.tm_min) + ":" + two(now.tm_sec);
  h.dateTime = LineText().add("PRINTOUT DATE: " + date).at(57, "PRINTOUT TIME: " + time).str();
  const std::string title = reportSetName(in.cat.categorySetName) + " EXPENDITURE REPORT";
  h.title = LineText().at(centred(80, title.size()), title).str();
  h.byLine = part == ReportPartKind::Main ? LineText().at(25, "by MAIN DISPERSEMENT CATEGORY").str()
                                          : LineText().at(26, "by SUB-DISPERSEMENT CATEGORY").str();
  const std::string period = "for the PERIOD of " + st.periodText;
  h.period = LineText().at(centred(80, period.size()), period).str();
  return h;
}

std::string endLineText(const Report::State& st, ReportPartKind part) {
  if (part == ReportPartKind::Main)
    return LineText().at(7, "END OF MAIN DISPERSEMENT CATEGORY REPORT FOR " + st.periodText).str();
  return LineText().at(12, "END OF SUB-DISPERSEMENT REPORT FOR " + st.periodText).str();
}

// "<set name> INCOME   = " with the value field at the given column.
std::string sumLine(const std::string& prefix, const std::string& setName, const char* label, double value,
                    int valueColumn, const std::string& suffix) {
  return LineText().add(prefix + setName + label).at(valueColumn, formatPicture("#,###,###.##", value)).add(suffix).str();
}

}  // namespace

std::string detailLineText(const Transactions& trc, int slot, int dataYear) {
  const auto i = static_cast<size_t>(slot);
  LineText t;
  if (trc.trcCheckNo[i] <= 0) t.at(8, "DEPOSIT");
  else t.at(7, formatPicture("########", static_cast<double>(trc.trcCheckNo[i])));
  t.at(16, "--");
  const int d = trc.trcDate[i];
  const int month = d / 100;
  t.at(19, std::to_string(month) + "/" + std::to_string(d - 100 * month) + "/" + std::to_string(dataYear));
  t.at(28, "----");
  t.at(33, formatPicture("###,###.##", trc.trcAmount[i]));
  std::string payee = trc.trcPayee[i].substr(0, std::min<size_t>(kPayeeSize, trc.trcPayee[i].size()));
  payee.resize(kPayeeSize, ' ');
  t.at(46, payee);
  return t.str();
}

// ---------------------------------------------------------------- printer

PrinterLayout::PrinterLayout(Machine& m, const Report::State& st, const ReportInput& in) : m_(m), st_(st), in_(in) {}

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
  step_ = kLocPrintHeader;
  const HeaderTexts h = headerTexts(m_, st_, in_, part);
  if (st_.epson()) {
    const int c = centred(40, h.fileName.size());
    line(LineText().add(kDoubleOn).at(c + 5, h.fileName).add(kDoubleOff).str());
    lineEnd();
  } else {
    line(LineText().at(centred(80, h.fileName.size()), h.fileName).str());
  }
  line(h.dateTime);
  lineEnd();
  line(kStars);
  lineEnd();
  line(h.title);
  lineEnd();
  line(h.byLine);
  lineEnd();
  line(h.period);
  lineEnd();
  line(kStars);
  if (!st_.longForm()) lineEnd();
}

void PrinterLayout::categoryHeading(const std::string& name) {
  step_ = kLocPrintHeading;
  if (!st_.longForm()) {
    const LineText t = LineText().at(14, name);
    openColumn_ = t.column();
    item(t.str());
    return;
  }
  if (st_.epson()) {
    line(kDoubleOn);
    line(LineText().at(4, name).str());
    line(kDoubleOff);
    lineEnd();
  } else {
    lineEnd();
    line(LineText().at(4, name).str());
    lineEnd();
    lineEnd();
  }
}

void PrinterLayout::detailLine(int slot) {
  step_ = kLocPrintDetail;
  line(detailLineText(in_.trc, slot, in_.dataYear));
}

void PrinterLayout::categoryTotal(double categoryTotal) {
  step_ = kLocPrintTotal;
  if (!st_.longForm()) {
    line(LineText(openColumn_).at(53, formatPicture("#,###,###.##", categoryTotal)).str());
    return;
  }
  const std::string total = "TOTAL = " + formatPicture(" #,###,###.##", categoryTotal);
  line(kDashes42);
  line(st_.epson() ? kDoubleOn + total : total);
  line(st_.epson() ? kDoubleOff + kDashes42 : kDashes42);
  lineEnd();
  line(kStars);
}

void PrinterLayout::totalsBlock(double income, double expenses) {
  step_ = kLocPrintTotals;
  const bool e = st_.epson();
  const std::string setName = reportSetName(in_.cat.categorySetName);
  if (!st_.longForm()) {
    lineEnd();
    line(kStars);
  }
  lineEnd();
  line(e ? kDashes68 + kDoubleOn : kDashes68);
  line(sumLine("", setName, " INCOME   = ", income, 23, ""));
  // The two runs go out with no line end between them: the line width breaks them apart.
  item(e ? kDoubleOff + kDashes68 : kDashes68);
  line(e ? kDashes68 + kDoubleOn : kDashes68);
  line(sumLine("", setName, " EXPENSES = ", expenses, 23, ""));
  line(e ? kDoubleOff + kDashes68 : kDashes68);
  lineEnd();
  line(kStars);
  lineEnd();
}

void PrinterLayout::endLine(ReportPartKind part) {
  step_ = kLocPrintEndLine;
  item(endLineText(st_, part));  // the form feed after it ends the line
}

void PrinterLayout::partSeparator() {
  step_ = kLocPrintSeparator;
  line(kFormFeed);
}

void PrinterLayout::endOfReport() {
  step_ = kLocPrintEndOfReport;
  line(kFormFeed);
  Screen& s = m_.scr;
  const ColourScheme& c = m_.colours;
  for (int r = 22; r <= 24; ++r) s.put(r, 1, c.textColor, 0, std::string(79, ' '));
  s.put(23, 21, c.textColor, 0, "END OF REPORT FOR ");
  s.setColor(c.fieldForeground, c.fieldBackground);
  s.printText(" " + st_.periodText + " ");
  s.setColor(c.textColor, 0);
  if (st_.epson()) item(kInitialise);
  endPrintJob(m_);
}

// ---------------------------------------------------------------- screen

ScreenLayout::ScreenLayout(Machine& m, Report::State& st, const ReportInput& in) : m_(m), st_(st), in_(in) {}

void ScreenLayout::write(const std::string& text) {
  Screen& s = m_.scr;
  s.locate(st_.frameRow, 1);
  s.setColor(m_.colours.promptColor, 0);
  s.printText(std::string_view(text).substr(0, kCols));  // never past column 80: no wrap, no scroll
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
  const HeaderTexts h = headerTexts(m_, st_, in_, part);
  std::vector<std::string> rows;
  if (st_.epson()) {
    rows.push_back(LineText().add("{").at(centred(40, h.fileName.size()) + 1, h.fileName).add("}").str());
    rows.push_back(".");
  } else {
    rows.push_back(LineText().at(centred(80, h.fileName.size()), h.fileName).str());
  }
  for (const std::string& r : {h.dateTime, std::string("."), kStars, std::string("."), h.title, std::string("."),
                               h.byLine, std::string("."), h.period})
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
  write(detailLineText(in_.trc, slot, in_.dataYear));
  nextRow();
}

void ScreenLayout::categoryTotal(double categoryTotal) {
  if (!st_.longForm()) {
    LineText t;
    t.add(openLine_).at(53, formatPicture("#,###,###.##", categoryTotal));
    write(t.str());
    nextRow();
    return;
  }
  const std::string total = "TOTAL = " + formatPicture(" #,###,###.##", categoryTotal);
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
  const std::string setName = reportSetName(in_.cat.categorySetName);
  const std::string open = st_.epson() ? "{" : "";
  const std::string close = st_.epson() ? "}" : "";
  const std::string rows[] = {
      kDashes68,
      sumLine(open, setName, " INCOME   = ", income, 24, close),
      kDashes68,
      kDashes68,
      sumLine(open, setName, " EXPENSES = ", expenses, 24, close),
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
