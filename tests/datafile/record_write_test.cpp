// Record writes on a failing disk: a write that stops part way never leaves a record half old
// and half new, whether it replaces records or adds them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

std::string records(int n, char fill) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    const auto b = packRecord({static_cast<int16_t>(101 + i), i, 10.0 * i, std::string(28, fill), 5.0 * i});
    s.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return s;
}

TEST(RecordWrite, AWriteThatStopsPartWayLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    int first, count;  // records written, from 1; the file holds 4
  };
  const Case cases[] = {
      {"one record replaced", 2, 1},
      {"three records replaced", 2, 3},
      {"the last record and one past the end", 4, 2},
      {"a record added at the end", 5, 1},
  };
  for (const Case& c : cases) {
    test::TestMachine t;
    const std::string before = records(4, 'A');
    t.writeFile(t.drive("C") / "26HOME.DAT", before);
    DataFile f(t.dos);
    ASSERT_EQ(f.open("C:26HOME.DAT"), 0) << c.what;
    const std::string fresh = records(c.count, 'B');
    bool failed = false;  // the first write stops half way; the disk then recovers
    t.dos.setFaultHook([&failed](int, const char* op) {
      if (failed || std::strcmp(op, "write") != 0) return 0;
      failed = true;
      return -ENOSPC;
    });
    EXPECT_NE(f.writeRecords(c.first, reinterpret_cast<const uint8_t*>(fresh.data()), c.count), 0) << c.what;
    t.dos.setFaultHook(nullptr);
    f.close();
    EXPECT_EQ(t.readFile(t.drive("C") / "26HOME.DAT"), before) << c.what;
  }
}

TEST(RecordWrite, ABlockOfRecordsGoesInWhole) {
  test::TestMachine t;
  t.writeFile(t.drive("C") / "26HOME.DAT", records(4, 'A'));
  DataFile f(t.dos);
  ASSERT_EQ(f.open("C:26HOME.DAT"), 0);
  const std::string fresh = records(3, 'B');
  ASSERT_EQ(f.writeRecords(3, reinterpret_cast<const uint8_t*>(fresh.data()), 3), 0);
  int count = 0;
  ASSERT_EQ(f.count(count), 0);
  EXPECT_EQ(count, 4);  // five records: the opening entry and four transactions
  f.close();
  EXPECT_EQ(t.readFile(t.drive("C") / "26HOME.DAT"), records(4, 'A').substr(0, 100) + fresh);
}

}  // namespace
}  // namespace kobr
