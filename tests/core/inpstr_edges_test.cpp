// Flag combinations no screen uses, found by the field-editor fuzz target: whatever is typed,
// the text stays within the field and nothing is drawn outside it.
#include <gtest/gtest.h>

#include <string>

#include "core/inpstr.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

struct EdgeCase {
  const char* what;
  int width, autoExit, wordWrap, numeric, dateMask;
  std::string startText;
  // Keys are queued before the edit starts. The last case has no Enter, so the colon itself must
  // end the edit, or the keys run out and the case fails.
  std::string keys;
  std::string wantText;
  std::string wantCarry;
};

TEST(InpstrEdges, TextNeverOutgrowsTheFieldAndTheScreenAroundItStays) {
  // In the date case the mark takes a cell too: 1, 2, the dash, 3 and 4 fill all five, so 5, 6 and
  // 7 find no room.
  const std::vector<EdgeCase> cases{
      {"running text that also ends by itself", 4, 1, 1, 0, 0, "", "ABCDEFG<Enter>", "ABCD", ""},
      {"date mark at the last cell", 5, 0, 0, 0, 1, "", "1234567<Enter>", "12-34", ""},
      {"amount in a one-cell field", 1, 1, 1, 1, 0, "", "12<Enter>", " ", ""},
      {"punctuation on a full running line", 6, 0, 1, 0, 0, "ABCDEF", ":", "ABCDEF", ":"},
  };
  for (const auto& c : cases) {
    // A new machine for each case, so that keys left unread by one cannot reach the next.
    test::TestMachine t;
    const int row = 10, col = 30;
    // With x on the whole row, even a blank written beside the field shows up as a change.
    for (int cc = 1; cc <= 80; ++cc) t.console.cells()[static_cast<size_t>(cellOffset(row, cc))] = 'x';
    const ScreenImage before = t.console.cells();
    t.type(c.keys);
    std::string text = c.startText, carry;
    int exitCode = 0;
    INPSTR(t.m, {.fieldText = text,
                 .carryText = carry,
                 .exitCode = exitCode,
                 .doneFg = 15,
                 .doneBg = 1,
                 .editFg = 14,
                 .editBg = 4,
                 .fieldWidth = c.width,
                 .fieldRow = row,
                 .fieldCol = col,
                 .autoExit = c.autoExit,
                 .wordWrap = c.wordWrap,
                 .numericField = c.numeric,
                 .dateMask = c.dateMask});
    EXPECT_LE(text.size(), static_cast<size_t>(c.width)) << c.what;
    EXPECT_EQ(text, c.wantText) << c.what;
    EXPECT_EQ(carry, c.wantCarry) << c.what;
    for (int r = 1; r <= 25; ++r)
      for (int cc = 1; cc <= 80; ++cc) {
        // The field's own cells may change: at width 4 columns 30 to 33 are skipped, and 34 is
        // compared again.
        if (r == row && cc >= col && cc < col + c.width) continue;
        const auto o = static_cast<size_t>(cellOffset(r, cc));
        EXPECT_EQ(t.console.cells()[o], before[o]) << c.what << " at " << r << "," << cc;
        // The byte after the character holds its colours, so a recoloured x fails too.
        EXPECT_EQ(t.console.cells()[o + 1], before[o + 1]) << c.what << " at " << r << "," << cc;
      }
  }
}

}  // namespace
}  // namespace kobr
