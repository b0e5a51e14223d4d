// HELPTEXT: the help-notes viewer.
#include "help/help.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/keys.h"
#include "core/machine.h"
#include "core/text.h"
#include "help/help_steps.h"

namespace kobr {

namespace {

constexpr int32_t kMaxHelpBytes = 32767;
constexpr int kLinesPerPage = 22;
constexpr int kMinWindowRight = 49;
// A header wider than the screen would put the frame off the screen: the right frame
// stops at column 80.
constexpr int kMaxWindowRight = kCols - 1;

// The whole file as one text; a missing file is created empty. Failures throw KobrError.
std::string readHelpFile(Dos& dos, const std::string& name) {
  std::vector<uint8_t> bytes;
  WholeFileRead how;
  how.createMissing = true;
  how.largest = kMaxHelpBytes;
  const int error = readWholeFile(dos, name, bytes, how);
  // A create that fails is a write: a full disk is reported as such.
  checkDos(error, kStepReadHelpFile, how.created);
  if (how.tooLarge) throw KobrError(15, kStepReadHelpFile);  // String too long
  return std::string(bytes.begin(), bytes.end());
}

// The page count in the header's first two characters, as a number is read from text:
// blanks skipped, an optional sign, digits. Below 1 (or no number) counts as 1.
int pageCountOf(std::string_view header) {
  std::string_view two = header.substr(0, std::min<size_t>(2, header.size()));
  int sign = 1, value = 0;
  bool signSeen = false, digitSeen = false;
  for (char ch : two) {
    if (ch == ' ') continue;
    if (!signSeen && !digitSeen && (ch == '-' || ch == '+')) {
      signSeen = true;
      if (ch == '-') sign = -1;
      continue;
    }
    if (ch < '0' || ch > '9') break;
    digitSeen = true;
    value = value * 10 + (ch - '0');
  }
  return std::max(1, sign * value);
}

// n / 2 to the nearest whole number, a half to the even neighbour.
int halfToEven(int n) {
  const int q = n / 2;
  if (n % 2 == 0) return q;
  const int lo = n < 0 ? q - 1 : q;  // floor(n / 2)
  return (lo % 2 == 0) ? lo : lo + 1;
}

std::string plainNumber(int n) { return std::to_string(n); }

class HelpViewer {
 public:
  // The viewer's own colours stand in the scheme's places: the status colour as the prompt colour.
  HelpViewer(Machine& m, int statusColor, int textColor, int frameColor)
      : scr_(m.scr), textColor_(textColor), frameColor_(frameColor) {
    inks_.promptColor = statusColor;
    inks_.textColor = textColor;
    inks_.frameColor = frameColor;
  }

  void open(std::string text) {
    std::erase(text, '\r');
    const size_t lf = text.find('\n');
    // With no line feed there is no header line (one page) and nothing is ever shown.
    const std::string_view header = lf == std::string::npos ? std::string_view() : std::string_view(text).substr(0, lf + 1);
    windowRight_ = lf == std::string::npos ? kMinWindowRight : std::max(kMinWindowRight, static_cast<int>(lf) + 1);
    windowRight_ = std::min(windowRight_, kMaxWindowRight);
    pageCount_ = pageCountOf(header);
    page_ = 1;

    scr_.drawWindow(2, 2, windowRight_, 24, "", Border::Double, 0, frameColor_, 0);
    scr_.put(1, 3, kBrightColor, 0, "[HELP NOTES]");
    const std::string first =
        "Press Space Bar or Esc Key / Page " + plainNumber(page_) + " of " + plainNumber(pageCount_) + " ";
    statusCol_ = halfToEven(windowRight_ - 2 - static_cast<int>(first.size())) + 2;
    writeStatus();
    scr_.setColor(textColor_, 0);

    kept_ = lf == std::string::npos ? text : text.substr(lf + 1);
    rest_ = kept_;
    showPage();
  }

  void nextPage() {
    if (page_ >= pageCount_) {
      page_ = 0;
      rest_ = kept_;
    }
    // Blanks the text area inside the double frame, which stays standing.
    scr_.drawWindow(3, 3, windowRight_ - 1, 23, "", Border::Blank, 0, kGreyColor, 0);
    showPage();
    ++page_;
    writeStatus();
    scr_.setColor(textColor_, 0);
  }

 private:
  void writeStatus() {
    printPieces(scr_, inks_,
                {{25, statusCol_, Ink::Prompt, " Press~ Space Bar~ or Esc Key / Page"},
                 literal(Ink::Bright, numberText(static_cast<long long>(page_))),
                 {0, 0, Ink::Prompt, "of"},
                 literal(Ink::Bright, numberText(static_cast<long long>(pageCount_)))});
  }

  // Rows 2-23, one line each, while line feeds remain. A line longer than the window is cut
  // at its inside edge so the frame stays whole.
  void showPage() {
    const size_t room = static_cast<size_t>(windowRight_ - 1);
    for (int row = 2; row < 2 + kLinesPerPage; ++row) {
      const size_t lf = rest_.find('\n');
      if (lf == std::string::npos) break;
      scr_.locate(row, 2);
      scr_.printText(std::string_view(rest_).substr(0, std::min(lf, room)));
      rest_.erase(0, lf + 1);
    }
  }

  Screen& scr_;
  int textColor_, frameColor_;
  ColourScheme inks_;
  int windowRight_ = kMinWindowRight;
  int pageCount_ = 1;
  int page_ = 1;
  int statusCol_ = 2;
  std::string kept_;
  std::string rest_;
};

DosKey nextKey(Screen& scr) {
  if (auto k = scr.pollKey()) return *k;
  return scr.waitKey();
}

}  // namespace

void showHelpNotes(Machine& m, const std::string& helpFileName, int statusColor, int leaveColor, int textColor,
                   int frameColor) {
  Screen& scr = m.scr;
  ScreenImage saved{};
  scr.saveScreen(saved);
  const int row = scr.cursorRow(), col = scr.cursorCol();

  // Next in the error box goes on without the file: one empty page.
  std::string text;
  runStep(m, Module::Help, kStepReadHelpFile, [&] { text = readHelpFile(m.dos, helpFileName); });

  HelpViewer viewer(m, statusColor, textColor, frameColor);
  viewer.open(std::move(text));
  for (;;) {
    const DosKey k = nextKey(scr);
    if (k.extended()) continue;
    if (k.ch == key::kEsc) break;
    if (k.ch == ' ') viewer.nextPage();
  }
  scr.restoreScreen(saved);
  scr.locate(row, col);
  scr.setColor(leaveColor, 0);
}

}  // namespace kobr
