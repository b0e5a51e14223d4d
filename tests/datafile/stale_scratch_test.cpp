// The rewrite's scratch files on a data drive: TEMP.DAT is never listed as a data file, and a
// scratch file an interrupted write left is deleted when the drive is listed, unless another
// program (another Dos here: a second kobr, or kobr-import) holds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "core/errors.h"
#include "datafile/datafile.h"
#include "datafile/fileselect.h"
#include "support/machine_fixture.h"
#include "support/records.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using test::TestMachine;

std::string text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

const std::vector<uint8_t> kOld = test::packedRecords({{101, 0, 500, "", 500}, {102, 1, 20, "A-OLD", 480}});
const std::vector<uint8_t> kNew =
    test::packedRecords({{101, 0, 500, "", 500}, {102, 1, 20, "A-NEW", 480}, {103, 0, 5, "B", 485}});

using test::filesIn;

// Another program holding a file open for writing, as its rewrite holds its scratch file.
struct Holder {
  Holder(const TestMachine& t, const std::string& name) : dos(t.drives) { error = dos.dosOpen(name, 2, 0, handle); }
  Dos dos;
  int handle = 0, error = -1;
};

TEST(StaleScratchOnADataDrive, TheListingNeverShowsTempDatAndClearsWhatNobodyHolds) {
  const struct {
    const char* temp;
    bool held;
  } cases[] = {{"TEMP.DAT", false}, {"temp.dat", false}, {"TEMP.DAT", true}};
  for (const auto& c : cases) {
    TestMachine t;
    const fs::path drive = t.drive("C");
    t.writeFile(drive / "ALPHA.DAT", text(kOld));
    t.writeFile(drive / c.temp, text(kNew));
    t.writeFile(drive / "0A1B2C3D.$$$", "LEFT BY A SAVE");
    std::optional<Holder> other;
    if (c.held) {
      other.emplace(t, std::string("C:") + c.temp);
      ASSERT_EQ(other->error, 0);
    }
    Ledger ledger{t.dos};
    std::string previousDrive = "C:";
    t.type("c");
    EXPECT_THROW(selectDataFile(t.m, ledger, previousDrive), KeysExhausted);
    const std::string how = std::string(c.temp) + (c.held ? " held" : " left over");
    EXPECT_EQ(t.text(4, 3, 12), "ALPHA    DAT") << how;
    EXPECT_EQ(t.text(5, 1, 80), std::string(80, ' ')) << how;
    const std::set<std::string> expected =
        c.held ? std::set<std::string>{"ALPHA.DAT", c.temp} : std::set<std::string>{"ALPHA.DAT"};
    EXPECT_EQ(filesIn(drive), expected) << how;
    const std::string left = fs::exists(drive / c.temp) ? t.readFile(drive / c.temp) : "";
    EXPECT_EQ(left, c.held ? text(kNew) : "") << how;
  }
}

// A second kobr rewriting a file of the same drive holds TEMP.DAT: the rewrite goes through a
// scratch file of its own, and the other's stays whole and in place.
TEST(StaleScratchOnADataDrive, ARewriteLeavesAHeldTempDatAlone) {
  TestMachine t;
  const fs::path drive = t.drive("C");
  t.writeFile(drive / "89CHECK.DAT", text(kOld));
  t.writeFile(drive / "TEMP.DAT", "THE OTHER'S RECORDS");
  Holder other(t, "C:TEMP.DAT");
  ASSERT_EQ(other.error, 0);
  DataFile f(t.dos);
  ASSERT_EQ(f.open("C:89CHECK.DAT"), 0);
  ASSERT_EQ(rewriteDataFile(t.dos, nullptr, f, "C:", "89CHECK", kNew), 0);
  EXPECT_EQ(t.readFile(drive / "89CHECK.DAT"), text(kNew));
  EXPECT_EQ(t.readFile(drive / "TEMP.DAT"), "THE OTHER'S RECORDS");
  EXPECT_EQ(filesIn(drive), (std::set<std::string>{"89CHECK.DAT", "TEMP.DAT"}));
  int count = -1;
  ASSERT_EQ(f.count(count), 0);
  EXPECT_EQ(count, 2);
  // The other's rewrite still finishes: its TEMP.DAT takes its file's place.
  EXPECT_EQ(other.dos.dosReplace("C:TEMP.DAT", "C:OTHER.DAT"), 0);
  EXPECT_EQ(t.readFile(drive / "OTHER.DAT"), "THE OTHER'S RECORDS");
}

// At every call of a rewrite another program lists the drive and clears what it takes for left
// over: the scratch file being written is held at each of those moments, so the rewrite
// always ends with the new file in place and no scratch file behind.
TEST(StaleScratchOnADataDrive, ARewriteInProgressIsNeverTakenForLeftOver) {
  for (const bool tempHeld : {false, true}) {
    TestMachine t;
    const fs::path drive = t.drive("C");
    t.writeFile(drive / "89CHECK.DAT", text(kOld));
    std::optional<Holder> third;
    if (tempHeld) {
      t.writeFile(drive / "TEMP.DAT", "");
      third.emplace(t, "C:TEMP.DAT");
      ASSERT_EQ(third->error, 0);
    }
    DataFile f(t.dos);
    ASSERT_EQ(f.open("C:89CHECK.DAT"), 0);
    int calls = 0;
    t.dos.setFaultHook([&](int, const char*) {
      ++calls;
      Dos other(t.drives);
      removeStaleScratchFiles(other, "C:");
      return 0;
    });
    EXPECT_EQ(rewriteDataFile(t.dos, nullptr, f, "C:", "89CHECK", kNew), 0) << tempHeld;
    t.dos.setFaultHook(nullptr);
    EXPECT_GE(calls, 4) << tempHeld;
    EXPECT_EQ(t.readFile(drive / "89CHECK.DAT"), text(kNew)) << tempHeld;
    const std::set<std::string> expected =
        tempHeld ? std::set<std::string>{"89CHECK.DAT", "TEMP.DAT"} : std::set<std::string>{"89CHECK.DAT"};
    EXPECT_EQ(filesIn(drive), expected) << tempHeld;
  }
}

}  // namespace
}  // namespace kobr
