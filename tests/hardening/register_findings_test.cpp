// Register faults the soak turned up, each as the smallest key sequence that shows it.
#include <gtest/gtest.h>

#include <string>

#include "datafile/datafile.h"
#include "hardening/harness.h"
#include "register/register_state.h"
#include "shell/shell.h"
#include "support/flow.h"

namespace kobr {
namespace {

std::string recordBytes(const TransactionRecord& r) {
  const RecordBytes b = packRecord(r);
  return std::string(b.begin(), b.end());
}

// Opening 100.00, a deposit and check number 594.
const std::string kFile = recordBytes({101, 0, 100.00, "", 100.00}) + recordBytes({105, 0, 50.00, "B-PAY", 150.00}) +
                          recordBytes({110, 594, 20.00, "A-FOOD", 130.00});

struct Visit {
  Visit() : r(f, &con) {
    f.write("88CHECK.DAT", kFile);
    r.k->dataDrive = "C:";
    r.k->dataName = "88CHECK";
    int records = 0;
    EXPECT_EQ(readDataFile(r.dos, nullptr, "C:88CHECK.DAT", r.k->trc, records), 0);
    openDataFile(r.m, *r.k);
  }
  void run(const std::string& keys) {
    con.type(keys);
    registerChoice(r.m, *r.k);
  }
  std::string arraysProblem() { return test::fileVersusArrays(f.read("88CHECK.DAT"), r.k->trc, r.k->trcCount, nullptr); }
  test::Flow f;
  test::DrivenConsole con;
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
    EXPECT_EQ(v.r.k->trc.trcCheckNo[2], 594);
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

}  // namespace
}  // namespace kobr
