// Failing disks: every file-layer call an operation makes is failed in turn, once, with each
// of the errors a full, broken, forbidden or read-only disk gives. Whatever fails, the right
// error box comes up, the program goes on, the data file holds the old or the new contents
// byte for byte, the arrays agree with it, and once the fault is gone the operation completes.
#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "datafile/datafile.h"
#include "hardening/harness.h"
#include "register/register_state.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "support/flow.h"
#include "support/records.h"

namespace kobr {
namespace {

using test::recordBytes;
using test::threeTransactions;

using test::BoxSeen;
using test::FaultPlan;

constexpr const char* kFileBox = "[KOBREDIT SUB-MODULE FILE ECODE ERROR]";
constexpr const char* kRegisterBox = "[KOBR INPUT/EDIT SUB-MODULE ERROR]";

// The program's machine on a driven console, with 88CHECK.DAT chosen and open as the data
// file selection leaves it.
struct World {
  explicit World(const std::string& fileBytes) : r(f, &con) { EXPECT_EQ(r.openOnDriveC(f, "88CHECK", fileBytes), 0); }
  std::string bytes() const { return f.read("88CHECK.DAT"); }
  std::string arraysProblem() {
    const bool dateOrder = r.k->ledger.sortKey() == SortKey::Date;
    return test::fileVersusArrays(bytes(), r.k->ledger.trc(), r.k->ledger.trcCount(),
                                  dateOrder ? nullptr : &r.k->ledger.trcFilePos());
  }

  test::Flow f;
  HeadlessConsole con{true, /*typedAhead=*/false};
  test::Rig r;
};

struct TooManyBoxes {};

// One register visit with these keys. Each box that comes up is kept and answered: the first
// with `answer`, any later one with R.
std::vector<BoxSeen> visit(World& w, const std::string& keys, char answer = 'R') {
  std::vector<BoxSeen> boxes;
  w.con.onWait = [&]() -> std::optional<DosKey> {
    auto b = test::errorBoxOnScreen(w.con);
    if (!b) return std::nullopt;
    boxes.push_back(*b);
    if (boxes.size() > 4) throw TooManyBoxes{};
    return DosKey{static_cast<uint8_t>(boxes.size() == 1 ? answer : 'R'), 0};
  };
  w.con.type(keys);
  try {
    registerChoice(w.r.m, *w.r.k);
  } catch (const KeysExhausted&) {
    ADD_FAILURE() << "the visit did not end with its keys";
  } catch (const TooManyBoxes&) {
    ADD_FAILURE() << "the same box keeps coming: " << boxes.back().header << " " << boxes.back().message;
  } catch (const ProgramExit&) {
    ADD_FAILURE() << "the program ended";
  }
  w.con.onWait = nullptr;
  return boxes;
}

enum class Kind {
  WholeFile,    // rewritten through the scratch file: the file box, old file kept
  RecordWrite,  // records written in place: the register's module box, Retry writes again
};

std::string openingOnly() { return recordBytes({101, 0, 500.00, "", 500.00}); }

struct Operation {
  const char* what;
  Kind kind;
  std::string keys;  // from a fresh visit, ending it
  std::string (*file)() = threeTransactions;
};

// F9 and two Downs reach transaction 2 wherever a visit starts.
const Operation kOperations[] = {
    {"insert before transaction 2", Kind::WholeFile, "<F9><Down><Down><A-I>y<Esc>"},
    {"delete transaction 2", Kind::WholeFile, "<F9><Down><Down><A-D>y<Esc>"},
    {"date sort", Kind::WholeFile, "<A-S>1y<Esc>"},
    {"date of transaction 2", Kind::RecordWrite, "<F9><Down><Down>0401<Esc>"},
    {"check number of transaction 2", Kind::RecordWrite, "<F9><Down><Down><Tab><C-y>55<Enter><Esc>"},
    {"amount of transaction 2 (balances after it)", Kind::RecordWrite, "<F9><Down><Down><Tab><Tab><C-y>1234<Enter><Esc>"},
    {"payee of transaction 2", Kind::RecordWrite, "<F9><Down><Down><Tab><Tab><Tab><C-y>x-test<Enter><Esc>"},
    {"a new transaction at the end", Kind::RecordWrite, "<F10><Down>0501<Esc>"},
    {"reconcile mark on transaction 2", Kind::RecordWrite, "<F9><Down><Down><F1><Esc>"},
    {"amount of the opening entry, nothing else stored", Kind::RecordWrite, "<Tab><Tab><C-y>777<Enter><Esc>", openingOnly},
    // Sorted on another key the arrays are permuted: writes go by the file positions.
    {"payee, sorted on amount", Kind::RecordWrite, "<A-S>3<F9><Down><Tab><Tab><Tab><C-y>x-test<Enter><Esc>"},
    {"amount, sorted on amount (balances by file position)", Kind::RecordWrite,
     "<A-S>3<F9><Down><Tab><Tab><C-y>999<Enter><Esc>"},
};

// What is wrong with the box the failing call brought up ("" when it is the right one).
std::string wrongBox(const Operation& op, const BoxSeen& box, const std::string& failedOp, int err) {
  const int code = test::dosCodeFor(failedOp, err);
  if (op.kind == Kind::WholeFile) {
    const std::string want = test::rtrimmed(numberText(static_cast<long long>(code)) + "/" + dosErrorText(code));
    if (box.header != kFileBox || box.message != want) return "box " + box.header + " " + box.message + ", wanted " + want;
    return "";
  }
  const std::string want = test::rtrimmed("/" + errorMessage(Module::Register, basicCodeForDos(code)));
  if (box.header != kRegisterBox || !box.message.ends_with(want))
    return "box " + box.header + " " + box.message + ", wanted one ending " + want;
  return "";
}

// One run with call n failing; returns what went wrong ("" for nothing).
std::string faultedRun(const Operation& op, const std::string& oldBytes, const std::string& newBytes, int n, int err,
                       char answer) {
  World w(oldBytes);
  FaultPlan plan;
  plan.failAt = n;
  plan.err = err;
  w.r.dos.setFaultHook(plan.hook());
  const auto boxes = visit(w, op.keys, answer);
  std::string problems;
  auto note = [&](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
  if (boxes.empty()) note("the failure went unreported");
  else if (std::string b = wrongBox(op, boxes[0], plan.failedOp(), err); !b.empty()) note(b);
  if (boxes.size() > 1) note("a second box: " + boxes.back().header + " " + boxes.back().message);
  const std::string after = w.bytes();
  if (std::string a = w.arraysProblem(); !a.empty()) note("arrays: " + a);
  if (w.r.dos.openHandles() != 1) note(std::to_string(w.r.dos.openHandles()) + " handles open");
  const bool oldOrNew = after == oldBytes || after == newBytes;
  if (op.kind == Kind::RecordWrite) {
    // Retry writes again and completes; Next keeps what the file holds, and the arrays follow.
    if (answer == 'R' && after != newBytes) note("Retry did not complete the change");
    return problems;
  }
  if (!oldOrNew) {
    note("the file is neither the old nor the new one");
    return problems;
  }
  if (after == oldBytes) {
    // The fault is gone: the same command again completes it.
    const auto again = visit(w, op.keys);
    if (!again.empty()) note("the repeated command brought a box");
    if (w.bytes() != newBytes) note("the repeated command did not complete");
    if (std::string a = w.arraysProblem(); !a.empty()) note("arrays after repeating: " + a);
  }
  return problems;
}

TEST(FaultInjection, EveryFileCallOfEveryRegisterOperation) {
  std::string findings;
  for (const Operation& op : kOperations) {
    const std::string oldBytes = op.file();
    // Without faults: the calls the operation makes and the file it leaves.
    FaultPlan counting;
    std::string newBytes;
    {
      World w(oldBytes);
      w.r.dos.setFaultHook(counting.hook());
      const auto boxes = visit(w, op.keys);
      ASSERT_TRUE(boxes.empty()) << op.what << ": " << boxes[0].header << " " << boxes[0].message;
      newBytes = w.bytes();
      ASSERT_NE(newBytes, oldBytes) << op.what << ": the operation changed nothing";
      ASSERT_EQ(w.arraysProblem(), "") << op.what;
    }
    ASSERT_FALSE(counting.ops.empty()) << op.what;
    std::string calls;
    for (const std::string& c : counting.ops) calls += " " + c;
    std::cout << "[ faults   ] " << op.what << ": " << counting.ops.size() << " calls:" << calls << "\n";
    for (int n = 0; n < static_cast<int>(counting.ops.size()); ++n)
      for (int err : test::faultsFor(counting.ops[static_cast<size_t>(n)]))
        for (char answer : {'R', 'N'}) {
          const std::string p = faultedRun(op, oldBytes, newBytes, n, err, answer);
          if (!p.empty())
            findings += std::string(op.what) + ", call " + std::to_string(n) + " (" + counting.ops[static_cast<size_t>(n)] +
                        ") fails with " + test::errnoName(err) + ", answered " + answer + ": " + p + "\n";
        }
  }
  EXPECT_EQ(findings, "");
}

// A disk that goes away for a while (a diskette taken out): from call n on every call fails
// until two boxes have been answered with Next. The failure is reported; however the
// operation stopped, the file is the old or the new one and the arrays say what it holds, or
// the next record written would land on another transaction.
TEST(FaultInjection, ADiskGoneForTwoBoxes) {
  std::string findings;
  for (const Operation& op : kOperations) {
    if (op.kind != Kind::WholeFile) continue;
    const std::string oldBytes = op.file();
    FaultPlan counting;
    std::string newBytes;
    {
      World w(oldBytes);
      w.r.dos.setFaultHook(counting.hook());
      const auto boxes = visit(w, op.keys);
      ASSERT_TRUE(boxes.empty()) << op.what << ": " << boxes[0].header << " " << boxes[0].message;
      newBytes = w.bytes();
      ASSERT_NE(newBytes, oldBytes) << op.what << ": the operation changed nothing";
    }
    ASSERT_FALSE(counting.ops.empty()) << op.what << ": the operation made no file-layer call";
    for (int n = 0; n < static_cast<int>(counting.ops.size()); ++n)
      for (int err : {EIO, EROFS}) {
        World w(oldBytes);
        int answered = 0;
        w.r.dos.setFaultHook([&](int i, const char*) { return i >= n && answered < 2 ? err : 0; });
        w.con.type(op.keys);
        w.con.onWait = [&]() -> std::optional<DosKey> {
          if (!test::errorBoxOnScreen(w.con)) return std::nullopt;
          if (++answered > 6) throw TooManyBoxes{};
          return DosKey{'N', 0};
        };
        try {
          registerChoice(w.r.m, *w.r.k);
        } catch (const KeysExhausted&) {
          findings += std::string(op.what) + ": the visit did not end\n";
        } catch (const TooManyBoxes&) {
          findings += std::string(op.what) + ": the box keeps coming\n";
        }
        w.con.onWait = nullptr;
        std::string p;
        if (answered == 0) p += "no box came up; ";
        if (const std::string after = w.bytes(); after != oldBytes && after != newBytes)
          p += "the file is neither the old nor the new one; ";
        if (std::string a = w.arraysProblem(); !a.empty()) p += "arrays: " + a + "; ";
        if (!w.r.k->ledger.fileOpen()) {
          // Left with the file closed: the next visit must still find it and agree with it.
          visit(w, "<Esc>");
          if (std::string a = w.arraysProblem(); !a.empty()) p += "arrays after the next visit: " + a + "; ";
        }
        if (!p.empty())
          findings += std::string(op.what) + ", from call " + std::to_string(n) + " (" +
                      counting.ops[static_cast<size_t>(n)] + ") " + test::errnoName(err) + ": " + p + "\n";
      }
  }
  EXPECT_EQ(findings, "");
}

}  // namespace
}  // namespace kobr
