// Register faults the soak turned up, each as the smallest key sequence that shows it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "datafile/datafile.h"
#include "hardening/harness.h"
#include "register/register_state.h"
#include "shell/shell.h"
#include "support/flow.h"
#include "support/records.h"

namespace kobr {
namespace {

using test::recordBytes;

// Opening 100.00, a deposit and check number 594.
const std::string kFile = recordBytes({101, 0, 100.00, "", 100.00}) + recordBytes({105, 0, 50.00, "B-PAY", 150.00}) +
                          recordBytes({110, 594, 20.00, "A-FOOD", 130.00});

struct Visit {
  Visit() : r(f, &con) { EXPECT_EQ(r.openOnDriveC(f, "88CHECK", kFile), 0); }
  void run(const std::string& keys) {
    con.type(keys);
    registerChoice(r.m, *r.k);
  }
  std::string arraysProblem() {
    return test::fileVersusArrays(f.read("88CHECK.DAT"), r.k->ledger.trc(), r.k->ledger.trcCount(), nullptr);
  }
  test::Flow f;
  HeadlessConsole con{true, /*typedAhead=*/false};
  test::Rig r;
};

// The sort menu left without sorting, from a new entry not yet stored: the entry line must
// still be the new entry's, so nothing typed next lands on the transaction above it.
TEST(RegisterFindings, SortMenuLeftFromANewEntryKeepsTheNewEntry) {
  struct Case {
    const char* what;
    const char* keys;
  } cases[] = {
      {"Esc in the menu, then another key", "<F10><Down><Tab><A-S><Esc><F9><Esc>"},
      {"Enter in the menu, then another key", "<F10><Down><Tab><A-S><Enter><F9><Esc>"},
      {"No to the date sort, then another key", "<F10><Down><Tab><A-S>1n<F9><Esc>"},
      {"Esc in the menu, then Enter on the check field", "<F10><Down><Tab><A-S><Esc><Enter><Esc>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Visit v;
    v.run(c.keys);
    EXPECT_EQ(v.arraysProblem(), "");
    EXPECT_EQ(v.r.k->ledger.trc().trcCheckNo[2], 594);
    const auto recs = test::recordsOf(v.f.read("88CHECK.DAT"));
    ASSERT_GE(recs.size(), 3u);
    EXPECT_EQ(recs[2].checkNo, 594) << "the last stored check lost its number";
  }
}

// A number past the last transaction makes the last one current; Esc then must leave the
// entry line on it, not on the field of the entry it was called from.
TEST(RegisterFindings, GotoPastTheEndThenEscMovesTheEntryLineToo) {
  struct Case {
    const char* what;
    const char* keys;
  } cases[] = {
      {"from the first transaction's check field, then Up", "<F9><Down><Tab><A-G>99<Enter><Esc><Up><Esc>"},
      {"from the first transaction's check field, then Enter", "<F9><Down><Tab><A-G>99<Enter><Esc><Enter><Esc>"},
      {"from a new entry, then Enter", "<F10><Down><Tab><A-G>9999<Esc><Enter><Esc>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Visit v;
    v.run(c.keys);
    EXPECT_EQ(v.arraysProblem(), "");
    EXPECT_EQ(v.f.read("88CHECK.DAT").substr(0, kFile.size()), kFile) << "a stored transaction changed";
  }
}

// A date sort whose new file is in place but cannot be reopened at once: the box reopens it
// and the register goes on from the new file. The entry line is set up twice on the way (by
// the box and by the redraw after it); the check number proposed for the last transaction the
// first time must not be kept as if it were the stored one.
TEST(RegisterFindings, ReopenFailingAfterADateSortKeepsNoProposedCheckNumber) {
  struct Case {
    const char* what;
    char answer;
  } cases[] = {{"Retry", 'r'}, {"Next", 'n'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Visit v;
    // Not in date order; by date the last one is check 500, with check 101 before it.
    ASSERT_EQ(v.r.openOnDriveC(v.f, "88CHECK",
                               recordBytes({101, 0, 100.00, "", 100.00}) + recordBytes({220, 500, 5.00, "C-GAS", 95.00}) +
                                   recordBytes({105, 0, 50.00, "B-PAY", 145.00}) +
                                   recordBytes({110, 101, 20.00, "A-FOOD", 125.00})),
              0);
    bool replaced = false;
    v.r.dos.setFaultHook([&](int, const char* op) {
      if (std::string(op) == "replace") replaced = true;
      else if (replaced && std::string(op) == "open") return replaced = false, EIO;
      return 0;
    });
    v.con.onWait = [&]() -> std::optional<DosKey> {
      if (test::errorBoxOnScreen(v.con)) return DosKey{static_cast<uint8_t>(c.answer), 0};
      return std::nullopt;
    };
    // The check-number field of the last transaction, then the date sort.
    v.run("<Tab><A-S>1y<Esc>");
    EXPECT_EQ(v.arraysProblem(), "");
    const auto recs = test::recordsOf(v.f.read("88CHECK.DAT"));
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[3].checkNo, 500);
    EXPECT_EQ(v.r.k->ledger.trc().trcCheckNo[3], 500);
  }
}

}  // namespace
}  // namespace kobr
