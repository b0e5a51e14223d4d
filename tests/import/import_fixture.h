#pragma once
// What the kobr-import tests share: a scratch directory of data files and statements, the
// built commands, and the records a data file holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "import/importer.h"
#include "support/command.h"

namespace kobr::import::test {

namespace fs = std::filesystem;

using kobr::test::haveCommand;
using kobr::test::runCommand;

// KOBR_TEST_TOOL_DIR runs the same tests against the commands of another build (an older one,
// to see a test fail on the fault it is for).
inline std::string toolDir() {
  const char* other = std::getenv("KOBR_TEST_TOOL_DIR");
  return other && *other ? other : KOBR_TOOL_DIR;
}
inline std::string importer() { return toolDir() + "/kobr-import"; }
inline std::string exporter() { return std::string(KOBR_TOOL_DIR) + "/kobr-export"; }
inline std::string fixture(const std::string& name) {
  return std::string(KOBR_SOURCE_DIR) + "/tests/import/fixtures/" + name;
}

inline std::vector<uint8_t> bytesOf(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

inline std::vector<TransactionRecord> recordsOf(const fs::path& p) {
  const auto b = bytesOf(p);
  std::vector<TransactionRecord> r;
  for (size_t i = 0; i + kRecordSize <= b.size(); i += kRecordSize) r.push_back(unpackRecord(b.data() + i));
  return r;
}

inline std::string trimmedPayee(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kobr-import-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A data file as the program leaves a new one: the opening record alone.
  fs::path fresh(const std::string& name = "26CHECK.DAT", double opening = 1000.0) {
    return write(name, {{101, 0, opening, "", opening}});
  }
  fs::path write(const std::string& name, const std::vector<TransactionRecord>& recs) {
    const fs::path p = dir_ / name;
    std::ofstream f(p, std::ios::binary);
    for (const auto& r : recs) {
      const auto b = packRecord(r);
      f.write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return p;
  }
  fs::path text(const std::string& name, const std::string& content) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  kobr::test::CommandResult run(const std::string& args) { return runCommand(importer() + " " + args); }

  fs::path dir_;
};

struct Want {
  int16_t date;
  int32_t checkNo;
  double amount;
  const char* payee;
  double balance;
};

inline void expectRecords(const std::vector<TransactionRecord>& got, const std::vector<Want>& want,
                          const std::string& what) {
  ASSERT_EQ(got.size(), want.size() + 1) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    const TransactionRecord& r = got[i + 1];
    EXPECT_EQ(r.date, want[i].date) << what << " #" << i + 1;
    EXPECT_EQ(r.checkNo, want[i].checkNo) << what << " #" << i + 1;
    EXPECT_DOUBLE_EQ(r.amount, want[i].amount) << what << " #" << i + 1;
    EXPECT_EQ(trimmedPayee(r.payee), want[i].payee) << what << " #" << i + 1;
    EXPECT_NEAR(r.balance, want[i].balance, 1e-9) << what << " #" << i + 1;
  }
}

}  // namespace kobr::import::test
