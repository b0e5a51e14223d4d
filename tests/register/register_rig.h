#pragma once
// A register visit on the headless machine: a data file on drive C:, the shared state the
// main module would hand over, and helpers to read the file back record by record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/inpstr.h"
#include "datafile/datafile.h"
#include "register/register.h"
#include "register/register_state.h"
#include "support/machine_fixture.h"

namespace kobr::test {

struct Rec {
  int16_t date;
  int32_t checkNo;
  double amount;
  std::string payee;
};

struct RegisterRig {
  RegisterRig() { ledger.choose("C:", "88CHECK"); }

  TestMachine t;
  Ledger ledger{t.dos};
  const Transactions& trc = ledger.trc();
  double yourBalance() const { return ledger.yourBalance(); }
  SortKey sortKey() const { return ledger.sortKey(); }
  Register reg;
  int keyCode = 0;  // the key the last visit ended with
  int count = 0;    // after open or a visit, trcCount (or curTrc after Alt-C)
  ScreenImage save{};

  std::filesystem::path dataPath() const { return t.drive("C") / "88CHECK.DAT"; }

  // Writes a file whose balances follow the running-balance rule from the opening amount.
  void writeFile(double opening, const std::vector<Rec>& recs) {
    std::string bytes;
    auto add = [&](const TransactionRecord& r) {
      const RecordBytes b = packRecord(r);
      bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    };
    add({101, 0, opening, "", opening});
    double bal = opening;
    for (const Rec& r : recs) {
      bal = r.checkNo <= 0 ? bal + r.amount : bal - r.amount;
      add({r.date, r.checkNo, r.amount, r.payee, bal});
    }
    t.writeFile(dataPath(), bytes);
  }
  void writeRaw(const std::string& bytes) { t.writeFile(dataPath(), bytes); }

  // What the main module does when a file is chosen: load it, open it, count it.
  void open() {
    int records = 0;
    ASSERT_EQ(ledger.loadArrays("C:88CHECK.DAT", nullptr, records), 0);
    ASSERT_EQ(ledger.open(), 0);
    count = ledger.trcCount();
  }

  // One visit with these keys; the script should end the visit (Esc, Alt-M or Alt-C).
  // entryKey Alt-C resumes the visit left with Alt-C.
  void run(const std::string& keys, int entryKey = 0) {
    t.type(keys);
    const bool resume = entryKey == key::kAltC;
    switch (reg.run(t.m, ledger, save, resume)) {
      case RegisterExit::Escape: keyCode = key::kEsc; break;
      case RegisterExit::MainMenu: keyCode = key::kAltM; break;
      case RegisterExit::CategoryList: keyCode = key::kAltC; break;
    }
    count = keyCode == key::kAltC ? reg.body().curTrc : ledger.trcCount();
  }

  std::string bytes() const { return t.readFile(dataPath()); }
  std::vector<TransactionRecord> records() const {
    const std::string b = bytes();
    std::vector<TransactionRecord> out;
    for (size_t off = 0; off + kRecordSize <= b.size(); off += kRecordSize)
      out.push_back(unpackRecord(reinterpret_cast<const uint8_t*>(b.data() + off)));
    return out;
  }
  // The invariant: one record per stored element, each equal to its element (date order).
  void expectFileMatchesArrays(int trcCount) const {
    const auto recs = records();
    ASSERT_EQ(static_cast<int>(recs.size()), trcCount + 1);
    for (int i = 0; i <= trcCount; ++i) {
      const RecordBytes want = packElement(trc, i);
      const std::string b = bytes().substr(static_cast<size_t>(i) * kRecordSize, kRecordSize);
      EXPECT_EQ(std::string(want.begin(), want.end()), b) << "record of element " << i;
    }
  }
  // Each balance in the file follows from the one before it.
  void expectRunningBalances() const {
    const auto recs = records();
    ASSERT_FALSE(recs.empty());
    EXPECT_DOUBLE_EQ(recs[0].balance, recs[0].amount);
    for (size_t k = 1; k < recs.size(); ++k) {
      const double want = recs[k].checkNo <= 0 ? recs[k - 1].balance + recs[k].amount : recs[k - 1].balance - recs[k].amount;
      EXPECT_NEAR(recs[k].balance, want, 1e-9) << "record " << k + 1;
    }
  }
  std::string row(int r) const { return t.text(r, 1, 80); }
};

inline std::string pad28(const std::string& s) { return s + std::string(28 - s.size(), ' '); }

}  // namespace kobr::test
