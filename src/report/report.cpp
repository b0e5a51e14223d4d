// KOBRPR18: the report's set-up (the existing report, the period, the choices and the printer
// questions) and the hand-over to the body.
#include "report/report.h"

#include <cctype>
#include <vector>

#include "report/kobrpr18.h"
#include "screen/inpstr.h"
#include "shell/errors.h"
#include "shell/machine.h"

namespace kobr {

namespace {

// Colours of the set-up screens, resolved against the scheme when drawn. Everything but
// kField is on black.
enum Ink { kPrompt, kText, kAccent, kWhite, kBlink, kField };

struct Span {
  Ink ink;
  const char* text;
};

// One text line of a screen: its place and its pieces in order.
struct TextLine {
  int row, col;
  std::vector<Span> spans;
};

// The existing-report question.
const TextLine kViewQuestion{10, 6, {{kPrompt, "A Report File Exists on disk...Would You Like to View the File? ("},
                                     {kWhite, "Y/N"}, {kPrompt, ")"}}};

// The period entry.
const TextLine kPeriodTitle{5, 30, {{kField, " EXPENDITURE REPORT "}}};
const TextLine kStartLine{8, 17, {{kWhite, "START DATE"}, {kText, " of "}, {kWhite, "FISCAL PERIOD"},
                                  {kText, " of report"}, {kWhite, " (MMDD):"}, {kField, "    "}}};
const TextLine kEndLine{10, 17, {{kWhite, "END  DATE"}, {kText, "  of "}, {kWhite, "FISCAL PERIOD"},
                                 {kText, " of report"}, {kWhite, " (MMDD):"}, {kField, "    "}}};
const TextLine kEscHelp{13, 26, {{kAccent, "Press <"}, {kWhite, "Esc"}, {kAccent, "> Key to Main Menu"}}};
const TextLine kAreYouSure{12, 30, {{kText, "ARE YOU SURE? ("}, {kWhite, "Y/N"}, {kText, ")"}}};
constexpr int kDateFieldCol = 62;

// The checking screen.
const TextLine kByCategory{8, 35, {{kText, "by CATEGORY"}}};
const TextLine kChecking{10, 26, {{kPrompt, "Checking"}, {kBlink, " -->"}, {kWhite, " START"}, {kPrompt, " and"},
                                  {kWhite, " END"}, {kPrompt, " Dates"}}};

// The three choices: question, answer cell, accepted letters.
struct Choice {
  TextLine question;
  int answerRow, answerCol;
  const char* accepted;
  std::string Report::State::*setting;
};
const Choice kChoices[] = {
    {{13, 23, {{kText, "("}, {kWhite, "M"}, {kText, ")ain, ("}, {kWhite, "S"}, {kText, ")ub or ("}, {kWhite, "B"},
               {kText, ")oth Categories:"}}},
     13, 58, "MSB", &Report::State::categoryChoice},
    {{15, 29, {{kText, "("}, {kWhite, "L"}, {kText, ")ong or ("}, {kWhite, "S"}, {kText, ")hort Form:"}}},
     15, 52, "LS", &Report::State::reportForm},
    {{17, 26, {{kText, "("}, {kWhite, "S"}, {kText, ")creen Only, ("}, {kWhite, "P"}, {kText, ")rint Only:"}}},
     17, 54, "SP", &Report::State::reportDestination},
};

// The printer questions.
const TextLine kEpsonQuestion{19, 20, {{kText, "Is your Printer"}, {kWhite, " Epson Compatible"}, {kText, " ? <"},
                                       {kWhite, "Y/N"}, {kText, ">:"}}};
constexpr int kEpsonAnswerCol = 61;
const TextLine kPrinterReady{19, 23, {{kText, "Do you have Printer Ready ? <"}, {kWhite, "Y/N"}, {kText, ">:"}}};
constexpr int kReadyAnswerCol = 57;
const TextLine kStopPrinting{22, 26, {{kAccent, "Press <"}, {kWhite, "ESC"}, {kAccent, "> Key to Stop Printing"}}};
const TextLine kPrinting{24, 36, {{kBlink, "PRINTING"}}};

// Leaving the report from a question (Esc, or "N" at the printer-ready question).
struct LeaveQuestion {};

class ReportSetup {
 public:
  ReportSetup(Machine& m, Report::State& st, const ReportInput& in, int& keyCode)
      : m_(m), s_(m.scr), c_(m.colours), st_(st), in_(in), keyCode_(keyCode) {}

  void run() {
    try {
      for (;;) {
        startStep();
        periodEntry();
        checkPeriod();
        for (const Choice& ch : kChoices) askChoice(ch);
        printerQuestions();
        s_.setColor(c_.promptColor, 0);
        if (st_.reportDestination == "S") {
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
  void ink(Ink i) {
    switch (i) {
      case kPrompt: s_.setColor(c_.promptColor, 0); break;
      case kText: s_.setColor(c_.textColor, 0); break;
      case kAccent: s_.setColor(c_.accentColor, 0); break;
      case kWhite: s_.setColor(15, 0); break;
      case kBlink: s_.setColor(31, 0); break;
      case kField: s_.setColor(c_.fieldForeground, c_.fieldBackground); break;
    }
  }
  void draw(const TextLine& t) {
    s_.locate(t.row, t.col);
    for (const Span& sp : t.spans) {
      ink(sp.ink);
      s_.printText(sp.text);
    }
  }
  void window(int left, int top, int right, int bottom) {
    s_.drawWindow(left, top, right, bottom, "", 1, 0, c_.frameColor, 0);
  }
  void clear() {
    s_.setColor(c_.textColor, 0);
    s_.clearScreen();
  }
  static bool isEsc(const DosKey& k) { return !k.extended() && k.ch == 27; }
  static char upper(const DosKey& k) { return static_cast<char>(std::toupper(k.ch)); }

  // Waits for one key in the answer cell and shows it there once accepted.
  DosKey answerKey(int row, int col) {
    s_.locate(row, col, true);
    const DosKey k = s_.waitKey();
    s_.showCursor(false);
    return k;
  }
  void showAnswer(int row, int col, char answer) {
    s_.locate(row, col);
    ink(kField);
    s_.printText(std::string(1, answer));
    s_.locate(row, col);
  }

  // 1. The report file of an earlier screen report, offered for viewing.
  void startStep() {
    for (;;) {
      int flag = 0;
      m_.dos.fileExists(kReportFileGeneral, flag);
      if (flag) {
        st_.reportFileName = kReportFileGeneral;
      } else {
        m_.dos.fileExists(kReportFileEpson, flag);
        if (!flag) return;
        st_.reportFileName = kReportFileEpson;
      }
      int handle = 0, error = 0;
      int32_t size = 0;
      m_.dos.dosOpen(st_.reportFileName, 0, 0, handle, error);
      if (error == 0) {
        m_.dos.dosFileSize(handle, size);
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

  // One date: 13 accepts, 27 leaves, any other exit edits again with an empty field.
  int16_t editDate(int row) {
    for (;;) {
      std::string text, carry;
      keyCode_ = 0;
      INPSTR(m_, text, carry, keyCode_, c_.fieldForeground, c_.fieldBackground, c_.fieldForeground,
             c_.fieldBackground, 4, row, kDateFieldCol, 1, 0, 0, 0);
      s_.setColor(c_.textColor, 0);
      if (keyCode_ == 13) return static_cast<int16_t>(leadingNumber(text));
      if (keyCode_ == 27) throw LeaveQuestion{};
    }
  }

  // 2. The period, until "Y" at "ARE YOU SURE?".
  void periodEntry() {
    for (;;) {
      clear();
      window(15, 4, 67, 13);
      draw(kPeriodTitle);
      s_.setColor(c_.textColor, 0);
      s_.showCursor(true);
      draw(kStartLine);
      st_.reportPeriodStart = editDate(kStartLine.row);
      draw(kEndLine);
      st_.reportPeriodEnd = editDate(kEndLine.row);
      draw(kEscHelp);
      draw(kAreYouSure);
      for (;;) {
        const DosKey k = s_.waitKey();
        if (isEsc(k)) throw LeaveQuestion{};
        if (upper(k) == 'Y') return;
        if (upper(k) == 'N') break;
      }
    }
  }

  // 3. The period narrowed to the dates that occur.
  void checkPeriod() {
    clear();
    window(19, 5, 63, 20);
    const std::string title = " " + reportSetName(in_.cat.categorySetName) + " EXPENDITURE REPORT ";
    s_.locate(6, roundHalfEven((80.0 - static_cast<double>(title.size())) / 2.0));
    ink(kField);
    s_.printText(title);
    draw(kByCategory);
    draw(kChecking);
    narrowPeriod(in_.trc, in_.trcCount, st_.reportPeriodStart, st_.reportPeriodEnd);
    st_.periodText = periodTextOf(st_.reportPeriodStart, st_.reportPeriodEnd, in_.dataYear);
    s_.locate(10, 21);
    ink(kPrompt);
    s_.printText("for the PERIOD of ");
    ink(kField);
    s_.printText(" " + st_.periodText + " ");
    s_.setColor(c_.textColor, 0);
  }

  // 4. One of the three letter questions.
  void askChoice(const Choice& ch) {
    draw(ch.question);
    ink(kField);
    s_.printText(" ");
    for (;;) {
      const DosKey k = answerKey(ch.answerRow, ch.answerCol);
      if (isEsc(k)) throw LeaveQuestion{};
      const char a = upper(k);
      if (a != 0 && std::string_view(ch.accepted).find(a) != std::string_view::npos) {
        st_.*ch.setting = std::string(1, a);
        showAnswer(ch.answerRow, ch.answerCol, a);
        return;
      }
    }
  }

  void askEpson() {
    draw(kEpsonQuestion);
    ink(kField);
    s_.printText(" ");
    const DosKey k = answerKey(kEpsonQuestion.row, kEpsonAnswerCol);
    if (isEsc(k)) throw LeaveQuestion{};
    st_.epsonAnswer = std::string(1, upper(k));
    showAnswer(kEpsonQuestion.row, kEpsonAnswerCol, upper(k));
  }

  // 5. The printer: ready? Epson compatible? and the set-up codes.
  void printerQuestions() {
    if (st_.reportDestination == "S") {
      askEpson();
      return;
    }
    draw(kPrinterReady);
    ink(kField);
    s_.printText(" ");
    const DosKey k = answerKey(kPrinterReady.row, kReadyAnswerCol);
    if (isEsc(k) || upper(k) == 'N') throw LeaveQuestion{};
    showAnswer(kPrinterReady.row, kReadyAnswerCol, upper(k));
    askEpson();
    if (st_.epson()) {
      runStep(m_, Module::Report, kLocPrinterSetUp, [&] {
        // initialise, then skip 4 lines over the perforation
        if (int e = m_.printer.print("\x1b@\x1bN\x04")) throw KobrError(e, kLocPrinterSetUp);
      });
    }
    draw(kStopPrinting);
    draw(kPrinting);
    s_.setColor(c_.textColor, 0);
  }

  // 6. The body to the report file; Esc or the end goes back to the start step.
  void screenReport() {
    prepareReportFile(m_, st_);
    ScreenLayout out(m_, st_, in_);
    try {
      runReportBody(m_, st_, in_, out);
    } catch (const ReportStopped&) {
    }
  }

  // 6. The body to the printer; Esc stops it and the end of the report follows either way.
  void printReport() {
    PrinterLayout out(m_, st_, in_);
    try {
      runReportBody(m_, st_, in_, out);
    } catch (const ReportStopped&) {
    }
    out.endOfReport();
  }

  Machine& m_;
  Screen& s_;
  const ColourScheme& c_;
  Report::State& st_;
  const ReportInput& in_;
  int& keyCode_;
};

}  // namespace

Report::Report() : st_(std::make_unique<State>()) {}
Report::~Report() = default;

void Report::runReport(Machine& m, int dataYear, int trcCount, int& keyCode, const CategoryTable& cat,
                       const Transactions& trc, const std::string& dataFilePath) {
  const ReportInput in{dataYear, trcCount, cat, trc, dataFilePath};
  try {
    ReportSetup(m, *st_, in, keyCode).run();
  } catch (const ReportLeave&) {
  }
}

}  // namespace kobr
