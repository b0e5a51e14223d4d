// Report frames: the screen cut into 4000-byte images appended to the report file, the viewer
// that pages through them and the printout of one frame.
#include <algorithm>

#include "core/errors.h"
#include "core/keys.h"
#include "core/machine.h"
#include "core/screenfile.h"
#include "core/text.h"
#include "platform/printlayout.h"
#include "report/report_state.h"

namespace kobr {

namespace {

// The key help on row 25 of every frame.
constexpr Piece kKeyHelp = {25, 1, Ink::Accent,
                            "~Esc~ = Exit * ~Alt-P~ = Print Frame * ~PgUp/PgDn~ = Frame -/+ * ~F9/F10~ = 1st/L Frame"};

void sendToPrinter(Machine& m, std::string_view bytes, bool withLineEnd) {
  if (!bytes.empty())
    runStep(m, Module::Report, kStepPrintFrame, [&] {
      if (int e = m.printer.print(bytes)) throw KobrError(e, kStepPrintFrame);
    });
  if (withLineEnd)
    runStep(m, Module::Report, kStepPrintFrame, [&] {
      if (int e = m.printer.lineEnd()) throw KobrError(e, kStepPrintFrame);
    });
}

}  // namespace

void endPrintJob(Machine& m) {
  runStep(m, Module::Report, kStepPrintJobEnd, [&] {
    if (int e = m.printer.endJob()) throw KobrError(e, kStepPrintJobEnd);
  });
}

// The main menu repaints as soon as the report returns; the box stands a few seconds.
void showReportFileError(Machine& m, const std::string& message) { showFileBox(m, FileBox::ReportFile, message); }

int ReportFile::append(Dos& dos, const std::string& name, const ScreenImage& image) {
  if (!isOpen()) {
    if (const int error = dos.dosOpenForAppend(name, handle_)) {
      handle_ = 0;
      return error;
    }
    dos_ = &dos;
  }
  const int error = dos.appendScreen(handle_, image);
  if (error != 0) close();
  return error;
}

void ReportFile::close() {
  if (dos_ && handle_ != 0) dos_->dosClose(handle_);
  handle_ = 0;
  dos_ = nullptr;
}

ScreenLayout::~ScreenLayout() { st_.reportFile.close(); }

void prepareReportFile(Machine& m, Report::State& st) {
  st.reportFile.close();
  st.keyHelpCells.clear();  // the colours may have changed since the last report
  st.reportFileName = st.epson() ? kReportFileEpson : kReportFileGeneral;
  for (const char* name : {kReportFileGeneral, kReportFileEpson}) {
    if (m.dos.fileExists(name) && m.dos.dosDelete(name) != 0 && st.reportFileName == name) {
      // Frames appended to the old report would make a mixed file.
      showReportFileError(m, "Unable to Save Current Screen");
      throw ReportLeave{};
    }
  }
  st.frameRow = 1;
  st.frameHasText = false;
}

void writeKeyHelp(Machine& m, Report::State& st) {
  Console& con = m.scr.console();
  uint8_t* row = con.cells().data() + cellOffset(25, 1);
  if (!st.keyHelpCells.empty()) {
    std::copy(st.keyHelpCells.begin(), st.keyHelpCells.end(), row);
    con.cursor().row = 25;
    con.cursor().col = 1 + static_cast<int>(st.keyHelpCells.size() / 2);
    return;
  }
  printPieces(m.scr, m.colours, {kKeyHelp});
  if (con.cursor().row == 25 && con.cursor().col > 1)
    st.keyHelpCells.assign(row, row + 2 * static_cast<size_t>(con.cursor().col - 1));
}

void nextFrameRow(Machine& m, Report::State& st) {
  if (st.frameRow >= 25) closeFrame(m, st);
  m.scr.locate(st.frameRow, 1);
}

void closeFrame(Machine& m, Report::State& st) {
  Screen& s = m.scr;
  st.frameRow = 1;
  writeKeyHelp(m, st);
  s.setColor(m.colours.promptColor, 0);
  s.saveScreen(st.frameBuffer);
  if (st.reportFile.append(m.dos, st.reportFileName, st.frameBuffer) != 0) {
    showReportFileError(m, "Unable to Save Current Screen");
    throw ReportLeave{};
  }
  if (escPending(m)) throw ReportStopped{};
  s.clearScreen();
  st.frameHasText = false;
}

void viewReportFile(Machine& m, Report::State& st) {
  Screen& s = m.scr;
  st.currentFrame = 1;
  const int last = std::max(1, st.frameCount);
  for (;;) {
    if (loadScreenFile(m.dos, st.reportFileName, st.frameBuffer, st.currentFrame) != 0) {
      showReportFileError(m, "Unable to load Report File");
      throw ReportLeave{};
    }
    s.restoreScreen(st.frameBuffer);
    for (bool reload = false; !reload;) {
      const DosKey k = s.waitKey();
      if (!k.extended()) {
        if (k.ch == key::kEsc) return;
        continue;
      }
      reload = true;
      switch (k.scan) {
        case scan::kPgUp: st.currentFrame = st.currentFrame <= 1 ? last : st.currentFrame - 1; break;
        case scan::kPgDn: st.currentFrame = st.currentFrame >= last ? 1 : st.currentFrame + 1; break;
        case scan::kF9: st.currentFrame = 1; break;
        case scan::kF10: st.currentFrame = last; break;
        case scan::kAltP:
          printFrame(m, st);
          reload = false;
          break;
        default: reload = false; break;
      }
    }
  }
}

void printFrame(Machine& m, const Report::State& st) {
  const bool epson = st.epsonAnswer == EpsonAnswer::Yes;
  if (epson) sendToPrinter(m, epson::kSkipPerforation, false);
  else if (st.epsonAnswer == EpsonAnswer::No) sendToPrinter(m, epson::kCancelSkip, false);
  // Rows go through the channel whole, blanks and all; its line width ends or breaks a line
  // where the row does not fit what the line already holds.
  const Console& con = m.scr.console();
  for (int r = 1; r <= 24; ++r) {
    const std::string row = con.textAt(r, 1, kCols);
    if (row.find_first_not_of(' ') == std::string::npos) break;
    if (row[0] == '.') {
      sendToPrinter(m, "", true);
      continue;
    }
    // A double-width line is one the layout wrote: "{" in column 1 and its "}" at the end of
    // the text (a payee, a category or a file name may hold braces of its own). Any other
    // brace is plain text.
    const size_t close = row[0] == '{' ? row.find_last_of('}') : std::string::npos;
    if (close != std::string::npos) {
      sendToPrinter(m, std::string(epson::kDoubleWidthOn) + row.substr(1, close - 1) + std::string(epson::kDoubleWidthOff),
                    true);
      continue;
    }
    if (const size_t mark = pageEndMark(row); mark != std::string::npos) {
      sendToPrinter(m, row.substr(0, mark) + std::string(epson::kFormFeed), true);
      continue;
    }
    // An Epson row 1 has no line end of its own: behind the set-up letter it fills the line
    // width, so the line ends there and the next row starts a line of its own.
    sendToPrinter(m, row, !(r == 1 && epson));
  }
  endPrintJob(m);
}

}  // namespace kobr
