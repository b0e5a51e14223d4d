#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "help/help.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

using test::TestMachine;

constexpr uint8_t kTl = 0xC9, kTr = 0xBB, kBl = 0xC8, kBr = 0xBC, kH = 0xCD, kV = 0xBA;

// Lines "LINE 1".."LINE n", each ended by a line feed.
std::string numberedLines(int n, const std::string& eol = "\n") {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "LINE " + std::to_string(i) + eol;
  return s;
}

struct Viewer {
  explicit Viewer(const std::string& fileBytes, bool write = true) {
    if (write) t.writeFile(t.drive("") / "ERRORMES.HLP", fileBytes);
  }
  // Opens the viewer on the colour scheme's colours; the keys run until they are used up
  // (the viewer still showing) or until Esc returns.
  bool run(const std::string& keys) {
    t.type(keys);
    const ColourScheme& c = t.m.colours;
    try {
      showHelpNotes(t.m, "ERRORMES.HLP", c.accentColor, c.textColor, c.promptColor, c.frameColor);
    } catch (const KeysExhausted&) {
      return false;
    }
    return true;
  }
  std::string status(int col, int len) const { return t.text(25, col, len); }
  std::string row(int r, int len = 20) const { return t.text(r, 2, len); }
  TestMachine t;
};

std::string statusText(int page, int count) {
  return " Press Space Bar or Esc Key / Page " + std::to_string(page) + " of " + std::to_string(count) + " ";
}

// The frame's right column and the status column follow from the header line alone.
TEST(HelpViewer, WindowWidthPageCountAndStatusColumn) {
  const struct {
    std::string header;  // without its line feed
    int frameCol;        // the right frame: the window's right inside column + 1
    int pages;
    int statusCol;
  } cases[] = {
      {"03" + std::string(60, ' '), 64, 3, 12},  // (63 - 2 - 41) / 2 + 2
      {"03", 50, 3, 5},                          // short header: inside up to 49
      {std::string(47, ' '), 50, 1, 5},          // 48 with its line feed: still 49
      {"1" + std::string(48, ' '), 51, 1, 6},    // line feed at 50: (7 / 2 = 3.5 -> 4) + 2
      {"12", 50, 12, 4},                         // (5 / 2 = 2.5 -> 2) + 2
      {"3 HELP", 50, 3, 5},
      {" 4", 50, 4, 5},
      {"HELP NOTES", 50, 1, 5},  // no number: one page
      {"00", 50, 1, 5},
      {"-2", 50, 1, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("header \"" + c.header + "\"");
    Viewer v(c.header + "\n" + numberedLines(3));
    EXPECT_FALSE(v.run(""));
    const Console& con = v.t.console;
    EXPECT_EQ(con.charAt(1, 1), kTl);
    EXPECT_EQ(con.charAt(1, c.frameCol), kTr);
    EXPECT_EQ(con.charAt(25, 1), kBl);
    EXPECT_EQ(con.charAt(25, c.frameCol), kBr);
    for (int r = 2; r <= 24; ++r) {
      EXPECT_EQ(con.charAt(r, 1), kV) << r;
      EXPECT_EQ(con.charAt(r, c.frameCol), kV) << r;
    }
    EXPECT_EQ(con.charAt(1, c.frameCol + 1), ' ');  // nothing drawn beyond the frame
    const std::string st = statusText(1, c.pages);
    EXPECT_EQ(v.status(c.statusCol, static_cast<int>(st.size())), st);
    EXPECT_EQ(con.charAt(25, c.statusCol - 1), kH);
    EXPECT_EQ(con.charAt(25, c.statusCol + static_cast<int>(st.size())), kH);
  }
}

TEST(HelpViewer, OpeningScreenColours) {
  Viewer v("03" + std::string(60, ' ') + "\n" + numberedLines(2));
  EXPECT_FALSE(v.run(""));
  const Console& con = v.t.console;
  const uint8_t frame = textAttribute(4, 0), white = textAttribute(15, 0), status = textAttribute(3, 0);
  EXPECT_EQ(con.attrAt(1, 1), frame);
  EXPECT_EQ(con.attrAt(1, 2), frame);
  EXPECT_EQ(v.t.text(1, 3, 12), "[HELP NOTES]");
  for (int c = 3; c < 15; ++c) EXPECT_EQ(con.attrAt(1, c), white);
  EXPECT_EQ(con.charAt(1, 15), kH);
  // Status pieces at column 12: " Press", " Space Bar", " or Esc Key / Page", " 1 ", "of", " 3 ".
  const struct {
    int from, len;
    uint8_t a;
  } pieces[] = {{12, 6, status}, {18, 10, white}, {28, 18, status}, {46, 3, white}, {49, 2, status}, {51, 3, white}};
  for (const auto& p : pieces)
    for (int c = p.from; c < p.from + p.len; ++c) EXPECT_EQ(con.attrAt(25, c), p.a) << "col " << c;
  EXPECT_EQ(v.row(2, 6), "LINE 1");
  EXPECT_EQ(con.attrAt(2, 2), textAttribute(14, 0));  // text colour
  EXPECT_EQ(v.t.screen.foreground(), 14);
}

TEST(HelpViewer, ThirtyLinesOnTwoPagesAndBackToPageOne) {
  Viewer v("02\n" + numberedLines(30));
  EXPECT_FALSE(v.run(""));
  for (int i = 1; i <= 22; ++i) EXPECT_EQ(v.row(i + 1, 8), ("LINE " + std::to_string(i) + "  ").substr(0, 8));
  EXPECT_EQ(v.row(24, 48), std::string(48, ' '));

  Viewer p2("02\n" + numberedLines(30));
  EXPECT_FALSE(p2.run(" "));
  for (int i = 23; i <= 30; ++i) EXPECT_EQ(p2.row(i - 21, 8), "LINE " + std::to_string(i) + " ");
  for (int r = 10; r <= 24; ++r) EXPECT_EQ(p2.row(r, 48), std::string(48, ' ')) << r;
  EXPECT_EQ(p2.t.console.attrAt(12, 2), textAttribute(7, 0));  // the blanked area
  EXPECT_EQ(p2.t.console.charAt(12, 50), kV);                  // the frame stands
  EXPECT_EQ(p2.status(5, 42), statusText(2, 2));

  Viewer again("02\n" + numberedLines(30));
  EXPECT_FALSE(again.run("  "));
  EXPECT_EQ(again.row(2, 8), "LINE 1  ");
  EXPECT_EQ(again.row(23, 8), "LINE 22 ");
  EXPECT_EQ(again.status(5, 42), statusText(1, 2));
}

TEST(HelpViewer, PagesBeyondTheTextAreBlankAndOnePageRedraws) {
  Viewer v("05\n" + numberedLines(22));
  EXPECT_FALSE(v.run("<F1><Down>x "));  // keys other than Space and Esc change nothing
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(v.row(r, 48), std::string(48, ' ')) << r;
  EXPECT_EQ(v.status(5, 42), statusText(2, 5));

  Viewer last("05\n" + numberedLines(22));
  EXPECT_FALSE(last.run("     "));  // page 5, then page 1 again
  EXPECT_EQ(last.row(2, 8), "LINE 1  ");
  EXPECT_EQ(last.status(5, 42), statusText(1, 5));

  Viewer one("1\n" + numberedLines(3));
  EXPECT_FALSE(one.run(" "));
  EXPECT_EQ(one.row(4, 8), "LINE 3  ");
  EXPECT_EQ(one.status(5, 42), statusText(1, 1));
}

TEST(HelpViewer, TwoDigitPageKeepsTheFirstColumn) {
  Viewer v("12\n");
  EXPECT_FALSE(v.run(std::string(9, ' ')));
  const std::string st = statusText(10, 12);
  EXPECT_EQ(v.status(4, static_cast<int>(st.size())), st);
  EXPECT_EQ(v.t.console.charAt(25, 3), kH);
}

TEST(HelpViewer, LineEndsAndUnfinishedLastLine) {
  // CR LF and bare LF read alike; text after the last line feed is never shown.
  for (const std::string eol : {"\n", "\r\n"}) {
    Viewer v("01" + eol + "ONE" + eol + "TWO" + eol + "THREE");
    EXPECT_FALSE(v.run(""));
    EXPECT_EQ(v.row(2, 5), "ONE  ");
    EXPECT_EQ(v.row(3, 5), "TWO  ");
    EXPECT_EQ(v.row(4, 5), "     ");
    EXPECT_EQ(v.t.console.charAt(2, 5), ' ');  // no trace of the carriage return
  }
  // Without any line feed there is no header line: one page, nothing shown.
  Viewer v("05 NOTES");
  EXPECT_FALSE(v.run(""));
  EXPECT_EQ(v.status(5, 42), statusText(1, 1));
  EXPECT_EQ(v.row(2, 48), std::string(48, ' '));
}

TEST(HelpViewer, BadLinesLeaveTheFrameWhole) {
  std::string junk = "\x01\x07\x08\x09\x0c\xdb\xff";
  junk.push_back('\0');
  Viewer v("01\n" + std::string(80, 'A') + "\n" + junk + "\n" + "END\n");
  EXPECT_FALSE(v.run(""));
  EXPECT_EQ(v.t.text(2, 2, 48), std::string(48, 'A'));  // cut at the inside edge
  EXPECT_EQ(v.t.console.charAt(2, 50), kV);
  EXPECT_EQ(v.t.console.charAt(2, 51), ' ');
  EXPECT_EQ(v.t.text(3, 2, 8), junk);  // code page 437 glyphs, as they are
  EXPECT_EQ(v.row(4, 3), "END");

  // A header wider than the screen puts the right frame in column 80.
  Viewer wide("01" + std::string(120, ' ') + "\n" + std::string(100, 'B') + "\n");
  EXPECT_FALSE(wide.run(""));
  EXPECT_EQ(wide.t.console.charAt(1, 80), kTr);
  EXPECT_EQ(wide.t.console.charAt(2, 80), kV);
  EXPECT_EQ(wide.t.text(2, 2, 78), std::string(78, 'B'));
  EXPECT_EQ(wide.status(20, 42), statusText(1, 1));  // (79 - 2 - 41) / 2 + 2
}

TEST(HelpViewer, EscPutsTheScreenBackExactly) {
  Viewer v("02\n" + numberedLines(30));
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) v.t.screen.writeCell(r, c, static_cast<uint8_t>('a' + (r + c) % 26), 0x1E);
  v.t.screen.locate(7, 33);
  v.t.screen.setColor(5, 1);
  const ScreenImage before = v.t.console.cells();
  EXPECT_TRUE(v.run("  x<Esc>"));
  EXPECT_EQ(v.t.console.cells(), before);
  EXPECT_EQ(v.t.screen.foreground(), 2);  // textColor, the leaving colour
  EXPECT_EQ(v.t.screen.background(), 0);
  EXPECT_EQ(v.t.screen.cursorRow(), 7);
  EXPECT_EQ(v.t.screen.cursorCol(), 33);
}

TEST(HelpViewer, MissingFileIsCreatedEmptyAndShownAsOneEmptyPage) {
  Viewer v("", false);
  EXPECT_FALSE(v.run(""));
  const auto path = v.t.drive("") / "ERRORMES.HLP";
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  EXPECT_EQ(v.t.console.charAt(1, 50), kTr);
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(v.row(r, 48), std::string(48, ' ')) << r;
  EXPECT_EQ(v.status(5, 42), statusText(1, 1));
  EXPECT_EQ(v.t.dos.openHandles(), 0);
}

TEST(HelpViewer, TooLargeFileGoesToTheHelpModulesBox) {
  // 32 767 bytes still fit in one text.
  Viewer fits("01\n" + std::string(32767 - 3 - 5, 'Z') + "\nOK\n\n");
  EXPECT_FALSE(fits.run(""));
  EXPECT_EQ(fits.t.text(21, 4, 27), std::string(27, ' '));

  Viewer big("01\nBIG\n" + std::string(32767 - 6 - 1, 'Z') + "\n" + "X");
  EXPECT_FALSE(big.run(""));
  EXPECT_EQ(big.t.text(21, 4, 27), "[HELPTEXT SUB-MODULE ERROR]");
  EXPECT_EQ(big.t.text(23, 4, 26), "---> 801 /String too long ");

  // Next goes on without the text: one empty page.
  Viewer next("01\nBIG\n" + std::string(40000, 'Z') + "\n");
  EXPECT_FALSE(next.run("n"));
  EXPECT_EQ(next.t.text(1, 3, 12), "[HELP NOTES]");
  EXPECT_EQ(next.row(2, 48), std::string(48, ' '));
  EXPECT_EQ(next.status(5, 42), statusText(1, 1));
  EXPECT_EQ(next.t.dos.openHandles(), 0);
}

TEST(HelpViewer, UnreadableFileGoesToTheBoxAndRetryReadsAgain) {
  Viewer v("01\nSHOWN AFTER RETRY\n");
  int failures = 1;
  v.t.dos.setFaultHook([&](int, const char* op) {
    if (std::string(op) == "read" && failures > 0) {
      --failures;
      return EIO;
    }
    return 0;
  });
  EXPECT_FALSE(v.run("r"));
  EXPECT_EQ(v.row(2, 17), "SHOWN AFTER RETRY");
  EXPECT_EQ(v.t.dos.openHandles(), 0);

  // A help file that is a directory cannot be read: "Permission denied" in the box.
  Viewer dir("", false);
  std::filesystem::create_directory(dir.t.drive("") / "ERRORMES.HLP");
  EXPECT_FALSE(dir.run(""));
  EXPECT_EQ(dir.t.text(21, 4, 27), "[HELPTEXT SUB-MODULE ERROR]");
  EXPECT_EQ(dir.t.text(23, 9, 24).substr(0, 5), "801 /");
}

// A full disk means one thing when the missing file is being made and another when the file
// is read: the box names the failure of the step that had it.
TEST(HelpViewer, AFullDiskIsToldApartFromAFileThatEndsEarly) {
  const struct {
    bool present;
    const char* failing;
    const char* box;
  } cases[] = {
      {false, "create", "---> 801 /Disk full       "},
      {true, "read", "---> 801 /Input past end  "},
      {true, "open", "---> 801 /Input past end  "},
  };
  for (const auto& c : cases) {
    Viewer v("01\nTEXT\n", c.present);
    v.t.dos.setFaultHook([&](int, const char* op) { return std::string(op) == c.failing ? ENOSPC : 0; });
    EXPECT_FALSE(v.run("")) << c.failing;
    EXPECT_EQ(v.t.text(21, 4, 27), "[HELPTEXT SUB-MODULE ERROR]") << c.failing;
    EXPECT_EQ(v.t.text(23, 4, 26), c.box) << c.failing;
  }
}

}  // namespace
}  // namespace kobr

namespace kobr {
namespace {

// The supplied notes keep to the format: the header's page count covers every line, no line
// is wider than the window, and paging through them comes back to page 1.
TEST(HelpViewer, SuppliedNotesFitTheirWindow) {
  TestMachine probe;
  const std::string bytes = probe.readFile(std::filesystem::path(KOBR_SOURCE_DIR) / "data" / "ERRORMES.HLP");
  ASSERT_LE(bytes.size(), 32767u);
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(bytes.back(), '\n');
  std::vector<std::string> lines;
  for (size_t at = 0, lf; (lf = bytes.find('\n', at)) != std::string::npos; at = lf + 1)
    lines.push_back(bytes.substr(at, lf - at));
  const int pages = std::stoi(lines[0].substr(0, 2));
  const size_t right = std::max<size_t>(49, lines[0].size() + 1);
  ASSERT_GE(pages, 1);
  EXPECT_EQ(lines.size(), 1u + 22u * static_cast<size_t>(pages));
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), right - 1) << "line " << i;

  Viewer v(bytes);
  EXPECT_FALSE(v.run(std::string(static_cast<size_t>(pages), ' ')));
  EXPECT_EQ(v.t.text(2, 2, static_cast<int>(lines[1].size())), lines[1]);
  EXPECT_EQ(v.t.console.charAt(1, static_cast<int>(right) + 1), kTr);
}

}  // namespace
}  // namespace kobr
