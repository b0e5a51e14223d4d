#include "datafile/datafile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/progress.h"
#include "support/machine_fixture.h"
#include "support/records.h"

namespace kobr {
namespace {

using test::TestMachine;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, the same as an empty file, so a test that
// cares about the difference has to ask fs::exists as well.
std::vector<uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Replaces whatever the file held. The stream is closed when the function returns, so the bytes
// have left its buffer before the code under test opens the file.
void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies with memcpy because the offsets 2, 6 and 42 are not aligned for their types, and a cast
// pointer would be undefined there. The value is read in the byte order of the host.
template <class T>
T at(const RecordBytes& b, size_t off) {
  T v;
  std::memcpy(&v, b.data() + off, sizeof v);
  return v;
}

TEST(RecordPacking, FieldsLandAtTheirOffsets) {
  struct Case {
    TransactionRecord rec;
    std::string payeeBytes;  // the 28 bytes expected at offset 14
  };
  // The mark is the last of the 28 payee characters: the payee starts at offset 14, so it lands on
  // byte 14 + 27 = 41.
  const std::string marked = std::string(27, ' ') + "\x02";
  // 42 characters, 14 more than the field holds, so packing must cut the payee and must not run on
  // into the balance at offset 42.
  const std::string tooLong = "B-" + std::string(40, 'X');
  std::vector<Case> cases;
  auto add = [&](int16_t date, int32_t checkNo, double amount, const std::string& payee, double balance,
                 const std::string& bytes) {
    // The reference stays valid only until the next emplace_back may move the vector, so it is
    // filled completely within this one call.
    Case& c = cases.emplace_back();
    c.rec.date = date;
    c.rec.checkNo = checkNo;
    c.rec.amount = amount;
    c.rec.payee = payee;
    c.rec.balance = balance;
    c.payeeBytes = bytes;
  };
  add(1225, 0, 12.5, "A-FOOD MART", 100.25, "A-FOOD MART                 ");
  add(101, -5, 0.1, "", -3.75, std::string(28, ' '));
  add(-1, 99999999, 1e300, tooLong, 0, tooLong.substr(0, 28));
  add(312, 7, 5, marked, 5, marked);
  for (const auto& c : cases) {
    // The packed bytes are first examined at fixed offsets and only then given to unpackRecord. A
    // round trip alone would also pass if both directions shared the same wrong offset.
    const RecordBytes b = packRecord(c.rec);
    EXPECT_EQ(at<int16_t>(b, 0), c.rec.date);
    EXPECT_EQ(at<int32_t>(b, 2), c.rec.checkNo);
    EXPECT_EQ(at<double>(b, 6), c.rec.amount);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 14), 28), c.payeeBytes);
    EXPECT_EQ(at<double>(b, 42), c.rec.balance);
    const TransactionRecord back = unpackRecord(b.data());
    EXPECT_EQ(back.payee, c.payeeBytes);  // read back as 28 characters, blanks kept
    EXPECT_EQ(back.date, c.rec.date);
    EXPECT_EQ(back.checkNo, c.rec.checkNo);
  }
  // Little-endian date: 1225 = 0x04C9.
  const RecordBytes b = packRecord({1225, 0x01020304, 0, "", 0});
  // The check number is little-endian too: 0x01020304 puts its low byte 04 at offset 2 and its
  // high byte 01 at offset 5, directly before the amount at offset 6.
  EXPECT_EQ(b[0], 0xC9);
  EXPECT_EQ(b[1], 0x04);
  EXPECT_EQ(b[2], 0x04);
  EXPECT_EQ(b[5], 0x01);
  // The reconciled mark is the byte at offset 41.
  EXPECT_EQ(packRecord({312, 7, 5, marked, 5})[41], 0x02);
}

TEST(RecordPacking, AnyFiftyBytesSurviveUnpackAndPack) {
  // Records from disk are outside input: every bit pattern (NaN payloads included) must come
  // back byte for byte through the arrays.
  uint32_t seed = 12345;
  for (int n = 0; n < 200; ++n) {
    RecordBytes in{};
    for (auto& byte : in) {
      // A linear congruential generator with a fixed seed, so a failing pattern comes back on the
      // next run. The unsigned product wraps by definition, and the byte is taken from bit 16 up
      // because the low bits of such a generator repeat quickly.
      seed = seed * 1103515245u + 12345u;
      byte = static_cast<uint8_t>(seed >> 16);
    }
    if (n == 0) std::memset(in.data() + 6, 0xFF, 8);  // a NaN amount
    Transactions t;
    unpackElement(in.data(), t, 3);
    EXPECT_EQ(packElement(t, 3), in) << "pattern " << n;
  }
}

// The arrays take the transaction number as it is; a number outside them stops a debug build
// at the faulty index instead of reading or writing past the end.
TEST(TransactionArrays, AnIndexOutsideStopsADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "the index is checked in debug builds only";
#else
  Transactions t;
  t.trcAmount[kArraySize - 1] = 2;
  t.trcDate[0] = 101;
  EXPECT_EQ(t.trcAmount[kArraySize - 1], 2);
  EXPECT_EQ(t.trcDate[0], 101);
  const Transactions& shown = t;
  EXPECT_DEATH(t.trcAmount[kArraySize] = 1, "");
  EXPECT_DEATH(t.trcDate[-1] = 1, "");
  EXPECT_DEATH(static_cast<void>(shown.trcPayee[kArraySize].size()), "");
  EXPECT_DEATH(static_cast<void>(shown.trcBalance[-1]), "");
#endif
}

TEST(DataFileCount, FollowsTheSizeRoundedHalfToEven) {
  struct Case {
    long long size;
    long long records;
    int count;
  } cases[] = {{0, 0, 0},   {24, 0, 0},  {25, 0, 0},  {50, 1, 0},  {74, 1, 0},          {75, 2, 1},
               {100, 2, 1}, {125, 2, 1}, {126, 3, 2}, {175, 4, 3}, {50050, 1001, 1000}, {60000, 1200, 1199}};
  for (const auto& c : cases) {
    EXPECT_EQ(recordsFromSize(c.size), c.records) << c.size;
    EXPECT_EQ(countFromSize(c.size), c.count) << c.size;
  }
}

TEST(ReadDataFile, RecordCountsAndPartialRecords) {
  // size in bytes -> records read
  struct Case {
    int wholeRecords;
    int extraBytes;
    int records;
  } cases[] = {{1, 0, 1}, {2, 0, 2}, {1001, 0, 1001}, {1100, 0, 1001}, {3, 30, 3}, {3, 20, 3}, {0, 20, 1}, {0, 40, 1}};
  for (const auto& c : cases) {
    TestMachine rig;
    std::vector<TransactionRecord> recs;
    for (int k = 0; k < c.wholeRecords; ++k)
      recs.push_back({static_cast<int16_t>(101 + k % 28), k, k * 1.5, k == 0 ? "" : 'P' + std::to_string(k), k * 2.0});
    auto bytes = test::packedRecords(recs);
    bytes.insert(bytes.end(), static_cast<size_t>(c.extraBytes), 'Z');
    writeBytes(rig.drive("C") / "89CHECK.DAT", bytes);
    Transactions t;
    int records = -7;
    ASSERT_EQ(readDataFile(rig.dos, bytesAtRow25(rig.screen), "C:89CHECK.DAT", t, records), 0);
    EXPECT_EQ(records, c.records) << c.wholeRecords << "+" << c.extraBytes;
    // The bytes read show at row 25, column 1.
    const std::string shown = std::to_string(std::min<size_t>(bytes.size(), 50050));
    EXPECT_EQ(rig.text(25, 1, static_cast<int>(shown.size()) + 2), ' ' + shown + " ");
    for (int k = 1; k < records; ++k) {
      EXPECT_EQ(t.trcCheckNo[k], k);
      EXPECT_EQ(t.trcPayee[k], ('P' + std::to_string(k)) + std::string(27 - std::to_string(k).size(), ' '));
    }
    EXPECT_EQ(rig.dos.openHandles(), 0);
  }
}

TEST(ReadDataFile, NothingOfTheFileReadBeforeStaysInTheArrays) {
  // The count follows the size (a trailing partial record of 25 bytes or more counts), so an
  // element the reader does not fill must not keep another file's transaction.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"opening only", test::packedRecords({{101, 0, 5, "", 5}})},
      {"partial record counted",
       [] {
         auto b = test::packedRecords({{101, 0, 5, "", 5}, {102, 1, 2, "A-ONE", 3}});
         b.insert(b.end(), 30, 'Z');
         return b;
       }()},
  };
  for (const auto& c : cases) {
    TestMachine rig;
    std::vector<TransactionRecord> before{{101, 0, 100, "", 100}};
    for (int k = 1; k <= 5; ++k) before.push_back({static_cast<int16_t>(110 + k), k, 1, "B-OLD", 100.0 - k});
    writeBytes(rig.drive("C") / "OLD.DAT", test::packedRecords(before));
    writeBytes(rig.drive("C") / "NEW.DAT", c.bytes);
    Transactions t;
    int records = 0;
    ASSERT_EQ(readDataFile(rig.dos, nullptr, "C:OLD.DAT", t, records), 0);
    ASSERT_EQ(readDataFile(rig.dos, nullptr, "C:NEW.DAT", t, records), 0) << c.what;
    for (int k = std::max(records, 1); k <= 5; ++k) {
      EXPECT_EQ(t.trcDate[k], 0) << c.what << " element " << k;
      EXPECT_EQ(t.trcCheckNo[k], 0) << c.what << " element " << k;
      EXPECT_EQ(t.trcBalance[k], 0) << c.what << " element " << k;
      EXPECT_EQ(t.trcPayee[k], "") << c.what << " element " << k;
    }
  }
}

TEST(ReadDataFile, EmptyOrMissingFileGivesTheFreshOpeningEntry) {
  for (bool exists : {true, false}) {
    TestMachine rig;
    if (exists) writeBytes(rig.drive("C") / "NEW.DAT", {});
    Transactions t;
    // Stale values are put into the opening element first, so the test fails if the reader merely
    // leaves the arrays alone when it finds no data.
    t.trcDate[0] = 555;
    t.trcAmount[0] = 9;
    t.trcBalance[0] = 9;
    t.trcPayee[0] = "OLD";
    int records = -1;
    ASSERT_EQ(readDataFile(rig.dos, nullptr, "C:NEW.DAT", t, records), 0);
    // An empty file gives 0 records although element 0 is filled in. The fresh payee is the empty
    // string, whereas a bare opening read from disk comes back as 28 blanks.
    EXPECT_EQ(records, 0);
    EXPECT_EQ(t.trcDate[0], 101);
    EXPECT_EQ(t.trcCheckNo[0], 0);
    EXPECT_EQ(t.trcAmount[0], 0);
    EXPECT_EQ(t.trcBalance[0], 0);
    EXPECT_EQ(t.trcPayee[0], "");
    EXPECT_TRUE(fs::exists(rig.drive("C") / "NEW.DAT"));
    EXPECT_EQ(fs::file_size(rig.drive("C") / "NEW.DAT"), 0u);
  }
}

TEST(ReadDataFile, OpeningRecord) {
  struct Case {
    const char* what;
    TransactionRecord stored;
    TransactionRecord loaded;
  } cases[] = {
      // Every writer stores the opening amount in both numeric fields; the amount is taken.
      {"bare, written by us", {222, 3, 1500.5, "", 1500.5}, {101, 0, 1500.5, std::string(28, ' '), 1500.5}},
      {"bare, fields differ", {101, 0, 40, "", 60}, {101, 0, 40, std::string(28, ' '), 40}},
      {"bare, control byte first",
       {101, 0, 7,
        "\x02"
        "ABC",
        7},
       {101, 0, 7, std::string(28, ' '), 7}},
      {"named after blanks",
       {101, 0, 7, std::string(13, ' ') + "LATE", 9},
       {101, 0, 7, std::string(13, ' ') + "LATE" + std::string(11, ' '), 9}},
      {"named", {202, 4, 10, "  OPENING", 12}, {202, 4, 10, "  OPENING" + std::string(19, ' '), 12}},
  };
  for (const auto& c : cases) {
    TestMachine rig;
    writeBytes(rig.drive("C") / "X.DAT", test::packedRecords({c.stored, {102, 1, 5, "A-X", 0}}));
    Transactions t;
    int records = 0;
    ASSERT_EQ(readDataFile(rig.dos, nullptr, "C:X.DAT", t, records), 0) << c.what;
    EXPECT_EQ(t.trcDate[0], c.loaded.date) << c.what;
    EXPECT_EQ(t.trcCheckNo[0], c.loaded.checkNo) << c.what;
    EXPECT_EQ(t.trcAmount[0], c.loaded.amount) << c.what;
    EXPECT_EQ(t.trcPayee[0], c.loaded.payee) << c.what;
    EXPECT_EQ(t.trcBalance[0], c.loaded.balance) << c.what;
  }
}

TEST(ReadDataFile, OutsideInputLoadsAsStored) {
  TestMachine rig;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  writeBytes(rig.drive("C") / "ODD.DAT",
             test::packedRecords(
                 {{101, 0, 0, "", 0},
                  {9999, -2000000000, nan, std::string("\r\n\x1b[2J\x07\x00", 9), 1e308},
                  {-32768, 2147483647, -1e308, std::string(28, '\xFF'), -std::numeric_limits<double>::infinity()}}));
  Transactions t;
  int records = 0;
  ASSERT_EQ(readDataFile(rig.dos, nullptr, "C:ODD.DAT", t, records), 0);
  EXPECT_EQ(records, 3);
  EXPECT_EQ(t.trcDate[1], 9999);
  EXPECT_TRUE(std::isnan(t.trcAmount[1]));
  EXPECT_EQ(t.trcPayee[1].size(), 28u);
  EXPECT_EQ(t.trcPayee[1].substr(0, 9), std::string("\r\n\x1b[2J\x07\x00", 9));
  EXPECT_EQ(t.trcDate[2], -32768);
  EXPECT_TRUE(std::isinf(t.trcBalance[2]));
}

TEST(ReadDataFile, ErrorsComeBackAsCodes) {
  TestMachine rig;
  Transactions t;
  int records = 0;
  EXPECT_EQ(readDataFile(rig.dos, nullptr, "Q:X.DAT", t, records), doserr::kInvalidDrive);
  fs::remove_all(rig.drive("A"));
  EXPECT_EQ(readDataFile(rig.dos, nullptr, "A:X.DAT", t, records), doserr::kNotReady);
  writeBytes(rig.drive("C") / "R.DAT", test::packedRecords({{101, 0, 1, "", 1}, {101, 1, 1, "X", 0}}));
  rig.dos.setFaultHook([](int, const char* op) { return std::strcmp(op, "read") == 0 ? EIO : 0; });
  EXPECT_EQ(readDataFile(rig.dos, nullptr, "C:R.DAT", t, records), doserr::kReadFault);
  EXPECT_EQ(rig.dos.openHandles(), 0);
}

TEST(DataFileRecords, WriteInPlaceAndAppendThenRecount) {
  TestMachine rig;
  Transactions t;
  t.trcDate[0] = 101;
  t.trcPayee[0] = "";
  t.trcAmount[0] = t.trcBalance[0] = 100;
  t.trcDate[1] = 215;
  t.trcCheckNo[1] = 12;
  t.trcAmount[1] = 30;
  t.trcPayee[1] = "A-GROCER";
  t.trcBalance[1] = 70;
  DataFile f(rig.dos);
  ASSERT_EQ(f.open("C:89CHECK.DAT"), 0);  // created when missing
  int count = -1;
  // The element index counts from 0 and the record number from 1, so element 0 goes to record 1.
  // The count that comes back is again the last index, hence 0 after the first write.
  ASSERT_EQ(f.writeTransaction(t, 0, 1, count), 0);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(f.writeTransaction(t, 1, 2, count), 0);
  EXPECT_EQ(count, 1);
  t.trcAmount[1] = 31;
  ASSERT_EQ(f.writeTransaction(t, 1, 2, count), 0);  // in place: no growth
  EXPECT_EQ(count, 1);
  const auto bytes = readBytes(rig.drive("C") / "89CHECK.DAT");
  ASSERT_EQ(bytes.size(), 100u);
  const RecordBytes rec2 = packElement(t, 1);
  // Record 2 occupies bytes 50 to 99 and must hold the second version, with amount 31.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 50, bytes.end()), std::vector<uint8_t>(rec2.begin(), rec2.end()));
  f.close();
  EXPECT_EQ(f.writeTransaction(t, 1, 2, count), doserr::kInvalidHandle);
}

// --- the whole-file rewrite ---------------------------------------------------------------

const std::vector<uint8_t> kOld =
    test::packedRecords({{101, 0, 500, "", 500}, {102, 1, 20, "A-OLD", 480}, {103, 0, 5, "B-OLD", 485}});
const std::vector<uint8_t> kNew = test::packedRecords({{101, 0, 500, "", 500}, {102, 1, 20, "A-NEW", 480}});

TEST(RewriteDataFile, ReplacesTheFileAndReopensIt) {
  TestMachine rig;
  writeBytes(rig.drive("C") / "89CHECK.DAT", kOld);
  DataFile f(rig.dos);
  ASSERT_EQ(f.open("C:89CHECK.DAT"), 0);
  ASSERT_EQ(rewriteDataFile(rig.dos, bytesAtRow25(rig.screen), f, "C:", "89CHECK", kNew), 0);
  EXPECT_EQ(readBytes(rig.drive("C") / "89CHECK.DAT"), kNew);
  EXPECT_FALSE(fs::exists(rig.drive("C") / "TEMP.DAT"));
  EXPECT_EQ(rig.text(25, 1, 5), " 100 ");
  ASSERT_TRUE(f.isOpen());
  int count = -1;
  ASSERT_EQ(f.count(count), 0);
  EXPECT_EQ(count, 1);
  // The one handle left is that of f, now on the new file. The scratch file must not keep a
  // handle.
  EXPECT_EQ(rig.dos.openHandles(), 1);
}

// Another program (kobr-import beside kobr, or kobr twice) must never get hold of the file
// while it is being rewritten: it would read the old file and write where nobody reads again.
TEST(RewriteDataFile, TheFileStaysLockedAtEveryStep) {
  TestMachine rig;
  writeBytes(rig.drive("C") / "89CHECK.DAT", kOld);
  DataFile f(rig.dos);
  ASSERT_EQ(f.open("C:89CHECK.DAT"), 0);
  std::vector<std::string> openedDuring;
  int calls = 0;
  // At each step the hook plays a second program: a separate Dos on the same drives tries to open
  // the data file. It returns 0 so that the rewrite itself goes on undisturbed.
  rig.dos.setFaultHook([&](int, const char* op) {
    ++calls;
    Dos other(rig.drives);
    DataFile g(other);
    if (g.open("C:89CHECK.DAT") == 0) openedDuring.push_back(op);
    return 0;
  });
  ASSERT_EQ(rewriteDataFile(rig.dos, nullptr, f, "C:", "89CHECK", kNew), 0);
  rig.dos.setFaultHook(nullptr);
  // Guards against an empty proof: if the hook were hardly called, openedDuring would be empty
  // without anything having been tested.
  EXPECT_GT(calls, 3);
  // The text after << is evaluated only when the expectation fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(openedDuring.empty()) << "another open got the file before: " << openedDuring.front();
  EXPECT_EQ(readBytes(rig.drive("C") / "89CHECK.DAT"), kNew);
  Dos other(rig.drives);
  DataFile g(other);
  EXPECT_NE(g.open("C:89CHECK.DAT"), 0) << "the new file is held too";
}

TEST(RewriteDataFile, AFailureAtAnyStepBeforeTheReplaceLeavesTheDataFile) {
  // Fail each system call of the rewrite in turn, with each kind of failure.
  for (int err : {EIO, ENOSPC, EACCES}) {
    // The range is meant to run past the last step. When failAt is never reached, failedOp stays
    // empty and the rewrite must have succeeded.
    for (int failAt = 0; failAt < 12; ++failAt) {
      TestMachine rig;
      writeBytes(rig.drive("C") / "89CHECK.DAT", kOld);
      DataFile f(rig.dos);
      ASSERT_EQ(f.open("C:89CHECK.DAT"), 0);
      std::string failedOp;
      rig.dos.setFaultHook([&](int n, const char* op) {
        if (n != failAt) return 0;
        failedOp = op;
        return err;
      });
      const int code = rewriteDataFile(rig.dos, nullptr, f, "C:", "89CHECK", kNew);
      const auto now = readBytes(rig.drive("C") / "89CHECK.DAT");
      // A failing "open" is counted as the reopening after the replace, so the new contents are
      // expected and the return code is left open. After a failure in any other operation the old
      // file must be intact and the error reported.
      if (failedOp.empty() || failedOp == "open") {
        EXPECT_EQ(now, kNew) << failAt;  // the replace had happened
      } else {
        EXPECT_NE(code, 0) << failedOp;
        EXPECT_EQ(now, kOld) << failedOp << " errno " << err;
      }
      // Depending on where the failure came, f may be open or closed, but a second handle would be
      // a leaked one.
      EXPECT_LE(rig.dos.openHandles(), 1);
    }
  }
}

// "TEMP.DAT" is made new for every rewrite: what already has the name is never written
// through. A file nobody holds (a second name of a user's file, the rest of an interrupted
// rewrite) is taken away; a link stays as it was, the rewrite then going through a scratch
// file of its own that it leaves nowhere.
TEST(RewriteDataFile, TempDatIsMadeNewNeverWrittenThrough) {
  const std::string kept = "A FILE OF THE USER'S";
  for (const std::string kind : {"link", "hard link", "leftover", "dangling link"}) {
    TestMachine rig;
    const fs::path outside = rig.dir.path() / "outside.dat";
    const fs::path temp = rig.drive("C") / "TEMP.DAT";
    rig.writeFile(outside, kept);
    if (kind == "link") fs::create_symlink("../outside.dat", temp);
    if (kind == "hard link") fs::create_hard_link(outside, temp);
    if (kind == "leftover") writeBytes(temp, kOld);
    if (kind == "dangling link") fs::create_symlink("../nowhere.dat", temp);
    writeBytes(rig.drive("C") / "89CHECK.DAT", kOld);
    DataFile f(rig.dos);
    ASSERT_EQ(f.open("C:89CHECK.DAT"), 0);
    EXPECT_EQ(rewriteDataFile(rig.dos, nullptr, f, "C:", "89CHECK", kNew), 0) << kind;
    EXPECT_EQ(readBytes(rig.drive("C") / "89CHECK.DAT"), kNew) << kind;
    EXPECT_EQ(rig.readFile(outside), kept) << kind;
    EXPECT_FALSE(fs::exists(rig.dir.path() / "nowhere.dat")) << kind;
    const std::string leftLink = kind == "link" ? "../outside.dat" : kind == "dangling link" ? "../nowhere.dat" : "";
    EXPECT_EQ(fs::is_symlink(temp) ? fs::read_symlink(temp).string() : std::string(), leftLink) << kind;
    EXPECT_EQ(std::distance(fs::directory_iterator(rig.drive("C")), fs::directory_iterator()), leftLink.empty() ? 1 : 2)
        << kind;
  }
  // The data file itself called TEMP: its scratch file has a name of its own, and it leaves
  // none of the old scratch names (a file of the user's called TEMP.$$$) touched.
  TestMachine rig;
  writeBytes(rig.drive("C") / "TEMP.DAT", kOld);
  rig.writeFile(rig.drive("C") / "TEMP.$$$", kept);
  DataFile f(rig.dos);
  ASSERT_EQ(f.open("C:TEMP.DAT"), 0);
  ASSERT_EQ(rewriteDataFile(rig.dos, nullptr, f, "C:", "TEMP", kNew), 0);
  EXPECT_EQ(readBytes(rig.drive("C") / "TEMP.DAT"), kNew);
  EXPECT_EQ(rig.readFile(rig.drive("C") / "TEMP.$$$"), kept);
  EXPECT_EQ(std::distance(fs::directory_iterator(rig.drive("C")), fs::directory_iterator()), 2);
}

TEST(RewriteDataFile, ADataFileCalledTempIsNotItsOwnScratchFile) {
  TestMachine rig;
  writeBytes(rig.drive("C") / "TEMP.DAT", kOld);
  DataFile f(rig.dos);
  ASSERT_EQ(f.open("C:TEMP.DAT"), 0);
  // The scratch file cannot be created: the data file must stay whole.
  rig.dos.setFaultHook([](int, const char* op) { return std::strcmp(op, "write") == 0 ? ENOSPC : 0; });
  EXPECT_NE(rewriteDataFile(rig.dos, nullptr, f, "C:", "TEMP", kNew), 0);
  EXPECT_EQ(readBytes(rig.drive("C") / "TEMP.DAT"), kOld);
  rig.dos.setFaultHook(nullptr);
  // The same DataFile is used again after the failed attempt, so the failure must leave f in a
  // state from which a rewrite works.
  ASSERT_EQ(rewriteDataFile(rig.dos, nullptr, f, "C:", "TEMP", kNew), 0);
  EXPECT_EQ(readBytes(rig.drive("C") / "TEMP.DAT"), kNew);
}

// A real child process runs the rewrite and is killed with SIGKILL by this process at each
// step of it, and at spread moments while it rewrites over and over: the data file's name
// must always hold the whole old or the whole new file.
TEST(RewriteDataFile, KilledAtAnyPointLeavesTheOldOrTheNewFile) {
  // Returns whether the new contents are there, so that the caller can count both outcomes.
  // Anything else, including a missing or half-written file, fails the expectation.
  auto check = [](const TestMachine& dirs, const std::string& where) {
    const auto now = readBytes(dirs.drive("C") / "89CHECK.DAT");
    EXPECT_TRUE(now == kOld || now == kNew) << where << ": " << now.size() << " bytes";
    return now == kNew;
  };

  int sawNew = 0, sawOld = 0;
  for (int stopAt = 0; stopAt < 10; ++stopAt) {
    TestMachine dirs;
    writeBytes(dirs.drive("C") / "89CHECK.DAT", kOld);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      Dos dos(dirs.drives);
      DataFile f(dos);
      f.open("C:89CHECK.DAT");
      dos.setFaultHook([&](int n, const char*) {
        // Stopping inside the hook freezes the child at a known step. SIGKILL cannot be caught, so
        // no destructor or cleanup of the child runs afterwards.
        if (n == stopAt) {
          (void)!write(ready[1], "x", 1);  // tell the parent where we stand, then wait to die
          for (;;) pause();
        }
        return 0;
      });
      rewriteDataFile(dos, nullptr, f, "C:", "89CHECK", kNew);
      // _exit leaves without running destructors or exit handlers, so the child does not tear down
      // the test program's state it inherited from fork.
      _exit(0);
    }
    // The parent must drop its own copy of the write end, or read would never see the end of the
    // pipe when the child finishes without stopping.
    close(ready[1]);
    char c;
    const bool stopped = read(ready[0], &c, 1) == 1;  // EOF: the child finished first
    close(ready[0]);
    // Also correct for a child that has already finished: until waitpid collects it, its process
    // id cannot be given to another process.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    (check(dirs, "step " + std::to_string(stopAt) + (stopped ? "" : " (finished)")) ? sawNew : sawOld)++;
  }
  // Both outcomes must occur, which shows that the ten steps lie on both sides of the moment of
  // replacement.
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);

  // Kills at spread moments of a child that alternates between the two contents.
  for (int k = 0; k < 40; ++k) {
    TestMachine dirs;
    writeBytes(dirs.drive("C") / "89CHECK.DAT", kOld);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Dos dos(dirs.drives);
      DataFile f(dos);
      f.open("C:89CHECK.DAT");
      // Never ends by itself; the parent's kill stops it. Even passes write kNew and odd ones
      // kOld, so the file keeps changing from the first pass on.
      for (int i = 0;; ++i) rewriteDataFile(dos, nullptr, f, "C:", "89CHECK", i % 2 ? kOld : kNew);
    }
    // The delays run from 200 microseconds to 200 + 39 * 97 = 3983. Which contents are found
    // depends on timing, so here only the wholeness of the file is checked and not how often each
    // one occurs.
    usleep(static_cast<useconds_t>(200 + k * 97));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    check(dirs, "spread kill " + std::to_string(k));
  }
}

}  // namespace
}  // namespace kobr
