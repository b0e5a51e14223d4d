// File-selection faults the soak turned up.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "core/errors.h"
#include "datafile/datafile.h"
#include "hardening/harness.h"
#include "shell/shell.h"
#include "support/flow.h"

namespace kobr {
namespace {

// The file in use renamed in the listing, and its loading then failing: Next keeps the file
// in use, which now has the new name, so the name shown as current and the year go with it.
TEST(FileSelectionFindings, RenamingTheFileInUseThenAFailedLoadShowsItsNewName) {
  test::Flow f;
  HeadlessConsole con{true, /*typedAhead=*/false};
  test::Rig r(f, &con);
  const RecordBytes opening = packRecord({101, 0, 10.00, "", 10.00});
  const RecordBytes one = packRecord({105, 7, 2.50, "A-FOOD", 7.50});
  f.write("89HOME.DAT", std::string(opening.begin(), opening.end()) + std::string(one.begin(), one.end()));
  r.k->ledger.choose("C:", "89HOME");
  int records = 0;
  ASSERT_EQ(r.k->ledger.loadArrays("C:89HOME.DAT", nullptr, records), 0);
  openDataFile(r.m, *r.k);
  ASSERT_EQ(r.k->ledger.path(), "C:89HOME.DAT");
  ASSERT_EQ(r.k->ledger.year(), 89);
  // Every read fails from now on until the box is answered.
  bool answered = false;
  r.dos.setFaultHook([&](int, const char* op) { return std::string(op) == "read" && !answered ? EIO : 0; });
  con.onWait = [&]() -> std::optional<DosKey> {
    if (!test::errorBoxOnScreen(con)) return std::nullopt;
    answered = true;
    return DosKey{'n', 0};
  };
  con.type("c<C-y>90WORK<Enter>");
  EXPECT_EQ(dataFileSelection(r.m, *r.k), Place::MainMenu);
  EXPECT_TRUE(answered) << "the load did not fail";
  EXPECT_TRUE(f.exists("90WORK.DAT"));
  EXPECT_FALSE(f.exists("89HOME.DAT"));
  EXPECT_EQ(r.k->ledger.name(), "90WORK");
  EXPECT_EQ(r.k->ledger.path(), "C:90WORK.DAT");
  EXPECT_EQ(r.k->ledger.year(), 90);
  // The arrays still hold the file, which is still open under its new name.
  EXPECT_EQ(test::fileVersusArrays(f.read("90WORK.DAT"), r.k->ledger.trc(), r.k->ledger.trcCount(), nullptr), "");
}

// A new file whose opening entry cannot be written, the box left with Menu: the file counts as
// not loaded, so the register cannot run on a file that lacks its opening record.
TEST(FileSelectionFindings, ANewFileWhoseOpeningEntryFailsIsNotLoaded) {
  test::Flow f;
  HeadlessConsole con{true, /*typedAhead=*/false};
  test::Rig r(f, &con);
  bool failed = false;
  r.dos.setFaultHook(
      [&](int, const char* op) { return std::string(op) == "write" && !failed ? (failed = true, ENOSPC) : 0; });
  con.onWait = [&]() -> std::optional<DosKey> {
    if (!test::errorBoxOnScreen(con)) return std::nullopt;
    return DosKey{'m', 0};
  };
  con.type("c90NEW<Enter>");
  EXPECT_THROW(dataFileSelection(r.m, *r.k), BackToMainMenu);
  EXPECT_TRUE(failed);
  EXPECT_EQ(f.read("90NEW.DAT"), "");
  EXPECT_FALSE(r.k->ledger.loaded());
}

}  // namespace
}  // namespace kobr
