#include "dosio/dos.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using test::TestMachine;

TEST(DosErrorText, TableAndBothSpellingsOfTheRest) {
  const std::pair<int, const char*> table[] = {
      {-1, "Unable to read/write"}, {2, "File not Found"}, {3, "Path not Found"}, {4, "No handle available"},
      {5, "Access Denied"},         {6, "Invalid Handle"}, {15, "Invalid Drive"},
  };
  for (const auto& [code, text] : table) {
    EXPECT_EQ(dosErrorText(code), text);
    EXPECT_EQ(dosErrorTextCategory(code), text);
  }
  for (int code : {1, 12, 21, 80}) {
    EXPECT_EQ(dosErrorText(code), "Cannot identify Ecode error!");
    EXPECT_EQ(dosErrorTextCategory(code), "Cannot identify ECODE error!");
  }
}

// What open and create return for names that cannot be used, and that nothing is left behind.
TEST(Dos, OpenAndCreateErrorCodes) {
  TestMachine t;
  fs::create_directory(t.drive("C") / "SUB.DIR");
  fs::remove_all(t.drive("B"));  // a drive without its disk
  struct C {
    const char* name;
    int openError, createError;
  };
  const C cases[] = {
      {"C:MISSING.DAT", 2, 0}, {"D:X.DAT", 15, 15}, {"C:*.DAT", 3, 3},   {"C:SUB/X.DAT", 3, 3},
      {"C:..", 3, 3},          {"C:SUB.DIR", 5, 5}, {"B:X.DAT", 21, 21},
  };
  for (const C& c : cases) {
    int handle = 77, error = 99;
    error = t.dos.dosOpen(c.name, 0, 0, handle);
    EXPECT_EQ(error, c.openError) << c.name;
    EXPECT_EQ(handle, 0) << c.name;
  }
  EXPECT_FALSE(fs::exists(t.drive("C") / "MISSING.DAT")) << "a failed open leaves no file";
  for (const C& c : cases) {
    int handle = 77, error = 99;
    error = t.dos.dosCreate(c.name, 0, handle);
    EXPECT_EQ(error, c.createError) << c.name;
    if (c.createError) {
      EXPECT_EQ(handle, 0) << c.name;
    }
    t.dos.dosClose(handle);
  }
  EXPECT_TRUE(fs::exists(t.drive("C") / "MISSING.DAT"));

  // Empty names: create gives 2 and handle 0; open gives 2 and leaves the handle alone.
  int handle = 77, error = 0;
  error = t.dos.dosOpen("", 0, 0, handle);
  EXPECT_EQ(error, 2);
  EXPECT_EQ(handle, 77);
  error = t.dos.dosOpen(std::string("\0C:MISSING.DAT", 14), 0, 0, handle);
  EXPECT_EQ(error, 2) << "a name stops at a zero character";
  error = t.dos.dosCreate("", 0, handle);
  EXPECT_EQ(error, 2);
  EXPECT_EQ(handle, 0);
  error = t.dos.dosOpen("C:MISSING.DAT", 3, 0, handle);
  EXPECT_EQ(error, 12) << "access 3 is not an access mode";
  EXPECT_EQ(t.dos.openHandles(), 0);
}

TEST(Dos, NamesStopAtZeroAndAfterSeventyNineCharacters) {
  TestMachine t;
  t.writeFile(t.drive("C") / "A.DAT", "x");
  int handle = 0, error = 0;
  error = t.dos.dosOpen(std::string("C:A.DAT\0JUNK", 12), 0, 0, handle);
  EXPECT_EQ(error, 0);
  t.dos.dosClose(handle);
  EXPECT_EQ(t.dos.fileExists(std::string("c:a.dat\0", 8)), -1) << "names are looked up without regard to case";
  // A name longer than DOS takes is cut, and what is left is no file name either.
  error = t.dos.dosCreate("C:" + std::string(200, 'X') + ".DAT", 0, handle);
  EXPECT_EQ(error, 3);
  EXPECT_EQ(std::distance(fs::directory_iterator(t.drive("C")), fs::directory_iterator()), 1);
}

TEST(Dos, ReadsReportShortTransfers) {
  TestMachine t;
  t.writeFile(t.drive("C") / "F.DAT", std::string(60, 'a'));
  int h = 0, error = 0;
  error = t.dos.dosOpen("C:F.DAT", 0, 0, h);
  ASSERT_EQ(error, 0);
  std::vector<uint8_t> buf(100, 0);
  int32_t done = 0;
  error = t.dos.dosRead(h, buf.data(), 100, done);
  EXPECT_EQ(done, 60);
  EXPECT_EQ(error, -1);
  error = t.dos.dosRead(h, buf.data(), 100, done);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(error, -1);
  done = 5;
  EXPECT_EQ(t.dos.dosRead(h, buf.data(), 0, done), 0);
  EXPECT_EQ(done, 5) << "a count of 0 moves nothing and leaves done alone";
  // A read-only handle cannot write; a closed handle is invalid.
  error = t.dos.dosWrite(h, buf.data(), 10, done);
  EXPECT_EQ(error, 5);
  EXPECT_EQ(done, 0);
  t.dos.dosClose(h);
  error = t.dos.dosRead(h, buf.data(), 10, done);
  EXPECT_EQ(error, 6);
  EXPECT_EQ(done, 0);
  t.dos.dosClose(h);  // closing twice is ignored
  EXPECT_EQ(t.dos.dosSeekRecord(h, 50, 2), 6);
}

TEST(Dos, WriteFailuresAndShortWrites) {
  TestMachine t;
  int h = 0, error = 0;
  error = t.dos.dosCreate("C:W.DAT", 0, h);
  ASSERT_EQ(error, 0);
  std::vector<uint8_t> buf(50, 'x');
  int32_t done = 0;
  t.dos.setFaultHook([](int, const char* op) { return std::string(op) == "write" ? ENOSPC : 0; });
  error = t.dos.dosWrite(h, buf.data(), 50, done);
  EXPECT_EQ(error, -1) << "a full disk is a short write";
  t.dos.setFaultHook([](int, const char* op) { return std::string(op) == "write" ? EIO : 0; });
  error = t.dos.dosWrite(h, buf.data(), 50, done);
  EXPECT_EQ(error, 29);
  EXPECT_EQ(done, 0);
  t.dos.setFaultHook({});
  error = t.dos.dosWrite(h, buf.data(), 50, done);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(done, 50);
  t.dos.dosClose(h);
}

// Two handles that both want to write the same file: the second is refused and the file is
// not emptied by a create while another handle writes it.
TEST(Dos, SharingBetweenTwoOpens) {
  TestMachine t;
  t.writeFile(t.drive("C") / "S.DAT", "KEEP");
  struct C {
    int firstAccess, firstSharing;
    int secondAccess, secondSharing;
    int expected;
  };
  const C cases[] = {
      {2, 0, 2, 0, 5},                                    // two writers
      {1, 2, 0, 0, 0},                                    // a writer does not keep readers out
      {0, 0, 2, 0, 0},                                    // a plain reader does not keep a writer out
      {0, 2, 1, 0, 5},                                    // a reader that denies writing does
      {0, 1, 2, 0, 5}, {0, 0, 0, 0, 0}, {0, 2, 0, 2, 0},  // two readers denying writes both read
  };
  for (const C& c : cases) {
    int h1 = 0, h2 = 0, e1 = 0, e2 = 0;
    e1 = t.dos.dosOpen("C:S.DAT", c.firstAccess, c.firstSharing, h1);
    ASSERT_EQ(e1, 0);
    e2 = t.dos.dosOpen("C:S.DAT", c.secondAccess, c.secondSharing, h2);
    EXPECT_EQ(e2, c.expected) << c.firstAccess << c.firstSharing << "/" << c.secondAccess << c.secondSharing;
    if (e2 == 0) t.dos.dosClose(h2);
    t.dos.dosClose(h1);
  }
  int w = 0, e = 0, h = 0;
  e = t.dos.dosOpen("C:S.DAT", 2, 0, w);
  ASSERT_EQ(e, 0);
  e = t.dos.dosCreate("C:S.DAT", 0, h);
  EXPECT_EQ(e, 5);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(t.readFile(t.drive("C") / "S.DAT"), "KEEP");
  t.dos.dosClose(w);
  e = t.dos.dosCreate("C:S.DAT", 0, h);  // free again: create truncates
  EXPECT_EQ(e, 0);
  t.dos.dosClose(h);
  EXPECT_EQ(t.readFile(t.drive("C") / "S.DAT"), "");
}

TEST(Dos, RecordSeekAndFileSize) {
  TestMachine t;
  std::string bytes;
  for (int i = 0; i < 5; ++i) bytes += std::string(50, static_cast<char>('A' + i));
  t.writeFile(t.drive("C") / "R.DAT", bytes);
  int h = 0, e = 0;
  e = t.dos.dosOpen("C:R.DAT", 2, 0, h);
  ASSERT_EQ(e, 0);
  struct C {
    int length, record;
    char first;
  };
  for (const C& c : {C{50, 1, 'A'}, C{50, 3, 'C'}, C{50, 5, 'E'}, C{25, 4, 'B'}, C{100, 2, 'C'}}) {
    EXPECT_EQ(t.dos.dosSeekRecord(h, c.length, c.record), 0);
    uint8_t b = 0;
    int32_t done = 0;
    e = t.dos.dosRead(h, &b, 1, done);
    EXPECT_EQ(b, c.first) << c.length << "x" << c.record;
  }
  // The size, and a seek before the start, leave the position where it was.
  EXPECT_EQ(t.dos.dosSeekRecord(h, 50, 3), 0);
  EXPECT_NE(t.dos.dosSeek(h, -50), 0);
  int32_t size = 0;
  EXPECT_EQ(t.dos.dosFileSize(h, size), 0);
  EXPECT_EQ(size, 250);
  uint8_t b = 0;
  int32_t done = 0;
  e = t.dos.dosRead(h, &b, 1, done);
  EXPECT_EQ(b, 'C');
  // Writing a record past the end makes the file longer.
  EXPECT_EQ(t.dos.dosSeekRecord(h, 50, 6), 0);
  const std::string rec(50, 'F');
  e = t.dos.dosWrite(h, rec.data(), 50, done);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(t.dos.dosFileSize(h, size), 0);
  EXPECT_EQ(size, 300);
  t.dos.dosClose(h);
  EXPECT_EQ(t.dos.dosFileSize(h, size), doserr::kInvalidHandle);
  EXPECT_EQ(size, 300) << "a closed handle leaves the size alone";
}

TEST(Dos, FileExists) {
  TestMachine t;
  t.writeFile(t.drive("C") / "E.DAT", "");
  fs::create_directory(t.drive("C") / "DIR");
  const std::pair<const char*, int> cases[] = {
      {"C:E.DAT", -1}, {"C:e.dat", -1},   {"C:DIR", 0}, {"C:*.DAT", 0}, {"C:?.DAT", 0},
      {"", 0},         {"C:NONE.DAT", 0}, {"E.DAT", 0}, {"Q:E.DAT", 0},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(t.dos.fileExists(name), expected) << name;
  }
  EXPECT_EQ(t.dos.openHandles(), 0);
}

TEST(Dos, AppendScreenToFile) {
  TestMachine t;
  ScreenImage a{}, b{};
  a.fill('a');
  b.fill('b');
  int e = 9;
  e = t.dos.appendScreenToFile("C:RPT.GEN", a);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(fs::file_size(t.drive("C") / "RPT.GEN"), 4000u);
  e = t.dos.appendScreenToFile("C:RPT.GEN", b);
  EXPECT_EQ(e, 0);
  const std::string all = t.readFile(t.drive("C") / "RPT.GEN");
  EXPECT_EQ(all, std::string(4000, 'a') + std::string(4000, 'b'));
  e = t.dos.appendScreenToFile("", a);
  EXPECT_EQ(e, 2);
  e = t.dos.appendScreenToFile("Q:RPT.GEN", a);
  EXPECT_EQ(e, 15);
  t.dos.setFaultHook([](int, const char* op) { return std::string(op) == "write" ? ENOSPC : 0; });
  e = t.dos.appendScreenToFile("C:RPT.GEN", a);
  EXPECT_EQ(e, -1);
  t.dos.setFaultHook({});
  EXPECT_EQ(t.dos.openHandles(), 0);
  // A file another handle is writing is not appended to.
  int h = 0;
  e = t.dos.dosOpen("C:RPT.GEN", 2, 0, h);
  e = t.dos.appendScreenToFile("C:RPT.GEN", a);
  EXPECT_EQ(e, 5);
  t.dos.dosClose(h);
  EXPECT_EQ(fs::file_size(t.drive("C") / "RPT.GEN"), 8000u);
}

// A file that takes many screens is opened once; each screen is then one write, and one
// that goes in part way is cut off so that the next lands right after the last whole one.
TEST(Dos, AppendScreensThroughOneOpenHandle) {
  TestMachine t;
  ScreenImage a{}, b{}, c{};
  a.fill('a');
  b.fill('b');
  c.fill('c');
  std::vector<std::string> ops;
  int tornAt = -1;  // the op index whose write stops half way
  t.dos.setFaultHook([&](int n, const char* op) {
    ops.emplace_back(op);
    return n == tornAt ? -ENOSPC : 0;
  });
  int h = 0, e = 9;
  e = t.dos.dosOpenForAppend("C:RPT.GEN", h);
  ASSERT_EQ(e, 0);
  ASSERT_NE(h, 0);
  const size_t opened = ops.size();
  e = t.dos.appendScreen(h, a);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(std::vector<std::string>(ops.begin() + static_cast<long>(opened), ops.end()), std::vector<std::string>{"write"});
  tornAt = static_cast<int>(ops.size());  // the next call: the second screen's write
  e = t.dos.appendScreen(h, b);
  EXPECT_EQ(e, -1);
  EXPECT_EQ(fs::file_size(t.drive("C") / "RPT.GEN"), 4000u) << "the torn screen is cut off";
  e = t.dos.appendScreen(h, c);
  EXPECT_EQ(e, 0);
  t.dos.dosClose(h);
  EXPECT_TRUE(t.readFile(t.drive("C") / "RPT.GEN") == std::string(4000, 'a') + std::string(4000, 'c'))
      << "the third screen follows the first at once";
  EXPECT_EQ(t.dos.openHandles(), 0);

  // An existing file is appended to; a handle not opened for appending is refused.
  t.dos.setFaultHook({});
  e = t.dos.dosOpenForAppend("c:rpt.gen", h);
  ASSERT_EQ(e, 0);
  e = t.dos.appendScreen(h, b);
  EXPECT_EQ(e, 0);
  t.dos.dosClose(h);
  EXPECT_EQ(fs::file_size(t.drive("C") / "RPT.GEN"), 12000u);
  e = t.dos.dosOpen("C:RPT.GEN", 1, 0, h);
  e = t.dos.appendScreen(h, a);
  EXPECT_EQ(e, 6);
  t.dos.dosClose(h);
  e = t.dos.appendScreen(h, a);
  EXPECT_EQ(e, 6);
  EXPECT_EQ(fs::file_size(t.drive("C") / "RPT.GEN"), 12000u);
  e = t.dos.dosOpenForAppend("", h);
  EXPECT_EQ(e, 2);
  EXPECT_EQ(h, 0);
}

TEST(Dos, DeleteAndRename) {
  TestMachine t;
  t.writeFile(t.drive("C") / "OLD.DAT", "old");
  t.writeFile(t.drive("C") / "TAKEN.DAT", "taken");
  EXPECT_EQ(t.dos.dosRename("C:OLD.DAT", "C:TAKEN.DAT"), 80);
  EXPECT_EQ(t.readFile(t.drive("C") / "TAKEN.DAT"), "taken");
  EXPECT_EQ(t.dos.dosRename("C:NONE.DAT", "C:NEW.DAT"), 2);
  EXPECT_EQ(t.dos.dosRename("C:OLD.DAT", "A:NEW.DAT"), 17);
  EXPECT_EQ(t.dos.dosRename("C:OLD.DAT", "C:BAD*.DAT"), 3);
  EXPECT_EQ(t.dos.dosRename("C:OLD.DAT", "C:new.dat"), 0);
  EXPECT_EQ(t.readFile(t.drive("C") / "NEW.DAT"), "old") << "new names are made in upper case";
  EXPECT_FALSE(fs::exists(t.drive("C") / "OLD.DAT"));
  EXPECT_EQ(t.dos.dosDelete("C:NEW.DAT"), 0);
  EXPECT_FALSE(fs::exists(t.drive("C") / "NEW.DAT"));
  EXPECT_EQ(t.dos.dosDelete("C:NEW.DAT"), 2);
  EXPECT_EQ(t.dos.dosDelete(""), 2);
  EXPECT_EQ(t.dos.dosDelete("Q:X.DAT"), 15);
}

// The rewrite through a scratch file: the target names the whole old file until the one
// rename, and the whole new one after it.
TEST(Dos, ReplaceIsOneStep) {
  TestMachine t;
  t.writeFile(t.drive("C") / "DATA.DAT", "old contents");
  t.writeFile(t.drive("C") / "TEMP.DAT", "new contents");
  t.dos.setFaultHook([](int, const char* op) { return std::string(op) == "replace" ? EIO : 0; });
  EXPECT_NE(t.dos.dosReplace("C:TEMP.DAT", "C:DATA.DAT"), 0);
  EXPECT_EQ(t.readFile(t.drive("C") / "DATA.DAT"), "old contents");
  EXPECT_TRUE(fs::exists(t.drive("C") / "TEMP.DAT"));
  t.dos.setFaultHook({});
  EXPECT_EQ(t.dos.dosReplace("C:TEMP.DAT", "C:DATA.DAT"), 0);
  EXPECT_EQ(t.readFile(t.drive("C") / "DATA.DAT"), "new contents");
  EXPECT_FALSE(fs::exists(t.drive("C") / "TEMP.DAT"));
  EXPECT_EQ(t.dos.dosReplace("C:TEMP.DAT", "C:DATA.DAT"), 2);
  EXPECT_EQ(t.dos.dosReplace("C:DATA.DAT", "A:DATA.DAT"), 17);
  // A handle still open on the old file keeps reading the old bytes; the new file is whole.
  t.writeFile(t.drive("C") / "TEMP.DAT", "third");
  int h = 0;
  ASSERT_EQ(t.dos.dosOpen("C:DATA.DAT", 0, 0, h), 0);
  EXPECT_EQ(t.dos.dosReplace("C:TEMP.DAT", "C:DATA.DAT"), 0);
  char buf[12] = {};
  int32_t done = 0;
  EXPECT_EQ(t.dos.dosRead(h, buf, 12, done), 0);
  EXPECT_EQ(std::string(buf, 12), "new contents");
  t.dos.dosClose(h);
  EXPECT_EQ(t.readFile(t.drive("C") / "DATA.DAT"), "third");
}

// Entries that are not regular files: a symbolic link (to a file outside the drive, to
// nothing, to a directory) and a FIFO. No call of the layer reaches through one: each gives
// the code of a file that cannot be used, and the file a link names stays as it was (or is
// never made). A FIFO never makes a call wait.
TEST(Dos, NoFileIsReachedThroughALinkOrAFifo) {
  TestMachine t;
  const fs::path outside = t.dir.path() / "outside.dat";
  t.writeFile(outside, "OUTSIDE");
  fs::create_directory(t.dir.path() / "elsewhere");
  fs::create_symlink("../outside.dat", t.drive("C") / "LINKED.DAT");
  fs::create_symlink("../nowhere.dat", t.drive("C") / "DANGLING.DAT");
  fs::create_symlink("../elsewhere", t.drive("C") / "LINKDIR.DAT");
  ASSERT_EQ(mkfifo((t.drive("C") / "FIFO.DAT").c_str(), 0644), 0);
  ScreenImage image{};
  image.fill('x');
  for (const char* name : {"C:LINKED.DAT", "C:linked.dat", "C:DANGLING.DAT", "C:LINKDIR.DAT", "C:FIFO.DAT"}) {
    for (int access : {0, 1, 2}) {
      int h = 77, e = 0;
      e = t.dos.dosOpen(name, access, 0, h);
      EXPECT_EQ(e, 5) << name << " opened with access " << access;
      EXPECT_EQ(h, 0) << name;
    }
    int h = 77, e = 0;
    e = t.dos.dosCreate(name, 0, h);
    EXPECT_EQ(e, 5) << name << " created";
    EXPECT_EQ(h, 0) << name;
    e = t.dos.dosCreateNew(name, h);
    EXPECT_EQ(e, 80) << name << " created new";
    EXPECT_EQ(t.dos.fileExists(name), 0) << name;
    e = t.dos.appendScreenToFile(name, image);
    EXPECT_EQ(e, 5) << name << " appended to";
  }
  EXPECT_EQ(t.readFile(outside), "OUTSIDE");
  EXPECT_FALSE(fs::exists(t.dir.path() / "nowhere.dat"));
  EXPECT_TRUE(fs::is_empty(t.dir.path() / "elsewhere"));
  EXPECT_EQ(t.dos.openHandles(), 0);
  // The links themselves can still be deleted and renamed like any entry; that moves no file.
  EXPECT_EQ(t.dos.dosRename("C:LINKED.DAT", "C:OTHER.DAT"), 0);
  EXPECT_EQ(t.dos.dosDelete("C:OTHER.DAT"), 0);
  EXPECT_EQ(t.readFile(outside), "OUTSIDE");
}

// A file made new never opens an entry that is there already, in any spelling; a scratch
// file gets a name of its own, and one that is taken at the last moment is passed over.
TEST(Dos, NewAndScratchFilesNeverOpenWhatIsThere) {
  TestMachine t;
  t.writeFile(t.drive("C") / "keep.dat", "KEEP");
  int h = 0, e = 0;
  e = t.dos.dosCreateNew("C:KEEP.DAT", h);
  EXPECT_EQ(e, 80);
  EXPECT_EQ(t.readFile(t.drive("C") / "keep.dat"), "KEEP");
  e = t.dos.dosCreateNew("C:FRESH.DAT", h);
  ASSERT_EQ(e, 0);
  t.dos.dosClose(h);
  EXPECT_TRUE(fs::exists(t.drive("C") / "FRESH.DAT"));

  // Between the look-up and the create someone puts a link where the scratch file was to go.
  const fs::path outside = t.dir.path() / "outside.dat";
  t.writeFile(outside, "OUTSIDE");
  std::vector<std::string> planted;
  t.dos.setPathHook([&](const std::string& path) {
    if (planted.empty() && path.ends_with(".$$$")) {
      planted.push_back(path);
      fs::create_symlink(outside, path);
    }
  });
  std::string name;
  e = t.dos.dosCreateTemp("C:", name, h);
  ASSERT_EQ(e, 0);
  ASSERT_EQ(planted.size(), 1u);
  EXPECT_TRUE(name.starts_with("C:")) << name;
  EXPECT_TRUE(name.ends_with(".$$$")) << name;
  EXPECT_TRUE(isValidDosName(name.substr(2))) << name;
  EXPECT_NE(t.drive("C") / name.substr(2), fs::path(planted[0])) << "the taken name is passed over";
  int32_t done = 0;
  e = t.dos.dosWrite(h, "SCRATCH", 7, done);
  t.dos.dosClose(h);
  EXPECT_EQ(t.readFile(outside), "OUTSIDE");
  EXPECT_EQ(t.readFile(t.drive("C") / name.substr(2)), "SCRATCH");
  // Two scratch files at once have two names; the current directory has them too.
  std::string a, b;
  int ha = 0, hb = 0;
  e = t.dos.dosCreateTemp("", a, ha);
  ASSERT_EQ(e, 0);
  e = t.dos.dosCreateTemp("", b, hb);
  ASSERT_EQ(e, 0);
  EXPECT_NE(a, b);
  EXPECT_TRUE(fs::exists(t.drive("") / a));
  t.dos.dosClose(ha);
  t.dos.dosClose(hb);
}

// The one whole-file read: what it returns and holds for each way a file can be, which file
// calls it makes (fault injection steps through them) and when it tells the progress.
TEST(ReadWholeFile, CodesBytesCallsAndProgress) {
  struct C {
    const char* what;
    const char* content;  // nullptr: no file
    bool createMissing;
    int32_t limit, largest;
    const char* failing;  // the call that fails with `err`, or ""
    int err;
    int code;
    const char* bytes;
    bool created, tooLarge;
    std::vector<int32_t> progress;
    const char* calls;
  };
  const C cases[] = {
      {"whole", "ABCDEFGHIJ", false, -1, -1, "", 0, 0, "ABCDEFGHIJ", false, false, {10}, "open read"},
      {"limited", "ABCDEFGHIJ", false, 4, -1, "", 0, 0, "ABCD", false, false, {4}, "open read"},
      {"as large as allowed", "ABCDEFGHIJ", false, -1, 10, "", 0, 0, "ABCDEFGHIJ", false, false, {10}, "open read"},
      {"too large", "ABCDEFGHIJ", false, -1, 9, "", 0, 0, "", false, true, {}, "open"},
      {"empty", "", false, -1, -1, "", 0, 0, "", false, false, {}, "open"},
      {"missing", nullptr, false, -1, -1, "", 0, 2, "", false, false, {}, ""},
      {"missing, created", nullptr, true, -1, -1, "", 0, 0, "", true, false, {}, "create"},
      {"unreadable", "ABCDEFGHIJ", false, -1, -1, "read", EIO, 30, "", false, false, {0}, "open read"},
      {"cannot open", "ABCDEFGHIJ", true, -1, -1, "open", EACCES, 5, "", false, false, {}, "open"},
      {"cannot create", nullptr, true, -1, -1, "create", ENOSPC, -1, "", true, false, {}, "create"},
  };
  for (const C& c : cases) {
    TestMachine t;
    if (c.content) t.writeFile(t.drive("C") / "F.TXT", c.content);
    std::string calls;
    t.dos.setFaultHook([&](int, const char* op) {
      calls += calls.empty() ? op : std::string(" ") + op;
      return std::string(op) == c.failing ? c.err : 0;
    });
    WholeFileRead how;
    how.createMissing = c.createMissing;
    how.limit = c.limit;
    how.largest = c.largest;
    std::vector<int32_t> told;
    how.progress = [&](int32_t n) { told.push_back(n); };
    std::vector<uint8_t> bytes{'x'};
    EXPECT_EQ(readWholeFile(t.dos, "C:F.TXT", bytes, how), c.code) << c.what;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.what;
    EXPECT_EQ(how.created, c.created) << c.what;
    EXPECT_EQ(how.tooLarge, c.tooLarge) << c.what;
    EXPECT_EQ(told, c.progress) << c.what;
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(t.dos.openHandles(), 0) << c.what;
    EXPECT_EQ(fs::exists(t.drive("C") / "F.TXT"), c.content != nullptr || c.code == 0) << c.what;
  }
}

TEST(RecordBlock, Gaps) {
  auto block = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  auto str = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
  struct G {
    bool open;
    int index, count;
    const char* after;
  };
  const G cases[] = {
      {true, 2, 5, "AAABBBBBBCCCDDD"},                                 // insert before record 2 of 4: records 2..4 move up
      {true, 5, 5, "AAABBBCCCDDD   "},                                 // index = count: nothing moves
      {true, 1, 4, "AAAAAABBBCCC"},    {false, 2, 4, "AAACCCDDDDDD"},  // remove record 2: 3..4 move down, record 4 stays
      {false, 4, 4, "AAABBBCCCDDD"},                                   // index = count: nothing moves
      {false, 1, 4, "BBBCCCDDDDDD"},   {false, 0, 4, "AAABBBCCCDDD"}, {true, 0, 4, "AAABBBCCCDDD"},
  };
  for (const G& g : cases) {
    std::vector<uint8_t> x = block("AAABBBCCCDDD");
    if (g.open) {
      openGap(x, g.index, 3, g.count);
      if (g.count * 3 > 12) {
        // the new room at the end holds whatever the block was grown with; show it as blanks
        for (size_t i = 12; i < x.size(); ++i)
          if (x[i] == 0) x[i] = ' ';
      }
    } else {
      closeGap(x, g.index, 3, g.count);
    }
    EXPECT_EQ(str(x), g.after) << g.open << " " << g.index << " " << g.count;
  }
}

}  // namespace
}  // namespace kobr
