#include "search/listing.h"

#include <algorithm>

#include "register/numform.h"
#include "shell/errors.h"
#include "shell/machine.h"

namespace kobr {

const char* const kScreenColumnHeader =
    " TRC#    DATE   CHECK#/DEP     AMOUNT   ISSUED TO                       BALANCE ";
const char* const kPrinterColumnHeader =
    "TRC#     DATE   CHECK#/DEP    AMOUNT    ISSUED TO                      BALANCE ";

namespace {

// Location numbers shown in the error box when the printer fails.
constexpr int kLocHeading = 501;
constexpr int kLocLine = 502;
constexpr int kLocNewPage = 503;
constexpr int kLocLastPage = 504;
constexpr int kLocEndJob = 505;

constexpr int kScreenPage = 11;   // transactions between MORE? questions
constexpr int kPrinterPage = 30;  // transactions per printed page
constexpr const char* kCrLf = "\r\n";

// Pads with blanks up to (not including) column `col`; a text already past it goes on as is.
void tabTo(std::string& s, int col) {
  if (static_cast<int>(s.size()) < col - 1) s.resize(static_cast<size_t>(col - 1), ' ');
}

char upperAscii(uint8_t c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }

}  // namespace

std::string listingLineText(const SearchData& d, int i) {
  const Transactions& t = d.trc;
  const auto k = static_cast<size_t>(i);
  const int date = t.trcDate[k];
  const int month = (date >= 0 ? date : date - 99) / 100;  // whole part, rounded down
  const int day = date - 100 * month;

  std::string s = numberText(static_cast<long long>(i));
  tabTo(s, 8);
  s += formatPicture("##", month);
  s += formatPicture("/##", day);
  s += formatPicture("/##", d.dataYear);
  if (t.trcCheckNo[k] == 0) {
    tabTo(s, 18);
    s += "DEPOSIT";
  } else {
    tabTo(s, 17);
    s += numberText(static_cast<long long>(t.trcCheckNo[k]));
  }
  tabTo(s, 28);
  s += "$" + formatPicture("######.##", t.trcAmount[k]);
  tabTo(s, 41);
  s += t.trcPayee[k];
  tabTo(s, 70);
  s += "$" + formatPicture("######.## ", t.trcBalance[k]);
  return s;
}

void Listing::printItem(int location, const std::string& bytes) {
  jobOpen_ = true;
  try {
    runStep(m_, Module::Main, location, [&] {
      if (int e = m_.printer.print(bytes)) throw KobrError(e, location);
    });
  } catch (const BackToMainMenu&) {
    // The listing is abandoned; whatever reached the printer is one finished job.
    m_.printer.endJob();
    jobOpen_ = false;
    throw;
  }
}

void Listing::endPrintJob() {
  if (!jobOpen_) return;
  jobOpen_ = false;
  runStep(m_, Module::Main, kLocEndJob, [&] {
    if (int e = m_.printer.endJob()) throw KobrError(e, kLocEndJob);
  });
}

void Listing::setUp() {
  Screen& s = m_.scr;
  const ColourScheme& c = m_.colours;

  s.setColor(c.textColor, 0);
  s.clearScreen();
  struct Run {
    int colour;
    const char* text;
  };
  const Run question[] = {{c.textColor, "("},  {15, "S"}, {c.textColor, ")creen only / ("},
                          {15, "P"},           {c.textColor, ")rint too / Print ("},
                          {15, "C"},           {c.textColor, ")ontinuous"}};
  s.locate(10, 15);
  for (const Run& r : question) {
    s.setColor(r.colour, 0);
    s.printText(r.text);
  }
  st_.outputMode = std::string(1, upperAscii(s.readChar()));

  if (st_.listFrom <= 1) st_.listFrom = 0;

  s.setColor(c.textColor, 0);
  s.clearScreen();
  s.put(1, 30, 15, 0, "BALANCE: $ ");
  s.setColor(c.fieldForeground, c.fieldBackground);
  s.printText(formatPicture(" ######.## ", d_.yourBalance));
  s.setColor(c.textColor, 0);
  s.printLine();
  s.printLine();
  s.put(3, 1, c.textColor, 0, kScreenColumnHeader);
  if (printing()) printItem(kLocHeading, std::string(kPrinterColumnHeader) + kCrLf + kCrLf);
  s.put(4, 1, c.textColor, 0, std::string(80, '\xC4'));
  if (d_.colorDisplay)
    s.put(25, 1, c.promptColor, c.frameColor, kScreenColumnHeader);
  else
    s.put(25, 1, c.fieldForeground, c.fieldBackground, kScreenColumnHeader);
  s.setColor(c.textColor, 0);
  s.locate(5, 1);

  st_.screenLines = 0;
  st_.printLines = 0;
}

void Listing::cutShort() {
  st_.listIndex = st_.listTo;
  if (printing()) {
    printItem(kLocLastPage, std::string("\f") + kCrLf);
    endPrintJob();
  }
  st_.outputMode = "S";
  if (st_.listKind != 0) {
    st_.listIndex = d_.trcCount;
    st_.listKind = 0;
    st_.moreAnswer.clear();
  }
}

void Listing::oneLine() {
  Screen& s = m_.scr;
  const ColourScheme& c = m_.colours;
  const int i = st_.listIndex;

  const std::string line = listingLineText(d_, i);
  s.setColor(c.fieldForeground, c.fieldBackground);
  s.locate(s.cursorRow(), 1);
  s.printText(line);
  s.setColor(c.textColor, 0);
  s.printLine();
  s.printLine();
  if (printing()) printItem(kLocLine, line + kCrLf + kCrLf);

  ++st_.screenLines;
  ++st_.printLines;
  if (st_.listKind == 1) st_.searchTotal += d_.trc.trcAmount[static_cast<size_t>(i)];

  if (st_.printLines >= kPrinterPage && printing()) {
    printItem(kLocNewPage, std::string("\f") + kPrinterColumnHeader + kCrLf + kCrLf);
    st_.printLines = 0;
  }

  if (st_.outputMode == "C") {
    st_.screenLines = 0;
    const auto key = s.pollKey();
    if (key && key->ch == 27) {
      cutShort();
      return;
    }
  }

  if (st_.screenLines >= kScreenPage) {
    s.printLine();
    s.put(24, 1, c.textColor, 0, "MORE? (");
    s.setColor(15, 0);
    s.printText("Y/N");
    s.setColor(c.textColor, 0);
    s.printText(")");
    st_.moreAnswer = std::string(1, upperAscii(s.readChar()));
    st_.screenLines = 0;
    if (st_.moreAnswer == "N")
      cutShort();
    else
      s.printLine();  // the next transaction goes below the question
  }
}

void Listing::endPlainList() {
  if (printing()) {
    printItem(kLocLastPage, std::string("\f") + kCrLf);
    st_.outputMode = "S";
  }
  endPrintJob();
  st_.searchTotal = 0;
}

void Listing::listRange(int from, int to) {
  st_.listKind = 0;
  st_.listFrom = from;
  st_.listTo = std::min(to, kArraySize - 1);
  setUp();
  for (st_.listIndex = st_.listFrom; st_.listIndex <= st_.listTo; ++st_.listIndex) oneLine();
  endPlainList();
}

void Listing::startListing() {
  setUp();
  oneLine();
  st_.foundAny = true;
}

void Listing::listOneLine() {
  oneLine();
  st_.foundAny = true;
}

void Listing::finishSearch() { endPrintJob(); }

}  // namespace kobr
