// Scratch files of whole-file saves (the category lists in the current directory, the
// import's FILE.IMP on a data drive): one an interrupted save left is deleted when a set is
// loaded or a file of its directory is saved; one another program holds is left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "categories/categories.h"
#include "categories/catfiles.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using test::TestMachine;

using test::filesIn;

TEST(StaleScratchOfSaves, LoadingASetOrSavingAFileClearsWhatNobodyHolds) {
  const struct {
    const char* what;
    const char* letter;  // where the scratch files lie
    const char* saved;   // the file saved, or nullptr for the load of set 1
    std::set<std::string> after;
  } cases[] = {
      {"load", "", nullptr, {"1.CF1", "1.CF2", "1F3A09B2.$$$"}},
      {"save", "", "1.CF1", {"1.CF1", "1F3A09B2.$$$"}},
      {"import's ids", "C", "C:89CHECK.IMP", {"89CHECK.IMP", "1F3A09B2.$$$"}},
  };
  for (const auto& c : cases) {
    TestMachine t;
    const fs::path dir = t.drive(c.letter);
    const std::string drive = *c.letter ? std::string(c.letter) + ":" : "";
    t.writeFile(dir / "0A1B2C3D.$$$", "LEFT BY A SAVE");
    t.writeFile(dir / "1F3A09B2.$$$", "BEING WRITTEN");
    Dos other(t.drives);
    int held = 0, e = 0;
    e = other.dosOpen(drive + "1F3A09B2.$$$", 2, 0, held);
    ASSERT_EQ(e, 0);
    if (c.saved) {
      EXPECT_EQ(writeWholeFile(t.dos, c.saved, "A-FOOD\r\n"), 0) << c.what;
    } else {
      CategoryTable cat;
      EXPECT_TRUE(loadCategorySet(t.m, cat, 1)) << c.what;
    }
    EXPECT_EQ(filesIn(dir), c.after) << c.what;
    EXPECT_EQ(t.readFile(dir / "1F3A09B2.$$$"), "BEING WRITTEN") << c.what;
    other.dosClose(held);
  }
}

// At every call of a save another program clears what it takes for left over: the save's
// scratch file is held until it has the file's name, so the save always succeeds and leaves
// no scratch file behind.
TEST(StaleScratchOfSaves, ASaveInProgressIsNeverTakenForLeftOver) {
  for (const std::string name : {"1.CF1", "C:89CHECK.IMP"}) {
    TestMachine t;
    const std::string drive = name.starts_with("C:") ? "C:" : "";
    const fs::path dir = t.drive(drive.empty() ? "" : "C");
    int calls = 0;
    t.dos.setFaultHook([&](int, const char*) {
      ++calls;
      Dos other(t.drives);
      other.removeStaleTemps(drive);
      return 0;
    });
    EXPECT_EQ(writeWholeFile(t.dos, name, "A-FOOD\r\n"), 0) << name;
    t.dos.setFaultHook(nullptr);
    EXPECT_GE(calls, 4) << name;
    const std::string file = drive.empty() ? name : name.substr(2);
    EXPECT_EQ(t.readFile(dir / file), "A-FOOD\r\n") << name;
    EXPECT_EQ(filesIn(dir), std::set<std::string>{file}) << name;
  }
}

}  // namespace
}  // namespace kobr
