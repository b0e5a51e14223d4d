// A register killed in the middle of a whole-file rewrite leaves the old file or the new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "register_rig.h"

namespace kobr::test {
namespace {

std::vector<Rec> shuffled(int n) {
  std::vector<Rec> v;
  for (int i = 1; i <= n; ++i)
    v.push_back(
        {static_cast<int16_t>(101 + (i * 37) % 1100), i % 4 == 0 ? 0 : 100 + i, 1.25 * i, "A-CRASH " + std::to_string(i)});
  return v;
}

// How the process dies at file call n: before the call reaches the disk, or in the middle of a
// write (half the block is on the disk, then the next call never comes).
enum class Death { BeforeCall, HalfWay };

// The file opened and the command run in a child that SIGKILLs itself from the fault hook at
// file call `n`, so nothing after that point runs: no error box, no clean-up, no destructors,
// as when the process is killed or the machine switched off. Returns the child's wait status.
int runKilledAt(RegisterRig& r, const std::string& keys, int n, Death death) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The whole visit runs in the child: the parent never holds the data file.
    r.open();
    if (::testing::Test::HasFatalFailure()) _exit(3);
    bool dieNext = false;
    r.t.dos.setFaultHook([n, death, &dieNext](int call, const char*) {
      if (dieNext || (call == n && death == Death::BeforeCall)) raise(SIGKILL);
      if (call != n) return 0;
      // HalfWay, on a write: half the block goes to the disk, and the next call never comes.
      dieNext = true;
      return -ENOSPC;
    });
    try {
      r.run(keys);
    } catch (...) {
      _exit(2);  // never back into the test runner's copy
    }
    _exit(0);  // no destructors: the parent owns the directory
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Every file call of the command is in turn the last one the process makes. Whatever call the
// kill lands on, the data file holds the whole old or the whole new content: the old one up to
// the atomic replace, the new one after it.
TEST(RegisterCrash, KilledDuringRewriteLeavesOldOrNewFile) {
  struct Case {
    const char* name;
    const char* keys;
    bool leftOverScratch;  // a TEMP.DAT an earlier interrupted rewrite left: deleted first
  };
  const Case cases[] = {
      {"insert", "<A-G>500<Enter><A-I>Y<Esc>", false},
      {"delete", "<A-G>500<Enter><A-D>Y<Esc>", false},
      {"date sort", "<A-S>1Y<Esc>", false},
      {"date sort over a left-over TEMP.DAT", "<A-S>1Y<Esc>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scratch = [&c](RegisterRig& rig) {
      if (c.leftOverScratch) rig.t.writeFile(rig.t.drive("C") / "TEMP.DAT", "half a rewrite");
    };
    // the state after the command ran to its end, and the file calls it made
    RegisterRig done;
    done.writeFile(50, shuffled(999));
    scratch(done);
    const std::string oldBytes = done.bytes();
    done.open();
    std::vector<std::string> calls;
    done.t.dos.setFaultHook([&calls](int, const char* op) {
      calls.emplace_back(op);
      return 0;
    });
    done.run(c.keys);
    const std::string newBytes = done.bytes();
    ASSERT_NE(oldBytes, newBytes);
    std::string list;
    for (const std::string& op : calls) list += " " + op;
    // the rewrite writes its scratch file and puts it in the data file's place
    ASSERT_NE(list.find(" write"), std::string::npos) << list;
    EXPECT_NE(list.find(" replace"), std::string::npos) << list;
    EXPECT_EQ(list.find(" delete") != std::string::npos, c.leftOverScratch) << list;
    std::cout << "[ kills    ] " << c.name << ":" << list << "\n";
    const auto replace = std::find(calls.begin(), calls.end(), "replace") - calls.begin();

    int sawOld = 0, sawNew = 0, ranToEnd = 0;
    const int total = static_cast<int>(calls.size());
    // n == total: no call is the last, the command runs to its end
    for (int n = 0; n <= total; ++n)
      for (Death death : {Death::BeforeCall, Death::HalfWay}) {
        if (death == Death::HalfWay && (n == total || calls[static_cast<size_t>(n)] != "write")) continue;
        const std::string at = n == total ? "no kill"
                                          : "call " + std::to_string(n) + " (" + calls[static_cast<size_t>(n)] + ")" +
                                                (death == Death::HalfWay ? " half way" : "");
        RegisterRig r;
        r.writeRaw(oldBytes);
        scratch(r);
        const int status = runKilledAt(r, c.keys, n, death);
        if (n < total) {
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
              << at << ": the kill did not land, status " << status;
        } else {
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << at << ": status " << status;
          if (r.bytes() == newBytes) ++ranToEnd;
        }
        const std::string now = r.bytes();
        sawOld += now == oldBytes;
        sawNew += now == newBytes;
        const bool replaced = n > replace;
        EXPECT_TRUE(now == (replaced ? newBytes : oldBytes))
            << at << " left "
            << (now == oldBytes   ? std::string("the old file")
                : now == newBytes ? std::string("the new file")
                                  : "a file of " + std::to_string(now.size()) + " bytes, neither old nor new")
            << ", not the " << (replaced ? "new" : "old") << " one";
        // and it loads
        Transactions t;
        int records = 0;
        EXPECT_EQ(readDataFile(r.t.dos, nullptr, "C:88CHECK.DAT", t, records), 0) << at;
      }
    EXPECT_GT(sawOld, 0) << "no kill left the old file";
    EXPECT_GT(sawNew, 0) << "no kill left the new file";
    EXPECT_EQ(ranToEnd, 1) << "the run without a kill did not finish the command";
  }
}

}  // namespace
}  // namespace kobr::test
