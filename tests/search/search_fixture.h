#pragma once
// A loaded data file for the search and listing tests: transactions, the shared values the
// searches read, and a scripted machine to run them on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "search/search.h"
#include "support/machine_fixture.h"

namespace kobr::test {

struct Trc {
  int date;
  int checkNo;
  double amount;
  std::string payee;
};

struct SearchWorld {
  explicit SearchWorld(bool color = true) : t(color) { hold(0); }

  // The fixture's arrays as they stand held as the ledger of `n` transactions of C:<name>.DAT
  // that the searches read (no file backs it); the arrays are copied, so hold again after
  // changing them.
  void hold(int n, const std::string& name = "90HOME") { ledger.holdInMemory(trc, n, "C:", name); }

  // Transactions 1 .. n after an opening entry of 1000.00 on 1/1; balances run as in the
  // register (check numbers above 0 subtract). Held under `name`, which gives the year.
  void load(const std::vector<Trc>& list, const std::string& name = "90HOME") {
    trc.clear();
    trc.trcDate[0] = 101;
    trc.trcAmount[0] = 1000;
    trc.trcBalance[0] = 1000;
    trc.trcPayee[0] = "OPENING BALANCE";
    double bal = 1000;
    int i = 0;
    for (const Trc& x : list) {
      ++i;
      trc.trcDate[i] = static_cast<int16_t>(x.date);
      trc.trcCheckNo[i] = x.checkNo;
      trc.trcAmount[i] = x.amount;
      trc.trcPayee[i] = x.payee;
      bal += x.checkNo > 0 ? -x.amount : x.amount;
      trc.trcBalance[i] = bal;
    }
    hold(i, name);  // ending on bal, the last balance
  }
  // n checks, transaction k: date 0200 + k, check number 100 + k, amount k, payee "B-SHOP k".
  void loadChecks(int n) {
    std::vector<Trc> list;
    for (int k = 1; k <= n; ++k) list.push_back({200 + k, 100 + k, static_cast<double>(k), "B-SHOP " + std::to_string(k)});
    load(list);
  }

  // Runs the menus with a key script; a script that runs out leaves the screen where it stopped.
  // Returns true when the menus were left (to the main menu) before the keys ran out.
  bool run(const std::string& keys) {
    t.type(keys);
    try {
      runSearchMenu(t.m, ledger, cat, t.console.isColorDisplay());
    } catch (const KeysExhausted&) {
      return false;
    }
    return true;
  }

  // The transaction numbers of the bars now on rows 1 - 24 (rows in the field colours at both
  // ends), top to bottom.
  std::vector<int> listedNumbers() const {
    std::vector<int> out;
    const uint8_t bar = textAttribute(t.m.colours.fieldForeground, t.m.colours.fieldBackground);
    for (int r = 1; r <= 24; ++r) {
      if (t.attr(r, 1) != bar || t.attr(r, 80) != bar) continue;
      out.push_back(std::stoi(t.text(r, 1, 6)));
    }
    return out;
  }

  TestMachine t;
  Ledger ledger{t.dos};  // the data file C:90HOME.DAT, loaded
  Transactions trc;      // the arrays the tests build, handed to the ledger by hold()
  CategoryTable cat;
};

// Text and colours of a run of cells.
inline void expectRun(const TestMachine& t, int row, int col, const std::string& text, int fg, int bg) {
  EXPECT_EQ(t.text(row, col, static_cast<int>(text.size())), text) << "row " << row << " col " << col;
  std::vector<int> attrs, want(text.size(), textAttribute(fg, bg));
  for (size_t k = 0; k < text.size(); ++k) attrs.push_back(t.attr(row, col + static_cast<int>(k)));
  EXPECT_EQ(attrs, want) << "colours of \"" << text << "\" at row " << row << " col " << col;
}

inline std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

}  // namespace kobr::test
