// Report frames: the screen cut into 4000-byte images appended to the report file, the viewer
// that pages through them and the printout of one frame.
#include <algorithm>

#include "report/kobrpr18.h"
#include "shell/errors.h"
#include "shell/machine.h"
#include "shell/shell.h"

namespace kobr {

namespace {

// The key help on row 25 of every frame: (colour, text); 0 stands for accentColor.
struct HelpSpan {
  int colour;
  const char* text;
};
constexpr HelpSpan kKeyHelp[] = {
    {15, "Esc"},       {0, " = Exit * "},      {15, "Alt-P"},  {0, " = Print Frame * "},
    {15, "PgUp/PgDn"}, {0, " = Frame -/+ * "}, {15, "F9/F10"}, {0, " = 1st/L Frame"},
};

// Viewer keys: scan codes of the extended keys.
constexpr uint8_t kScanPgUp = 73, kScanPgDn = 81, kScanF9 = 67, kScanF10 = 68, kScanAltP = 25;

void sendToPrinter(Machine& m, std::string_view bytes, bool withLineEnd) {
  if (!bytes.empty())
    runStep(m, Module::Report, kLocPrintFrame, [&] {
      if (int e = m.printer.print(bytes)) throw KobrError(e, kLocPrintFrame);
    });
  if (withLineEnd)
    runStep(m, Module::Report, kLocPrintFrame, [&] {
      if (int e = m.printer.lineEnd()) throw KobrError(e, kLocPrintFrame);
    });
}

}  // namespace

void endPrintJob(Machine& m) {
  runStep(m, Module::Report, kLocPrintJobEnd, [&] {
    if (int e = m.printer.endJob()) throw KobrError(e, kLocPrintJobEnd);
  });
}

void showReportFileError(Machine& m, const std::string& message) {
  Screen& s = m.scr;
  const int len = static_cast<int>(message.size());
  const int left = roundHalfEven((80 - len) / 2.0 - 8);
  const int right = left + len + 12;
  s.beep();
  s.drawWindow(left, 21, right, 23, "", 1, 0, m.colours.frameColor, 0);
  s.put(20, roundHalfEven((81 - len) / 2.0 - 8), 15, 0, "[ERROR]");
  s.put(22, left + 1, 31, 0, "--->");
  s.setColor(15, 0);
  s.printText(message);
  // The main menu repaints as soon as the report returns; a short pause keeps the box readable.
  s.waitSeconds(3);
}

void prepareReportFile(Machine& m, Report::State& st) {
  st.reportFileName = st.epson() ? kReportFileEpson : kReportFileGeneral;
  for (const char* name : {kReportFileGeneral, kReportFileEpson}) {
    int flag = 0;
    m.dos.fileExists(name, flag);
    if (flag && m.dos.dosDelete(name) != 0 && st.reportFileName == name) {
      // Frames appended to the old report would make a mixed file.
      showReportFileError(m, "Unable to Save Current Screen");
      throw ReportLeave{};
    }
  }
  st.frameRow = 1;
  st.frameHasText = false;
}

void writeKeyHelp(Machine& m) {
  Screen& s = m.scr;
  s.locate(25, 1);
  for (const HelpSpan& h : kKeyHelp) {
    s.setColor(h.colour ? h.colour : m.colours.accentColor, 0);
    s.printText(h.text);
  }
}

void nextFrameRow(Machine& m, Report::State& st) {
  if (st.frameRow >= 25) closeFrame(m, st);
  m.scr.locate(st.frameRow, 1);
}

void closeFrame(Machine& m, Report::State& st) {
  Screen& s = m.scr;
  st.frameRow = 1;
  writeKeyHelp(m);
  s.setColor(m.colours.promptColor, 0);
  s.saveScreen(st.frameBuffer);
  int error = 0;
  m.dos.appendScreenToFile(st.reportFileName, st.frameBuffer, error);
  if (error != 0) {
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
    int error = 0;
    loadScreenFile(m.dos, st.reportFileName, st.frameBuffer, st.currentFrame, error);
    if (error != 0) {
      showReportFileError(m, "Unable to load Report File");
      throw ReportLeave{};
    }
    s.restoreScreen(st.frameBuffer);
    for (bool reload = false; !reload;) {
      const DosKey k = s.waitKey();
      if (!k.extended()) {
        if (k.ch == 27) return;
        continue;
      }
      reload = true;
      switch (k.scan) {
        case kScanPgUp: st.currentFrame = st.currentFrame <= 1 ? last : st.currentFrame - 1; break;
        case kScanPgDn: st.currentFrame = st.currentFrame >= last ? 1 : st.currentFrame + 1; break;
        case kScanF9: st.currentFrame = 1; break;
        case kScanF10: st.currentFrame = last; break;
        case kScanAltP:
          printFrame(m, st);
          reload = false;
          break;
        default: reload = false; break;
      }
    }
  }
}

void printFrame(Machine& m, const Report::State& st) {
  if (st.epsonAnswer == "Y") sendToPrinter(m, "\x1bN\x04", false);
  else if (st.epsonAnswer == "N") sendToPrinter(m, "\x1bO", false);
  const Console& con = m.scr.console();
  for (int r = 1; r <= 24; ++r) {
    const std::string row = con.textAt(r, 1, kCols);
    if (row.find_first_not_of(' ') == std::string::npos) break;
    if (row[0] == '.') {
      sendToPrinter(m, "", true);
      continue;
    }
    // A double-width line is one the layout wrote: "{" in column 1 and a "}" after it. Any
    // other brace (a payee may hold one) is plain text.
    const size_t close = row[0] == '{' ? row.find('}') : std::string::npos;
    if (close != std::string::npos) {
      sendToPrinter(m, "\x1bW1" + row.substr(1, close - 1) + "\x1bW0", true);
      continue;
    }
    if (const size_t mark = row.find('^'); mark != std::string::npos) {
      sendToPrinter(m, row.substr(0, mark) + "\f", true);
      continue;
    }
    sendToPrinter(m, row, !(r == 1 && st.epsonAnswer == "Y"));
  }
  endPrintJob(m);
}

}  // namespace kobr
