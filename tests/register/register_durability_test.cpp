// Every store of the register is on the disk before the next key is read: each request that
// writes the data file is followed by one sync (however many records it holds), and a
// whole-file rewrite by its commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "hardening/harness.h"
#include "shell/shell.h"
#include "support/flow.h"
#include "support/records.h"

namespace kobr::test {
namespace {

std::string openingOnly() { return recordBytes({101, 0, 500.00, "", 500.00}); }

// The program's machine with 88CHECK.DAT chosen and open; from then on every file-layer call
// is seen, and each key read checks that nothing written is still waiting for the disk.
struct Watched {
  explicit Watched(const std::string& fileBytes) : r(f, &con) {
    EXPECT_EQ(r.openOnDriveC(f, "88CHECK", fileBytes), 0);
    r.dos.setFaultHook([this](int, const char* op) {
      const std::string o = op;
      ops.push_back(o);
      if (o == "write" || o == "truncate") pending = true;
      if (o == "sync" || o == "commit") pending = false;
      return 0;
    });
    con.onWait = [this]() -> std::optional<DosKey> {
      if (pending) lateKeys += ' ' + std::to_string(keysRead);
      ++keysRead;
      return std::nullopt;
    };
  }
  int count(const std::string& op) const { return static_cast<int>(std::count(ops.begin(), ops.end(), op)); }
  void visit(const std::string& keys) {
    con.type(keys);
    registerChoice(r.m, *r.k);
  }

  Flow f;
  HeadlessConsole con{true, /*typedAhead=*/false};
  Rig r;
  std::vector<std::string> ops;
  bool pending = false;
  int keysRead = 0;
  std::string lateKeys;  // the keys read while a write was not yet on the disk
};

TEST(RegisterDurability, EveryStoreIsOnTheDiskBeforeTheNextKey) {
  const struct {
    const char* what;
    std::string (*file)();
    const char* keys;
    int stores;
  } cases[] = {
      {"a date", threeTransactions, "<F9><Down><Down>0401<Esc>", 1},
      {"a check number", threeTransactions, "<F9><Down><Tab><C-y>55<Enter><Esc>", 1},
      {"a deposit turned into a check (balances after it)", threeTransactions, "<F9><Down><Down><Tab><C-y>55<Enter><Esc>",
       1},
      {"an amount on transaction 1 (three records)", threeTransactions, "<F9><Down><Tab><Tab>1234<Enter><Esc>", 1},
      {"an amount sorted on amount (by file position)", threeTransactions, "<A-S>3<F9><Down><Tab><Tab>999<Enter><Esc>", 1},
      {"a payee", threeTransactions, "<F9><Down><Tab><Tab><Tab><C-y>x-test<Enter><Esc>", 1},
      {"a reconcile mark", threeTransactions, "<F9><Down><Down><F1><Esc>", 1},
      {"the opening amount", openingOnly, "<Tab><Tab>777<Enter><Esc>", 1},
      {"a new transaction typed in full", threeTransactions, "<F10><Down>0501<Enter>1000<Enter>d-new<Enter><Esc>", 4},
      {"an insert (the whole file)", threeTransactions, "<F9><Down><A-I>y<Esc>", 0},
  };
  for (const auto& c : cases) {
    Watched w(c.file());
    w.visit(c.keys);
    EXPECT_GT(w.count("write"), 0) << c.what;
    EXPECT_EQ(w.count("sync"), c.stores) << c.what;
    EXPECT_EQ(w.lateKeys, "") << c.what << ": keys read with a write not on the disk";
  }
}

}  // namespace
}  // namespace kobr::test
