// KOBRPR18: the report's set-up (the existing report, the period, the choices and the printer
// questions) and the hand-over to the body.
#include "report/report.h"

#include <cctype>
#include <span>

#include "core/errors.h"
#include "core/inpstr.h"
#include "core/machine.h"
#include "core/period.h"
#include "core/text.h"
#include "platform/printlayout.h"
#include "report/report_state.h"

namespace kobr {

namespace {

// The existing-report question.
constexpr Piece kViewQuestion = {10, 6, Ink::Prompt,
                                 "A Report File Exists on disk...Would You Like to View the File? (~Y/N~)"};

// The checking screen.
// clang-format off: one piece a line, as the screen has them
constexpr Piece kChecking[] = {
    {8, 35, Ink::Text, "by CATEGORY"},
    {10, 26, Ink::Prompt, "Checking"},
    {0, 0, Ink::Blink, " -->"},
    {0, 0, Ink::Prompt, "~ START~ and~ END~ Dates"},
};
// clang-format on

// Sets the choice from an upper-cased key; false for a key that is not one of its answers.
template <class Answer, std::optional<Answer> (*ofKey)(char), Answer Report::State::*setting>
bool takeAnswer(Report::State& st, char key) {
  const std::optional<Answer> a = ofKey(key);
  if (a) st.*setting = *a;
  return a.has_value();
}

// The three choices: question, answer cell, and the setting an accepted key gives.
struct Choice {
  Piece question;
  int answerRow, answerCol;
  bool (*take)(Report::State&, char key);
};
const Choice kChoices[] = {
    {{13, 23, Ink::Text, "(~M~)ain, (~S~)ub or (~B~)oth Categories:"},
     13,
     58,
     takeAnswer<CategoryChoice, categoryChoiceOfKey, &Report::State::categoryChoice>},
    {{15, 29, Ink::Text, "(~L~)ong or (~S~)hort Form:"},
     15,
     52,
     takeAnswer<ReportForm, reportFormOfKey, &Report::State::reportForm>},
    {{17, 26, Ink::Text, "(~S~)creen Only, (~P~)rint Only:"},
     17,
     54,
     takeAnswer<ReportDestination, reportDestinationOfKey, &Report::State::reportDestination>},
};

// The printer questions.
constexpr Piece kEpsonQuestion = {19, 20, Ink::Text, "Is your Printer~ Epson Compatible~ ? <~Y/N~>:"};
constexpr int kEpsonAnswerCol = 61;
constexpr Piece kPrinterReady = {19, 23, Ink::Text, "Do you have Printer Ready ? <~Y/N~>:"};
constexpr int kReadyAnswerCol = 57;
// clang-format off: one piece a line, as the screen has them
constexpr Piece kPrintingLines[] = {
    {22, 26, Ink::Accent, "Press <~ESC~> Key to Stop Printing"},
    {24, 36, Ink::Blink, "PRINTING"},
};
// clang-format on

// Leaving the report from a question (Esc, or "N" at the printer-ready question).
struct LeaveQuestion {};

class ReportSetup {
 public:
  ReportSetup(Machine& m, Report::State& st, const Ledger& ledger, const CategoryTable& cat)
      : m_(m), s_(m.scr), c_(m.colours), st_(st), ledger_(ledger), cat_(cat) {}

  void run() {
    try {
      for (;;) {
        startStep();
        periodEntry();
        checkPeriod();
        for (const Choice& ch : kChoices) askChoice(ch);
        printerQuestions();
        s_.setColor(c_.promptColor, 0);
        if (st_.reportDestination == ReportDestination::ScreenOnly) {
          screenReport();
          continue;  // back to the start step, where the new file is offered
        }
        printReport();
        return;
      }
    } catch (const LeaveQuestion&) {
    }
  }

 private:
  void ink(Ink i) { setInk(s_, c_, i); }
  void draw(const Piece& p) { printPieces(s_, c_, {p}); }
  void draw(std::span<const Piece> pieces) { printPieces(s_, c_, pieces); }
  void window(int left, int top, int right, int bottom) {
    s_.drawWindow(left, top, right, bottom, "", Border::Single, 0, c_.frameColor, 0);
  }
  void clear() {
    s_.setColor(c_.textColor, 0);
    s_.clearScreen();
  }
  static bool isEsc(const DosKey& k) { return !k.extended() && k.ch == key::kEsc; }
  static char upper(const DosKey& k) { return static_cast<char>(kobr::upper(k.ch)); }

  // Waits for one key in the answer cell and shows it there once accepted.
  DosKey answerKey(int row, int col) {
    s_.locate(row, col, true);
    const DosKey k = s_.waitKey();
    s_.showCursor(false);
    return k;
  }
  void showAnswer(int row, int col, char answer) {
    s_.locate(row, col);
    ink(Ink::Field);
    s_.printText(std::string(1, answer));
    s_.locate(row, col);
  }

  // 1. The report file of an earlier screen report, offered for viewing.
  void startStep() {
    for (;;) {
      if (m_.dos.fileExists(kReportFileGeneral)) {
        st_.reportFileName = kReportFileGeneral;
      } else {
        if (!m_.dos.fileExists(kReportFileEpson)) return;
        st_.reportFileName = kReportFileEpson;
      }
      int handle = 0;
      int32_t size = 0;
      // A file that cannot be opened or measured counts as one without frames.
      if (m_.dos.dosOpen(st_.reportFileName, 0, 0, handle) == 0) {
        (void)m_.dos.dosFileSize(handle, size);
        m_.dos.dosClose(handle);
      }
      st_.frameCount = roundHalfEven(static_cast<double>(size) / kFrameBytes);
      clear();
      window(5, 10, 75, 10);
      draw(kViewQuestion);
      for (;;) {
        const DosKey k = s_.waitKey();
        if (isEsc(k)) throw LeaveQuestion{};
        if (upper(k) == 'N') return;
        if (upper(k) == 'Y') break;
      }
      viewReportFile(m_, st_);  // Esc there comes back here
    }
  }

  // 2. The period, until "Y" at "ARE YOU SURE?".
  void periodEntry() {
    const auto date = [](const std::string& text) { return static_cast<int16_t>(leadingNumber(text)); };
    if (askPeriod(
            m_, kReportPeriodDialog, [&](const std::string& t) { st_.reportPeriodStart = date(t); },
            [&](const std::string& t) { st_.reportPeriodEnd = date(t); }) != PeriodAnswer::Confirmed)
      throw LeaveQuestion{};
  }

  // 3. The period narrowed to the dates that occur.
  void checkPeriod() {
    clear();
    window(19, 5, 63, 20);
    const std::string title = ' ' + reportSetName(cat_.categorySetName) + " EXPENDITURE REPORT ";
    s_.locate(6, roundHalfEven((80.0 - static_cast<double>(title.size())) / 2.0));
    ink(Ink::Field);
    s_.printText(title);
    draw(kChecking);
    narrowPeriod(ledger_.trc(), ledger_.trcCount(), st_.reportPeriodStart, st_.reportPeriodEnd);
    st_.periodText = periodTextOf(st_.reportPeriodStart, st_.reportPeriodEnd, ledger_.year());
    s_.locate(10, 21);
    ink(Ink::Prompt);
    s_.printText("for the PERIOD of ");
    ink(Ink::Field);
    s_.printText(" " + st_.periodText + " ");
    s_.setColor(c_.textColor, 0);
  }

  // 4. One of the three letter questions.
  void askChoice(const Choice& ch) {
    draw(ch.question);
    ink(Ink::Field);
    s_.printText(" ");
    for (;;) {
      const DosKey k = answerKey(ch.answerRow, ch.answerCol);
      if (isEsc(k)) throw LeaveQuestion{};
      const char a = upper(k);
      if (ch.take(st_, a)) {
        showAnswer(ch.answerRow, ch.answerCol, a);
        return;
      }
    }
  }

  void askEpson() {
    draw(kEpsonQuestion);
    ink(Ink::Field);
    s_.printText(" ");
    const DosKey k = answerKey(kEpsonQuestion.row, kEpsonAnswerCol);
    if (isEsc(k)) throw LeaveQuestion{};
    st_.epsonAnswer = epsonAnswerOfKey(upper(k));
    showAnswer(kEpsonQuestion.row, kEpsonAnswerCol, upper(k));
  }

  // 5. The printer: ready? Epson compatible? and the set-up codes.
  void printerQuestions() {
    if (st_.reportDestination == ReportDestination::ScreenOnly) {
      askEpson();
      return;
    }
    draw(kPrinterReady);
    ink(Ink::Field);
    s_.printText(" ");
    const DosKey k = answerKey(kPrinterReady.row, kReadyAnswerCol);
    if (isEsc(k) || upper(k) == 'N') throw LeaveQuestion{};
    showAnswer(kPrinterReady.row, kReadyAnswerCol, upper(k));
    askEpson();
    if (st_.epson()) {
      runStep(m_, Module::Report, kStepPrinterSetUp, [&] {
        const std::string setUp = std::string(epson::kReset) + std::string(epson::kSkipPerforation);
        if (int e = m_.printer.print(setUp)) throw KobrError(e, kStepPrinterSetUp);
      });
    }
    draw(kPrintingLines);
    s_.setColor(c_.textColor, 0);
  }

  // 6. The body to the report file; Esc or the end goes back to the start step.
  void screenReport() {
    prepareReportFile(m_, st_);
    ScreenLayout out(m_, st_, ledger_, cat_);
    try {
      runReportBody(m_, st_, ledger_, cat_, out);
    } catch (const ReportStopped&) {
    }
  }

  // 6. The body to the printer; Esc stops it and the end of the report follows either way.
  void printReport() {
    PrinterLayout out(m_, st_, ledger_, cat_);
    try {
      runReportBody(m_, st_, ledger_, cat_, out);
    } catch (const ReportStopped&) {
    }
    out.endOfReport();
  }

  Machine& m_;
  Screen& s_;
  const ColourScheme& c_;
  Report::State& st_;
  const Ledger& ledger_;
  const CategoryTable& cat_;
};

}  // namespace

Report::Report() : st_(std::make_unique<State>()) {}
Report::~Report() = default;

void Report::runReport(Machine& m, const Ledger& ledger, const CategoryTable& cat) {
  try {
    ReportSetup(m, *st_, ledger, cat).run();
  } catch (const ReportLeave&) {
  }
}

}  // namespace kobr
