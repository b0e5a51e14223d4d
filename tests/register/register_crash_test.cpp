// A register killed in the middle of a whole-file rewrite leaves the old file or the new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "register_rig.h"

namespace kobr::test {
namespace {

std::vector<Rec> shuffled(int n) {
  std::vector<Rec> v;
  for (int i = 1; i <= n; ++i)
    v.push_back({static_cast<int16_t>(101 + (i * 37) % 1100), i % 4 == 0 ? 0 : 100 + i, 1.25 * i, "A-CRASH " + std::to_string(i)});
  return v;
}

TEST(RegisterCrash, KilledDuringRewriteLeavesOldOrNewFile) {
  struct Case {
    const char* name;
    const char* keys;
  };
  const Case cases[] = {
      {"insert", "<A-G>500<Enter><A-I>Y<Esc>"},
      {"delete", "<A-G>500<Enter><A-D>Y<Esc>"},
      {"date sort", "<A-S>1Y<Esc>"},
  };
  std::mt19937 rng(12345);
  for (const auto& c : cases) {
    // the state after the command ran to its end
    RegisterRig done;
    done.writeFile(50, shuffled(999));
    const std::string oldBytes = done.bytes();
    done.open();
    done.run(c.keys);
    const std::string newBytes = done.bytes();
    ASSERT_NE(oldBytes, newBytes) << c.name;

    int sawOld = 0, sawNew = 0;
    for (int round = 0; round < 25; ++round) {
      RegisterRig r;
      r.writeRaw(oldBytes);
      r.open();
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        r.run(c.keys);
        _exit(0);  // no destructors: the parent owns the directory
      }
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      const std::string now = r.bytes();
      if (now == oldBytes) ++sawOld;
      else if (now == newBytes) ++sawNew;
      else ADD_FAILURE() << c.name << ": round " << round << " left a file of " << now.size() << " bytes, neither old nor new";
      // and it loads
      Transactions t;
      int records = 0;
      EXPECT_EQ(readDataFile(r.t.dos, nullptr, "C:88CHECK.DAT", t, records), 0);
    }
    EXPECT_EQ(sawOld + sawNew, 25) << c.name;
  }
}

}  // namespace
}  // namespace kobr::test
