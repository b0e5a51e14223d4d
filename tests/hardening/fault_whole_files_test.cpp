// Failing disks under the other whole-file writers: the category lists the editor saves, the
// list of category sets, and the report file the screen report appends its frames to. Each
// file-layer call is failed in turn with each error; the file must hold its old or its new
// contents byte for byte (the report file: the whole frames stored so far), and once the fault
// is gone the operation completes.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <string>

#include "categories/categories.h"
#include "categories/catfiles.h"
#include "core/errors.h"
#include "hardening/harness.h"
#include "report/report_state.h"
#include "shell/shell.h"
#include "support/flow.h"

namespace kobr {
namespace {

using test::FaultPlan;

struct TooManyBoxes {};

struct World {
  World() : r(f, &con) {}
  // Answers each box: the first with `answer`, later ones with R; keeps them.
  void answerBoxes(char answer) {
    boxes.clear();
    con.onWait = [this, answer]() -> std::optional<DosKey> {
      auto b = test::errorBoxOnScreen(con);
      if (!b) return std::nullopt;
      boxes.push_back(*b);
      if (boxes.size() > 4) throw TooManyBoxes{};
      return DosKey{static_cast<uint8_t>(boxes.size() == 1 ? answer : 'R'), 0};
    };
  }
  test::Flow f;
  HeadlessConsole con{true, /*typedAhead=*/false};
  test::Rig r;
  std::vector<test::BoxSeen> boxes;
};

std::string line36(const std::string& s) { return s + std::string(36 - s.size(), ' ') + "\r\n"; }

// Runs `body` once per failing call of a fault-free run; `check` judges each faulted run.
void eachFault(const std::function<void(World&, FaultPlan&)>& body,
               const std::function<std::string(World&, const FaultPlan&)>& check, std::string& findings) {
  FaultPlan counting;
  {
    World w;
    body(w, counting);
  }
  ASSERT_FALSE(counting.ops.empty());
  std::cout << "[ faults   ] " << ::testing::UnitTest::GetInstance()->current_test_info()->name() << ": "
            << counting.ops.size() << " calls\n";
  for (int n = 0; n < static_cast<int>(counting.ops.size()); ++n)
    for (int err : test::faultsFor(counting.ops[static_cast<size_t>(n)])) {
      World w;
      FaultPlan plan;
      plan.failAt = n;
      plan.err = err;
      body(w, plan);
      if (std::string p = check(w, plan); !p.empty())
        findings += "call " + std::to_string(n) + " (" + counting.ops[static_cast<size_t>(n)] + ") fails with " +
                    test::errnoName(err) + ": " + p + "\n";
    }
}

// The editor saves a list on Enter; the main module's box offers Retry, which saves again.
TEST(FaultInjectionWholeFiles, CategoryListSave) {
  const std::string oldList = line36("A-FOOD") + line36("B-PAY");
  auto body = [&](World& w, FaultPlan& plan) {
    w.f.write("1.CF1", oldList);
    w.f.write("1.CF2", line36("A-GROCERIES"));
    w.r.k->cat.categorySetName = "HOME";
    ASSERT_TRUE(loadCategorySet(w.r.m, w.r.k->cat, 1));
    w.r.dos.setFaultHook(plan.hook());
    w.answerBoxes('R');
    // Down to line 3, type a new category, Enter saves the list, Esc leaves.
    w.con.type("<Down><Down>c-gas<Enter><Esc>");
    try {
      editCategories(w.r.m, w.r.k->cat);
    } catch (const TooManyBoxes&) {
      ADD_FAILURE() << "the box keeps coming";
    }
  };
  const std::string newList = oldList + line36("C-GAS");
  std::string findings;
  eachFault(
      body,
      [&](World& w, const FaultPlan& plan) {
        std::string p;
        if (w.boxes.empty()) return std::string("the failure went unreported");
        const int code = mainModuleCode(test::dosCodeFor(plan.failedOp(), plan.err));
        if (w.boxes[0].header != "[K.O.B.R. MAIN MODULE ERROR]" ||
            !w.boxes[0].message.ends_with(test::rtrimmed("/" + errorMessage(Module::Main, code))))
          p += "box " + w.boxes[0].header + " " + w.boxes[0].message + "; ";
        if (w.f.read("1.CF1") != newList) p += "Retry did not save the list; ";
        if (w.f.read("1.CF2") != line36("A-GROCERIES")) p += "the other list changed; ";
        if (w.r.dos.openHandles() != 0) p += "handles left open; ";
        return p;
      },
      findings);
  // Without faults the list is the new one.
  EXPECT_EQ(findings, "");
}

// The list of category sets is written when a name was changed and the menu is left.
TEST(FaultInjectionWholeFiles, CategorySetNames) {
  const std::string oldNames = "HOME      \r\n";
  auto body = [&](World& w, FaultPlan& plan) {
    w.f.write("CATEGORY.MNU", oldNames);
    w.r.dos.setFaultHook(plan.hook());
    w.answerBoxes('R');
    CategoryState state = CategoryState::Running;
    w.con.type("<Down>work<Esc>");
    try {
      selectCategorySet(w.r.m, w.r.k->cat, state);
    } catch (const TooManyBoxes&) {
      ADD_FAILURE() << "the box keeps coming";
    }
  };
  const std::string newNames = "HOME      \r\nWORK      \r\n";
  std::string findings;
  eachFault(
      body,
      [&](World& w, const FaultPlan&) {
        std::string p;
        if (w.boxes.empty()) p += "the failure went unreported; ";
        const std::string after = w.f.read("CATEGORY.MNU");
        if (after != newNames) p += "the list is not the new one after Retry: \"" + after + "\"; ";
        return p;
      },
      findings);
  EXPECT_EQ(findings, "");
}

// The screen report stores each frame as it is finished. A failed append ends the report with
// its box; the file then holds the whole frames stored before, and the report run again (the
// fault gone) stores them all.
TEST(FaultInjectionWholeFiles, ReportFrameAppend) {
  auto setUp = [](World& w) {
    Kobr18& k = *w.r.k;
    k.cat.clear();
    k.cat.categorySetName = "HOME";
    for (int i = 1; i <= 30; ++i)
      k.cat.setMainLine(i, std::string(1, static_cast<char>('A' + (i - 1) % 26)) + "-CAT" + std::to_string(i));
    k.cat.mainCategoryCount = 30;
    Transactions t;
    t.trcDate[0] = 101;
    t.trcAmount[0] = 100;
    for (int i = 1; i <= 40; ++i) {
      t.trcDate[i] = static_cast<int16_t>(101 + i);
      t.trcCheckNo[i] = i;
      t.trcAmount[i] = i;
      t.trcPayee[i] = std::string(1, static_cast<char>('A' + i % 26)) + "-PAYEE";
    }
    k.ledger.holdInMemory(t, 40, "C:", "88CHECK");
  };
  // Period 1/1 - 12/31, main categories, long form, screen, not Epson; then leave at the
  // question whether to view the new file.
  const std::string keys = "01011231ymlsn<Esc>";
  auto report = [&](World& w, const std::string& script) {
    w.con.dropKeys();  // what an abandoned run left unread
    w.con.type(script);
    Kobr18& k = *w.r.k;
    try {
      k.report.runReport(w.r.m, k.ledger, k.cat);
    } catch (const KeysExhausted&) {
    }
  };
  std::string full;
  FaultPlan baseline;
  {
    World w;
    setUp(w);
    w.r.dos.setFaultHook(baseline.hook());
    report(w, keys);
    full = w.f.read(kReportFileGeneral);
    ASSERT_GT(full.size(), 2u * kFrameBytes) << "the report should take several frames";
    ASSERT_EQ(full.size() % kFrameBytes, 0u);
  }
  std::string findings;
  eachFault(
      [&](World& w, FaultPlan& plan) {
        setUp(w);
        w.r.dos.setFaultHook(plan.hook());
        report(w, keys);
      },
      [&](World& w, const FaultPlan& plan) {
        std::string p;
        const std::string after = w.f.exists(kReportFileGeneral) ? w.f.read(kReportFileGeneral) : "";
        // A call of a frame's append: a write follows it. (The last open only sizes the new file
        // for the question whether to view it.)
        bool failedAppend = false;
        for (size_t i = static_cast<size_t>(plan.failAt); i < baseline.ops.size(); ++i)
          if (baseline.ops[i] == "write") failedAppend = true;
        if (failedAppend && w.con.textAt(22, 1, 80).find("--->Unable to Save Current Screen") == std::string::npos)
          p += "no box; ";
        if (after.size() % kFrameBytes != 0 || full.compare(0, after.size(), after) != 0)
          p += "the report file is not the frames stored before (" + std::to_string(after.size()) + " bytes); ";
        // Again without the fault: an earlier file is offered first (N), then the same answers.
        w.r.dos.setFaultHook(nullptr);
        report(w, (after.empty() && !w.f.exists(kReportFileGeneral) ? "" : "n") + keys);
        if (w.f.read(kReportFileGeneral) != full)
          p += "the report run again did not store every frame (" + std::to_string(w.f.read(kReportFileGeneral).size()) +
               " bytes of " + std::to_string(full.size()) + ", " + std::to_string(w.con.keysLeft()) + " keys left)\n" + "; ";
        return p;
      },
      findings);
  EXPECT_EQ(findings, "");
}

}  // namespace
}  // namespace kobr
