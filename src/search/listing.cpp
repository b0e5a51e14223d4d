/*
 * Turns ledger transactions into lines of text and sends them to the screen and, when the user
 * chose it, to the printer. A listing begins with setUp, which asks for the output and writes the
 * headings, and then calls oneLine for each transaction. Loop position, page counters and output
 * mode sit in the ListingState shared with the searches. Printer output goes through printItem,
 * which marks a job open until endPrintJob closes it.
 */
#include "search/listing.h"

#include <algorithm>

#include "core/errors.h"
#include "core/keys.h"
#include "core/machine.h"
#include "core/numform.h"
#include "core/strings.h"
#include "core/text.h"
#include "search/search_steps.h"

namespace kobr {

const char* const kScreenColumnHeader = " TRC#    DATE   CHECK#/DEP     AMOUNT   ISSUED TO                       BALANCE ";
const char* const kPrinterColumnHeader = "TRC#     DATE   CHECK#/DEP    AMOUNT    ISSUED TO                      BALANCE ";

namespace {

constexpr int kScreenPage = 11;   // transactions between MORE? questions
constexpr int kPrinterPage = 30;  // transactions per printed page
constexpr const char* kCrLf = "\r\n";

// Pads with blanks up to (not including) column `col`; a text already past it goes on as is.
void tabTo(std::string& s, int col) {
  if (static_cast<int>(s.size()) < col - 1) s.resize(static_cast<size_t>(col - 1), ' ');
}

}  // namespace

std::string listingLineText(const Ledger& ledger, int i) {
  const Transactions& t = ledger.trc();
  const MonthDay date = monthDayOf(t.trcDate[i]);

  // numberText puts a sign place first: transaction 12 gives " 12 ", and three more blanks bring
  // the date to column 8.
  std::string s = numberText(static_cast<long long>(i));
  tabTo(s, 8);
  s += formatPicture("##", date.month);
  s += formatPicture("/##", date.day);
  s += formatPicture("/##", ledger.year());
  if (t.trcCheckNo[i] == 0) {
    tabTo(s, 18);
    s += "DEPOSIT";
  } else {
    // Starts one column before DEPOSIT because the sign place of numberText fills column 17, so
    // the digits begin at 18.
    tabTo(s, 17);
    s += numberText(static_cast<long long>(t.trcCheckNo[i]));
  }
  tabTo(s, 28);
  s += '$' + formatPicture("######.##", t.trcAmount[i]);
  tabTo(s, 41);
  s += t.trcPayee[i];
  tabTo(s, 70);
  // "$" and ten picture places take columns 70 to 80, so a line whose values all fit is 80
  // characters long.
  s += '$' + formatPicture("######.## ", t.trcBalance[i]);
  return s;
}

void Listing::printItem(int location, const std::string& bytes) {
  // Set before printing, so a job that fails at its first item still counts as open for
  // endPrintJob.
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
  // Cleared before the step, so an exception from it leaves no job marked open. A second call, as
  // after cutShort, returns at once.
  jobOpen_ = false;
  runStep(m_, Module::Main, kStepListingEndJob, [&] {
    if (int e = m_.printer.endJob()) throw KobrError(e, kStepListingEndJob);
  });
}

void Listing::setUp() {
  Screen& s = m_.scr;
  const ColourScheme& c = m_.colours;

  s.setColor(c.textColor, 0);
  s.clearScreen();
  printPieces(s, c, {{10, 15, Ink::Text, "(~S~)creen only / (~P~)rint too / Print (~C~)ontinuous"}});
  st_.outputMode = outputModeOfKey(upper(s.readChar()));

  // Start numbers 0 and 1 both begin at entry 0. listRange reads listFrom for its loop after this
  // change, so setUp has to run first.
  if (st_.listFrom <= 1) st_.listFrom = 0;

  s.setColor(c.textColor, 0);
  s.clearScreen();
  s.put(1, 30, kBrightColor, 0, "BALANCE: $ ");
  s.setColor(c.fieldForeground, c.fieldBackground);
  s.printText(formatPicture(" ######.## ", ledger_.yourBalance()));
  s.setColor(c.textColor, 0);
  s.printLine();
  s.printLine();
  s.put(3, 1, c.textColor, 0, kScreenColumnHeader);
  if (printing()) printItem(kStepListingHeading, std::string(kPrinterColumnHeader) + kCrLf + kCrLf);
  s.put(4, 1, c.textColor, 0, std::string(80, '\xC4'));
  if (colorDisplay_) s.put(25, 1, c.promptColor, c.frameColor, kScreenColumnHeader);
  else s.put(25, 1, c.fieldForeground, c.fieldBackground, kScreenColumnHeader);
  s.setColor(c.textColor, 0);
  s.locate(5, 1);

  st_.screenLines = 0;
  st_.printLines = 0;
}

// Ends a listing early by moving listIndex, the loop variable of listRange, to its last value. The
// printer part has to come before outputMode is reset, since printing() reads it; endPlainList
// then finds ScreenOnly and sends no second form feed.
void Listing::cutShort() {
  st_.listIndex = st_.listTo;
  if (printing()) {
    printItem(kStepListingLastPage, std::string("\f") + kCrLf);
    endPrintJob();
  }
  st_.outputMode = OutputMode::ScreenOnly;
  if (st_.listKind != 0) {
    // searchAll copies listIndex into its own counter, so the last transaction number ends that
    // loop too.
    st_.listIndex = ledger_.trcCount();
    st_.listKind = 0;
    st_.moreAnswer.clear();
  }
}

void Listing::oneLine() {
  Screen& s = m_.scr;
  const ColourScheme& c = m_.colours;
  const int i = st_.listIndex;

  const std::string line = listingLineText(ledger_, i);
  s.setColor(c.fieldForeground, c.fieldBackground);
  s.locate(s.cursorRow(), 1);
  s.printText(line);
  s.setColor(c.textColor, 0);
  s.printLine();
  s.printLine();
  if (printing()) printItem(kStepListingLine, line + kCrLf + kCrLf);

  ++st_.screenLines;
  ++st_.printLines;
  if (st_.listKind == 1) st_.searchTotal += ledger_.trc().trcAmount[i];

  if (st_.printLines >= kPrinterPage && printing()) {
    printItem(kStepListingNewPage, std::string("\f") + kPrinterColumnHeader + kCrLf + kCrLf);
    st_.printLines = 0;
  }

  // Zeroing screenLines keeps MORE? from coming up, so Esc is polled after each transaction as the
  // way to stop.
  if (st_.outputMode == OutputMode::PrintContinuous) {
    st_.screenLines = 0;
    const auto pressed = s.pollKey();
    if (pressed && pressed->ch == key::kEsc) {
      cutShort();
      return;
    }
  }

  if (st_.screenLines >= kScreenPage) {
    s.printLine();
    printPieces(s, c, {{24, 1, Ink::Text, "MORE? (~Y/N~)"}});
    st_.moreAnswer = std::string(1, upper(s.readChar()));
    st_.screenLines = 0;
    if (st_.moreAnswer == "N") cutShort();
    else s.printLine();  // the next transaction goes below the question
  }
}

void Listing::endPlainList() {
  if (printing()) {
    printItem(kStepListingLastPage, std::string("\f") + kCrLf);
    st_.outputMode = OutputMode::ScreenOnly;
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
