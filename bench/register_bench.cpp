// Register timings on the headless console with a temporary directory as drive C:.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "core/machine.h"
#include "datafile/datafile.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/printer.h"
#include "register/register.h"
#include "screen/screen.h"
#include "support/fakes.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

// Times whole register visits against a real data file in a private directory. writeFile builds
// the records once and keeps their bytes in original; restore puts those bytes back on disk and
// reloads the ledger. visit types scripted keys and runs the register until it returns or the keys
// run out. Ledger, console and register live across rounds, so a benchmark whose keys reorder or
// add records calls restore with the clock stopped.
struct Bench {
  Bench() : dir(makeDir()), drives(dir.string(), dir.string(), dir.string(), dir.string()) {
    ledger.choose("C:", "88BENCH");
  }
  // The ledger's file is closed before its directory goes. The error_code form of remove_all keeps
  // a failed removal from throwing out of a destructor.
  ~Bench() {
    ledger.closeFile();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static fs::path makeDir() {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / ("kobr-bench-" + std::to_string(rd()));
    fs::create_directory(p);
    return p;
  }
  // n transactions, dates scattered so that a date sort has work to do
  void writeFile(int n) {
    std::string bytes;
    double bal = 500;
    auto add = [&](const TransactionRecord& r) {
      const RecordBytes b = packRecord(r);
      bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    };
    add({101, 0, 500, "", 500});
    for (int i = 1; i <= n; ++i) {
      // Every fifth record has check number 0 and adds to the balance; the others subtract. From
      // 500, i = 1 is check 1001 for 8.00, leaving 492.
      const int32_t check = i % 5 == 0 ? 0 : 1000 + i;
      const double amount = 1.0 + (i * 7) % 100;
      bal = check <= 0 ? bal + amount : bal - amount;
      // 37 and 1100 share no factor, so 1000 records get 1000 different date numbers between 101
      // and 1200: 138 for i = 1, 111 for i = 30.
      add({static_cast<int16_t>(101 + (i * 37) % 1100), check, amount, "A-BENCH " + std::to_string(i), bal});
    }
    original = bytes;
    restore();
  }
  void restore() {
    ledger.closeFile();
    // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before loadArrays reads it.
    std::ofstream(dir / "88BENCH.DAT", std::ios::binary | std::ios::trunc) << original;
    int records = 0;
    ledger.loadArrays("C:88BENCH.DAT", nullptr, records);
    ledger.open();  // as the main module opens a chosen file
  }
  void visit(const std::string& keys) {
    con.type(keys);
    try {
      reg.run(m, ledger, save, false);
    } catch (const KeysExhausted&) {
    }
  }

  // Members are built in this order: drives needs dir, dos needs drives, and m and ledger need
  // dos.
  fs::path dir;
  Drives drives;
  Dos dos{drives};
  HeadlessConsole con{true};
  Screen scr{con};
  PrinterChannel printer{std::make_unique<MemorySink>()};
  test::FakeCommands commands;  // runs nothing
  Machine m{scr, dos, printer, commands, colourSchemeFor(true)};
  Ledger ledger{dos};
  Register reg;
  ScreenImage save{};
  std::string original;
};

void BM_LoadAndDraw1001Records(benchmark::State& state) {
  Bench b;
  b.writeFile(1000);
  for (auto _ : state) {
    int records = 0;
    b.ledger.loadArrays("C:88BENCH.DAT", nullptr, records);
    b.ledger.recount();
    b.visit("<Esc>");
    benchmark::DoNotOptimize(b.con.cells());
  }
}
BENCHMARK(BM_LoadAndDraw1001Records)->Unit(benchmark::kMillisecond);

void BM_AmountOnTransactionOneOf1000(benchmark::State& state) {
  Bench b;
  b.writeFile(1000);
  int k = 0;
  for (auto _ : state) {
    // k gives a different four-digit amount on consecutive rounds, 1000 to 9999, then 1000 again.
    b.visit("<F9><Down><Tab><Tab>" + std::to_string(1000 + (k++ % 9000)) + "<Enter><Esc>");
  }
}
BENCHMARK(BM_AmountOnTransactionOneOf1000)->Unit(benchmark::kMillisecond);

void BM_DateSort1000WithRewrite(benchmark::State& state) {
  Bench b;
  b.writeFile(1000);
  for (auto _ : state) {
    b.visit("<A-S>1Y<Esc>");
    state.PauseTiming();
    // Without this, later rounds would sort a file that is already in order.
    b.restore();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DateSort1000WithRewrite)->Unit(benchmark::kMillisecond);

void BM_InsertAtOneOf999(benchmark::State& state) {
  Bench b;
  // One fewer than the other runs, so the insert ends at 1000; restore takes it back to 999.
  b.writeFile(999);
  for (auto _ : state) {
    b.visit("<F9><Down><A-I>Y<Esc>");
    state.PauseTiming();
    b.restore();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertAtOneOf999)->Unit(benchmark::kMillisecond);

void BM_FindOver1000(benchmark::State& state) {
  Bench b;
  b.writeFile(1000);
  for (auto _ : state) {
    // No payee contains NOWHERE and no Esc follows, so the run ends through KeysExhausted, which
    // visit swallows.
    b.visit("<Tab><Tab><Tab><F9><A-F>NOWHERE<Enter>");  // runs through every payee, then waits
  }
}
BENCHMARK(BM_FindOver1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kobr
