// Report timings: a long-form report of both parts over a full year (1000 transactions,
// 132 main and 132 sub categories), once into the report file and once to the printer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "categories/categories.h"
#include "core/machine.h"
#include "datafile/ledger.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/printer.h"
#include "report/report_state.h"
#include "screen/screen.h"
#include "support/fakes.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

// Runs the report body over a ledger held in memory, so no data file is read. The constructor
// fills the category table, makes the transactions and sets the report's choices in st, as if its
// questions had been answered. Each benchmark then builds a layout, which decides where the output
// goes, and hands it to runReportBody with the same state, ledger and categories.
struct ReportBench {
  ReportBench()
      : dir(makeDir()), drives(dir.string(), dir.string(), dir.string(), dir.string()), scr(con), dos(drives),
        printer(std::make_unique<MemorySink>()), m{scr, dos, printer, commands, colourSchemeFor(true)} {
    cat.clear();
    cat.categorySetName = "HOUSEHOLD";
    for (int k = 1; k <= kCategoryLines; ++k) {
      const std::string code = 'C' + std::to_string(k) + "-";
      cat.setMainLine(k, code + "MAIN " + std::to_string(k));
      cat.setSubLine(k, code + "SUB");
    }
    cat.mainCategoryCount = cat.subCategoryCount = kCategoryLines;
    Transactions trc;
    // The fixed seed gives the same amounts and payees on every run, so timings can be compared.
    std::mt19937 rng(7);
    for (int i = 1; i <= kMaxTransactions; ++i) {
      // Month times 100 plus day: i = 1 gives 202, i = 12 gives 113. Days stop at 28, so every
      // date is real in any month and lies inside the period 101 to 1231.
      trc.trcDate[i] = static_cast<int16_t>(100 * (1 + i % 12) + 1 + i % 28);
      trc.trcCheckNo[i] = i % 5 == 0 ? 0 : 1000 + i;
      trc.trcAmount[i] = static_cast<double>(rng() % 100000) / 100.0;
      // The number is drawn from 1 to kCategoryLines, so each payee starts with a code that the
      // table holds, such as C57-SUB.
      std::string payee = 'C' + std::to_string(1 + static_cast<int>(rng() % kCategoryLines)) + "-SUB PAYEE";
      // Padded with blanks to the full payee width.
      payee.resize(kPayeeSize, ' ');
      trc.trcPayee[i] = payee;
    }
    ledger.holdInMemory(trc, kMaxTransactions, "C:", "90HOME");
    st.categoryChoice = CategoryChoice::Both;
    st.reportForm = ReportForm::Long;
    st.epsonAnswer = EpsonAnswer::Yes;
    st.reportPeriodStart = 101;
    st.reportPeriodEnd = 1231;
    st.periodText = periodTextOf(101, 1231, 90);
  }
  ~ReportBench() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static fs::path makeDir() {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / ("kobr-report-bench-" + std::to_string(rd()));
    fs::create_directory(p);
    return p;
  }
  fs::path dir;
  Drives drives;
  HeadlessConsole con;
  Screen scr;
  Dos dos;
  PrinterChannel printer;
  test::FakeCommands commands;  // runs nothing
  Machine m;
  CategoryTable cat;
  Ledger ledger{dos};
  Report::State st;
};

void BM_LongReportToTheScreenFile(benchmark::State& state) {
  ReportBench b;
  for (auto _ : state) {
    // Comes before the layout on every round, and is part of the time measured.
    prepareReportFile(b.m, b.st);
    ScreenLayout out(b.m, b.st, b.ledger, b.cat);
    runReportBody(b.m, b.st, b.ledger, b.cat, out);
  }
  // Read here because the directory is deleted when b goes out of scope. By now the last round's
  // layout has been destroyed.
  state.counters["frames"] = static_cast<double>(fs::file_size(b.dir / kReportFileEpson) / kFrameBytes);
}
BENCHMARK(BM_LongReportToTheScreenFile)->Unit(benchmark::kMillisecond);

void BM_LongReportToThePrinter(benchmark::State& state) {
  ReportBench b;
  // The cast is valid because the constructor gave the channel a MemorySink.
  auto& sink = static_cast<MemorySink&>(b.printer.sink());
  for (auto _ : state) {
    // Keeps the sink from growing over the rounds, so the bytes counter is the size of one report.
    sink.data().clear();
    PrinterLayout out(b.m, b.st, b.ledger, b.cat);
    runReportBody(b.m, b.st, b.ledger, b.cat, out);
    out.endOfReport();
  }
  state.counters["bytes"] = static_cast<double>(sink.data().size());
}
BENCHMARK(BM_LongReportToThePrinter)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kobr
