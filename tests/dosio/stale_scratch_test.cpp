// Scratch files of dosCreateTemp's names that an interrupted write left behind: deleted when
// nobody holds them, left alone while another program (another Dos here) has one open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dosio/dos.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using test::TestMachine;

TEST(StaleScratch, OnlyScratchFilesNobodyHoldsAreDeleted) {
  for (const std::string drive : {"", "C:"}) {
    const std::string letter = drive.empty() ? "" : "C";
    TestMachine t;
    const fs::path dir = t.drive(letter);
    const fs::path outside = t.dir.path() / "outside.txt";
    t.writeFile(outside, "OUTSIDE");
    // Another program in the middle of its write holds its scratch file.
    t.writeFile(dir / "1F3A09B2.$$$", "BEING WRITTEN");
    Dos other(t.drives);
    int held = 0, e = 0;
    e = other.dosOpen(drive + "1F3A09B2.$$$", 2, 0, held);
    ASSERT_EQ(e, 0);

    const struct {
      const char* name;
      bool deleted;
    } cases[] = {
        {"0A1B2C3D.$$$", true},                            // left by a write that was interrupted
        {"4e5f6a7b.$$$", true},                            // DOS names have no case
        {"TEMP.$$$", false},                               // not a name the layer gives: a file of the user's
        {"CATEGORY.$$$", false}, {"0A1B2C3G.$$$", false},  // not eight hexadecimal digits
        {"0A1B2C3D.$$", false},  {"0A1B2C3.$$$", false},
    };
    for (const auto& c : cases) t.writeFile(dir / c.name, "LEFT");
    fs::create_symlink("../outside.txt", dir / "2B3C4D5E.$$$");
    fs::create_directory(dir / "5F6A7B8C.$$$");

    t.dos.removeStaleTemps(drive);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.deleted) << drive << c.name;
    EXPECT_EQ(t.readFile(dir / "1F3A09B2.$$$"), "BEING WRITTEN") << drive;
    EXPECT_TRUE(fs::is_symlink(dir / "2B3C4D5E.$$$")) << drive;
    EXPECT_EQ(t.readFile(outside), "OUTSIDE") << drive;
    EXPECT_TRUE(fs::is_directory(dir / "5F6A7B8C.$$$")) << drive;
    // The holder still writes to the file of that name.
    int32_t done = 0;
    e = other.dosWrite(held, "!", 1, done);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(t.readFile(dir / "1F3A09B2.$$$"), "!EING WRITTEN") << drive;

    // Once let go it is left over like any other.
    other.dosClose(held);
    t.dos.removeStaleTemps(drive);
    EXPECT_FALSE(fs::exists(dir / "1F3A09B2.$$$")) << drive;
  }
}

TEST(StaleScratch, DeleteUnheldCodes) {
  TestMachine t;
  const fs::path c = t.drive("C");
  t.writeFile(c / "LEFT.DAT", "x");
  t.writeFile(c / "HELD.DAT", "x");
  fs::create_symlink("LEFT.DAT", c / "LINK.DAT");
  Dos other(t.drives);
  int h = 0, e = 0;
  e = other.dosOpen("C:HELD.DAT", 1, 0, h);
  ASSERT_EQ(e, 0);
  EXPECT_EQ(t.dos.dosDeleteUnheld("C:HELD.DAT"), doserr::kAccessDenied);
  EXPECT_EQ(t.dos.dosDeleteUnheld("C:LINK.DAT"), doserr::kAccessDenied);
  EXPECT_EQ(t.dos.dosDeleteUnheld("C:NONE.DAT"), doserr::kFileNotFound);
  EXPECT_EQ(t.dos.dosDeleteUnheld("Q:LEFT.DAT"), doserr::kInvalidDrive);
  EXPECT_EQ(t.dos.dosDeleteUnheld("C:left.dat"), 0);
  EXPECT_FALSE(fs::exists(c / "LEFT.DAT"));
  EXPECT_TRUE(fs::exists(c / "HELD.DAT"));
  EXPECT_TRUE(fs::is_symlink(c / "LINK.DAT"));
  // A reader that only reads (deny none) holds nothing: what it reads stays readable.
  other.dosClose(h);
  e = other.dosOpen("C:HELD.DAT", 0, 0, h);
  ASSERT_EQ(e, 0);
  EXPECT_EQ(t.dos.dosDeleteUnheld("C:HELD.DAT"), 0);
  char byte = 0;
  int32_t done = 0;
  e = other.dosRead(h, &byte, 1, done);
  EXPECT_EQ(byte, 'x');
  other.dosClose(h);
}

// A file the layer creates is held from its creation on, so another program clearing
// left-over scratch files never takes one that is being written.
TEST(StaleScratch, AScratchFileIsHeldFromItsCreation) {
  TestMachine t;
  std::string name;
  int h = 0, e = 0;
  e = t.dos.dosCreateTemp("C:", name, h);
  ASSERT_EQ(e, 0);
  ASSERT_TRUE(isTempName(name)) << name;
  Dos other(t.drives);
  other.removeStaleTemps("C:");
  EXPECT_EQ(other.dosDeleteUnheld(name), doserr::kAccessDenied);
  int32_t done = 0;
  e = t.dos.dosWrite(h, "DATA", 4, done);
  EXPECT_EQ(t.dos.dosReplace(name, "C:LIST.TXT"), 0);
  t.dos.dosClose(h);
  EXPECT_EQ(t.readFile(t.drive("C") / "LIST.TXT"), "DATA");
}

}  // namespace
}  // namespace kobr
