#pragma once
// A small world for report tests: the scripted console, a temp directory as the current
// directory and drive C:, a printer that keeps its bytes, and a category set with a few
// transactions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/machine.h"
#include "datafile/ledger.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/printer.h"
#include "report/report_state.h"
#include "screen/screen.h"
#include "support/fakes.h"

namespace kobr::test {

struct ReportWorld : ::testing::Test {
  ReportWorld()
      : dir(makeDir()), drives((dir / "A").string(), (dir / "B").string(), dir.string(), dir.string()), scr(con),
        dos(drives), printer(std::make_unique<MemorySink>()),
        sink(static_cast<MemorySink&>(printer.sink())), m{scr, dos, printer, commands, colourSchemeFor(true)} {
    cat.clear();
    cat.categorySetName = "HOME";
    hold(0);
  }
  ~ReportWorld() override { std::filesystem::remove_all(dir); }

  static std::filesystem::path makeDir() {
    static int n = 0;
    auto p =
        std::filesystem::temp_directory_path() / ("kobr_report_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    std::filesystem::create_directories(p);
    return p;
  }

  // The fixture's arrays as they stand held as the ledger of `n` transactions of C:<name>.DAT
  // that the report reads (no file backs it); the arrays are copied, so hold again after
  // changing them.
  void hold(int n, const std::string& name = "90HOME") { ledger.holdInMemory(trc, n, "C:", name); }

  // Transaction slot i (0 is the opening entry); the payee is stored blank-padded as on disk.
  void setTrc(int i, int date, int checkNo, double amount, std::string payee) {
    trc.trcDate[i] = static_cast<int16_t>(date);
    trc.trcCheckNo[i] = checkNo;
    trc.trcAmount[i] = amount;
    payee.resize(28, ' ');
    trc.trcPayee[i] = payee;
  }
  void setMain(int k, const std::string& name) {
    cat.setMainLine(k, name);
    cat.mainCategoryCount = std::max(cat.mainCategoryCount, k);
  }
  void setSub(int k, const std::string& name) {
    cat.setSubLine(k, name);
    cat.subCategoryCount = std::max(cat.subCategoryCount, k);
  }

  // Settings as the set-up leaves them after these keys, for driving the body directly ("" for
  // an Epson question not answered yet).
  void settings(const std::string& choice, const std::string& form, const std::string& epson, int start = 101,
                int end = 1231) {
    st.categoryChoice = categoryChoiceOfKey(choice.at(0)).value();
    st.reportForm = reportFormOfKey(form.at(0)).value();
    st.epsonAnswer = epsonOf(epson);
    st.reportPeriodStart = static_cast<int16_t>(start);
    st.reportPeriodEnd = static_cast<int16_t>(end);
    st.periodText = periodTextOf(start, end, 90);
  }

  static EpsonAnswer epsonOf(const std::string& key) { return epsonAnswerOfKey(key.empty() ? '\0' : key[0]); }

  std::string fileBytes(const std::string& name) const {
    std::ifstream f(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  bool fileThere(const std::string& name) const { return std::filesystem::exists(dir / name); }
  // Row r of frame k (from 1) of a report file, 80 characters.
  static std::string frameRow(const std::string& file, int k, int r) {
    std::string s;
    const size_t base = static_cast<size_t>(k - 1) * 4000 + static_cast<size_t>(r - 1) * 160;
    for (size_t c = 0; c < 80; ++c) s.push_back(file[base + 2 * c]);
    return s;
  }
  static uint8_t frameAttr(const std::string& file, int k, int r, int col) {
    return static_cast<uint8_t>(
        file[static_cast<size_t>(k - 1) * 4000 + static_cast<size_t>(r - 1) * 160 + static_cast<size_t>(col - 1) * 2 + 1]);
  }

  std::filesystem::path dir;
  Drives drives;
  HeadlessConsole con;
  Screen scr;
  Dos dos;
  PrinterChannel printer;
  MemorySink& sink;
  FakeCommands commands;
  Machine m;
  CategoryTable cat;
  Ledger ledger{dos};  // the data file C:90HOME.DAT as the report reads it
  Transactions trc;    // the arrays the tests build, handed to the ledger by hold()
  Report::State st;
};

// Text placed at columns (1-based), blanks between: builds expected lines the way a reader
// counts columns in the layout tables.
inline std::string cols(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string s;
  for (const auto& [col, text] : parts) {
    if (static_cast<int>(s.size()) < col - 1) s.resize(static_cast<size_t>(col - 1), ' ');
    s += text;
  }
  return s;
}
inline std::string padded(std::string s, size_t n = 80) {
  s.resize(n, ' ');
  return s;
}

}  // namespace kobr::test
