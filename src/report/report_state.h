#pragma once
// KOBRPR18, the report module, from the inside: the settings it keeps for the run, the
// accumulation over the categories, the two layouts and the frame file. runReport in
// report.h is the only entry the rest of the program uses; tests drive the pieces here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "categories/categories.h"
#include "core/numform.h"
#include "core/strings.h"
#include "datafile/datafile.h"
#include "dosio/dos.h"
#include "platform/console.h"
#include "report/report.h"
#include "report/report_steps.h"

namespace kobr {

struct Machine;

constexpr int kFrameBytes = 4000;
constexpr int kDatePresenceSize = 1232;  // month x 100 + day values 0 .. 1231
inline constexpr const char* kReportFileGeneral = "KOBRRPT.GEN";
inline constexpr const char* kReportFileEpson = "KOBRRPT.EPS";

// The report file while a screen report stores its frames: opened (created when missing) at
// the first frame and kept open, one write at its end for each frame, closed when the report
// ends, however it ends (the screen layout closes it as it goes).
class ReportFile {
 public:
  ReportFile() = default;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ~ReportFile() { close(); }
  // 0, or the DOS code of the step that failed; the file is closed after a failure, holding
  // the whole frames stored before.
  int append(Dos& dos, const std::string& name, const ScreenImage& image);
  void close();
  bool isOpen() const { return handle_ != 0; }

 private:
  Dos* dos_ = nullptr;
  int handle_ = 0;
};

// The set-up's answers, each read from the upper-cased key that gave it: (M)ain, (S)ub or
// (B)oth Categories; (L)ong or (S)hort Form; (S)creen Only, (P)rint Only; Epson Compatible
// <Y/N>, where any other key (or no answer yet) is neither and sends no set-up code.
enum class CategoryChoice { Main, Sub, Both };
enum class ReportForm { Long, Short };
enum class ReportDestination { ScreenOnly, PrintOnly };
enum class EpsonAnswer { Neither, Yes, No };

constexpr std::optional<CategoryChoice> categoryChoiceOfKey(char key) {
  switch (key) {
    case 'M': return CategoryChoice::Main;
    case 'S': return CategoryChoice::Sub;
    case 'B': return CategoryChoice::Both;
    default: return std::nullopt;
  }
}
constexpr std::optional<ReportForm> reportFormOfKey(char key) {
  switch (key) {
    case 'L': return ReportForm::Long;
    case 'S': return ReportForm::Short;
    default: return std::nullopt;
  }
}
constexpr std::optional<ReportDestination> reportDestinationOfKey(char key) {
  switch (key) {
    case 'S': return ReportDestination::ScreenOnly;
    case 'P': return ReportDestination::PrintOnly;
    default: return std::nullopt;
  }
}
constexpr EpsonAnswer epsonAnswerOfKey(char key) {
  return key == 'Y' ? EpsonAnswer::Yes : key == 'N' ? EpsonAnswer::No : EpsonAnswer::Neither;
}

// What the report keeps for the whole run, plus the working values of the current call. The
// answers start as the set-up's questions have not been answered yet; each is asked before use.
struct Report::State {
  CategoryChoice categoryChoice = CategoryChoice::Main;
  ReportForm reportForm = ReportForm::Short;
  ReportDestination reportDestination = ReportDestination::PrintOnly;
  EpsonAnswer epsonAnswer = EpsonAnswer::Neither;
  std::string reportFileName;  // the report file last found or chosen

  int16_t reportPeriodStart = 0;
  int16_t reportPeriodEnd = 0;
  std::string periodText;  // "1/1/90 THRU 12/31/90"

  int frameCount = 0;
  int currentFrame = 1;
  int frameRow = 1;
  bool frameHasText = false;  // something was written since the frame was started
  ScreenImage frameBuffer{};
  ReportFile reportFile;
  // Row 25 of every frame as the first frame drew it, up to the end of its text (empty until
  // then): the same cells go onto each frame after it.
  std::vector<uint8_t> keyHelpCells;

  bool epson() const { return epsonAnswer == EpsonAnswer::Yes; }
  bool longForm() const { return reportForm == ReportForm::Long; }
};

// --- small rules shared by set-up, layout and tests ---

// The decimal value of the leading numeric part of a typed text, rounded (0 when none).
inline int leadingNumber(const std::string& text) { return static_cast<int>(typedWholeNumber(text)); }
// "M/D/Y THRU M/D/Y" without leading zeros.
std::string periodTextOf(int start, int end, int year);
// Narrows [start, end] to the first and last dates of transactions 1 .. trcCount inside it;
// both stay as they are when no date falls inside. Only 0 .. 1231 are looked at.
void narrowPeriod(const Transactions& trc, int trcCount, int16_t& start, int16_t& end);
// The first 10 characters of the set name, trailing blanks removed.
std::string reportSetName(const std::string& categorySetName);

// Matching, letter case ignored.
bool matchesMainCategory(std::string_view payee, std::string_view mainName);
bool matchesSubCategory(std::string_view payee, std::string_view subName);

// --- the body: what the accumulation emits, in order ---

enum class ReportPartKind { Main, Sub };

class ReportLayout {
 public:
  virtual ~ReportLayout() = default;
  virtual void partHeader(ReportPartKind part) = 0;
  virtual void categoryHeading(const std::string& name) = 0;  // the 36-character name
  virtual void detailLine(int slot) = 0;
  virtual void categoryTotal(double categoryTotal) = 0;
  virtual void totalsBlock(double income, double expenses) = 0;
  virtual void endLine(ReportPartKind part) = 0;
  virtual void partSeparator() = 0;
};

// Ends the print job under the report's error box: a printer command may fail only then.
void endPrintJob(Machine& m);

// Thrown when Esc stops the report (the body's polling or a stored frame's poll).
struct ReportStopped {};
// Thrown when the report must end at once (an error box was shown).
struct ReportLeave {};

// Polls the keyboard once without waiting: true when the key taken is Esc.
bool escPending(Machine& m);

// Runs the parts that categoryChoice names through the layout, with the period of the state,
// over the ledger's transactions 1 .. trcCount and the category set.
// Throws ReportStopped when Esc is pressed (nothing more is emitted).
void runReportBody(Machine& m, const Report::State& st, const Ledger& ledger, const CategoryTable& cat, ReportLayout& out);

// The detail line of a transaction, composed in room of its own: its columns count from
// printedBefore, the printable bytes the line already holds. The text stays until the next.
class DetailLine {
 public:
  std::string_view compose(const Transactions& trc, int slot, int dataYear, int printedBefore);

 private:
  bool composeAtOwnColumns(const Transactions& trc, int i, int dataYear);
  void padTo(int column);
  void printable(int column, std::string_view text);  // a text with no control byte
  void number(int column, const NumberPicture& picture, double value);

  char text_[512];
  size_t size_ = 0;
  int column_ = 0;
};

// --- the layouts ---

// The printer: general or Epson by the state's epsonAnswer, long or short by reportForm.
class PrinterLayout final : public ReportLayout {
 public:
  PrinterLayout(Machine& m, const Report::State& st, const Ledger& ledger, const CategoryTable& cat);
  void partHeader(ReportPartKind part) override;
  void categoryHeading(const std::string& name) override;
  void detailLine(int slot) override;
  void categoryTotal(double categoryTotal) override;
  void totalsBlock(double income, double expenses) override;
  void endLine(ReportPartKind part) override;
  void partSeparator() override;
  // After the last part or a stop: form feed, the end message on the screen, ESC "@" for Epson.
  void endOfReport();

 private:
  void item(std::string_view bytes);  // one print item through the error box
  void lineEnd();
  void line(std::string_view bytes) {
    item(bytes);
    lineEnd();
  }

  Machine& m_;
  const Report::State& st_;
  const Ledger& ledger_;
  const CategoryTable& cat_;
  int step_ = 0;  // the step number for the error box
  DetailLine line_;
};

// The screen: lines composed into frames that are appended to the report file.
class ScreenLayout final : public ReportLayout {
 public:
  ScreenLayout(Machine& m, Report::State& st, const Ledger& ledger, const CategoryTable& cat);
  ~ScreenLayout() override;  // closes the report file
  void partHeader(ReportPartKind part) override;
  void categoryHeading(const std::string& name) override;
  void detailLine(int slot) override;
  void categoryTotal(double categoryTotal) override;
  void totalsBlock(double income, double expenses) override;
  void endLine(ReportPartKind part) override;
  void partSeparator() override {}

 private:
  void write(std::string_view text);  // at frameRow, column 1
  void nextRow();
  void frameBreak();
  void frameOpening();  // ".", 79 x "*", "." and on to row 4

  Machine& m_;
  Report::State& st_;
  const Ledger& ledger_;
  const CategoryTable& cat_;
  std::string openLine_;  // the short form's heading waiting for its total
  DetailLine line_;
};

// Where the page ends in a stored frame row: the position of the "^" that the end line of a
// part carries, or npos for any other row (a "^" typed in a payee or a name is text).
size_t pageEndMark(std::string_view row);

// --- frames, the report file and the viewer ---

void prepareReportFile(Machine& m, Report::State& st);
void nextFrameRow(Machine& m, Report::State& st);
void closeFrame(Machine& m, Report::State& st);
void writeKeyHelp(Machine& m, Report::State& st);
// Returns when Esc is pressed; throws ReportLeave after the load error box.
void viewReportFile(Machine& m, Report::State& st);
void printFrame(Machine& m, const Report::State& st);
// The report's own error box for the report file; the caller then ends the report.
void showReportFileError(Machine& m, const std::string& message);

}  // namespace kobr
