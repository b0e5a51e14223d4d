#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dosio/dos.h"
#include "platform/drives.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

TEST(DosNames, WhatDosAllows) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"FOO.DAT", true},
      {"12345678.123", true},
      {"A", true},
      {"a.b", true},
      {"!#$%&'().~-@", true},
      {"^_`{}.X", true},
      {"\x80\x9A.DAT", true},
      {"123456789.DAT", false},
      {"FOO.DATA", false},
      {"FOO.", false},
      {".DAT", false},
      {"", false},
      {"A/B.DAT", false},
      {"..", false},
      {"../X.DAT", false},
      {"FO O.DAT", false},
      {"A*B.DAT", false},
      {"A?B", false},
      {"A:B", false},
      {"A\\B", false},
      {"A.B.C", false},
      {"A\x01.DAT", false},
      {"A\"B", false},
      {"A+B", false},
      {"A,B", false},
      {"A;B", false},
      {"A=B", false},
      {"A[B]", false},
      {"A<B>", false},
      {"A|B", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidDosName(c.name), c.valid) << testing::PrintToString(std::string(c.name));
  EXPECT_TRUE(isValidDosBaseName("91CHECK"));
  EXPECT_FALSE(isValidDosBaseName("91CHECK.DAT"));
  EXPECT_FALSE(isValidDosBaseName("TOOLONGNAME"));
}

struct DrivesFixture : ::testing::Test {
  test::TempDir dir;
  fs::path a = dir.path() / "A", c = dir.path() / "C", cur = dir.path() / "CUR";
  Drives drives{a.string(), (dir.path() / "B").string(), c.string(), cur.string()};
  void SetUp() override {
    fs::create_directory(a);
    fs::create_directory(c);
    fs::create_directory(cur);
  }
  void touch(const fs::path& p, const std::string& bytes = "x") { std::ofstream(p, std::ios::binary) << bytes; }
};

TEST_F(DrivesFixture, NamesFindTheirFileInAnyCaseAndNewOnesAreUpperCase) {
  touch(c / "92home.dat");
  auto r = drives.resolve("C:92HOME.DAT");
  EXPECT_EQ(r.status, Drives::Status::Ok);
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.path, (c / "92home.dat").string());
  EXPECT_EQ(drives.resolve("c:92Home.Dat").path, (c / "92home.dat").string());

  r = drives.resolve("c:new.dat");
  EXPECT_EQ(r.status, Drives::Status::Ok);
  EXPECT_FALSE(r.exists);
  EXPECT_EQ(r.path, (c / "NEW.DAT").string());

  // Two spellings on the disk: the upper-case one is the DOS file.
  touch(c / "Both.DAT", "mixed");
  touch(c / "BOTH.DAT", "upper");
  EXPECT_EQ(drives.resolve("C:both.dat").path, (c / "BOTH.DAT").string());

  // No drive: the current directory.
  touch(cur / "category.mnu");
  r = drives.resolve("CATEGORY.MNU");
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.path, (cur / "category.mnu").string());
}

TEST_F(DrivesFixture, NamesThatWouldLeaveTheDriveAndDrivesThatAreNotThere) {
  const struct {
    const char* name;
    Drives::Status status;
  } cases[] = {
      {"C:../SECRET.DAT", Drives::Status::InvalidName},
      {"C:..", Drives::Status::InvalidName},
      {"C:/etc/passwd", Drives::Status::InvalidName},
      {"C:\\KOBR\\X.DAT", Drives::Status::InvalidName},
      {"C:SUB/X.DAT", Drives::Status::InvalidName},
      {"C:", Drives::Status::InvalidName},
      {"C:X\x01.DAT", Drives::Status::InvalidName},
      {"D:X.DAT", Drives::Status::InvalidDrive},
      {"1:X.DAT", Drives::Status::InvalidDrive},
      {"B:X.DAT", Drives::Status::NotReady},  // its directory is missing: no disk in the drive
      {"A:X.DAT", Drives::Status::Ok},
  };
  for (const auto& k : cases) EXPECT_EQ(drives.resolve(k.name).status, k.status) << k.name;
  // A name is cut at a NUL byte, as DOS reads an ASCIIZ name.
  EXPECT_EQ(drives.resolve(std::string("C:X.DAT\0/../../Y", 16)).path, (c / "X.DAT").string());
}

TEST_F(DrivesFixture, ListingTakesDosFilesOfTheExtension) {
  touch(a / "91check.dat", std::string(150, 'r'));
  touch(a / "SAVINGS.DAT");
  touch(a / "NOTES.TXT");
  touch(a / "too.many.dat");
  touch(a / "longername1.dat");
  fs::create_directory(a / "DIR.DAT");
  // Only regular files: a link (even to a data file of the drive) and a FIFO are not listed.
  fs::create_symlink("SAVINGS.DAT", a / "26S.DAT");
  fs::create_symlink("../outside.dat", a / "27S.DAT");
  ASSERT_EQ(mkfifo((a / "PIPE.DAT").c_str(), 0644), 0);
  std::vector<Drives::DirEntry> list;
  ASSERT_EQ(drives.list("A:", "dat", list), Drives::Status::Ok);
  std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "91CHECK");
  EXPECT_EQ(list[0].extension, "DAT");
  EXPECT_EQ(list[0].size, 150);
  EXPECT_EQ(list[1].name, "SAVINGS");
  EXPECT_EQ(drives.list("B:", "DAT", list), Drives::Status::NotReady);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(drives.list("Q:", "DAT", list), Drives::Status::InvalidDrive);
}

// Another spelling of a name is found by reading the directory; what was read is kept until
// the directory changes. A change by another program shows in the directory's time; the
// program's own deletes and renames are told to the drives, because they may fall within
// the same tick of that clock (the test holds the time still to make sure they do).
TEST_F(DrivesFixture, ADirectoryReadIsKeptUntilTheDirectoryChanges) {
  touch(c / "old.dat");
  touch(c / "from.dat");
  EXPECT_EQ(drives.resolve("C:OLD.DAT").path, (c / "old.dat").string());

  fs::rename(c / "old.dat", c / "Old.Dat");  // by another program, a moment later
  fs::last_write_time(c, fs::last_write_time(c) + std::chrono::seconds(1));
  auto r = drives.resolve("C:OLD.DAT");
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.path, (c / "Old.Dat").string());

  Dos dos(drives);
  const auto held = fs::last_write_time(c);
  ASSERT_EQ(dos.dosDelete("C:OLD.DAT"), 0);
  fs::last_write_time(c, held);
  r = drives.resolve("C:OLD.DAT");
  EXPECT_FALSE(r.exists);
  EXPECT_EQ(r.path, (c / "OLD.DAT").string());

  EXPECT_TRUE(drives.resolve("C:FROM.DAT").exists);
  ASSERT_EQ(dos.dosRename("C:FROM.DAT", "C:TO.DAT"), 0);
  fs::last_write_time(c, held);
  EXPECT_FALSE(drives.resolve("C:FROM.DAT").exists);
  EXPECT_EQ(drives.resolve("C:TO.DAT").path, (c / "TO.DAT").string());
  EXPECT_TRUE(fs::exists(c / "TO.DAT"));

  // Links are entries like any other: found under their name, never followed to see.
  fs::create_symlink("/nonexistent/target", c / "LINK.DAT");
  EXPECT_TRUE(drives.resolve("C:link.dat").exists);
}

TEST(DrivesEnvironment, DirectoriesFromTheEnvironmentWithDefaults) {
  setenv("KOBR_DRIVE_A", "/mnt/floppy", 1);
  unsetenv("KOBR_DRIVE_B");
  setenv("KOBR_DRIVE_C", "", 1);  // empty: as if not set
  const Drives d = Drives::fromEnvironment();
  unsetenv("KOBR_DRIVE_A");
  unsetenv("KOBR_DRIVE_C");
  EXPECT_EQ(d.directoryOf("A:"), "/mnt/floppy");
  EXPECT_EQ(d.directoryOf("b:"), "./B");
  EXPECT_EQ(d.directoryOf("C:"), ".");
  EXPECT_EQ(d.directoryOf(""), ".");
  EXPECT_EQ(d.directoryOf("E:"), std::nullopt);
}

}  // namespace
}  // namespace kobr
