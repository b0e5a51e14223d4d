// Bytes and time to bring a terminal up to date through the diff renderer, into memory.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/render.h"
#include "screen/screen.h"

namespace kobr {
namespace {

// A screen like the program's busiest ones: a full frame, a title bar, a table of lines in
// several colours and a status line.
ScreenImage registerLikeScreen(int variant) {
  HeadlessConsole con;
  Screen s(con);
  s.setColor(2, 0);
  s.clearScreen();
  s.drawWindow(2, 2, 79, 24, "REGISTER", Border::Double, 0, 4, 0);
  s.put(1, 1, 7, 1, " 1991 CHECKING                                                   BALANCE  1,234.56 ");
  for (int r = 3; r <= 21; ++r) {
    // The table has 19 rows, so n is 3 to 21 for variant 0 and 22 to 40 for variant 1, and no row
    // is alike in both. Row 12 has n = 12 or 31: check 1084 or 1217, date 12/13 or 12/4, amount
    // 156.25 or 403.25. Frame, title and status line stay the same.
    const int n = r + variant * 19;
    s.put(r, 3, 15, 0, std::to_string(100 + n));
    s.put(r, 8, 2, 0, " 12/" + std::to_string(1 + n % 28) + "/91 ");
    s.put(r, 20, 14, 0, std::to_string(1000 + n * 7));
    s.put(r, 28, 7, 1, "A-GROCERIES AND HOUSEHOLD " + std::to_string(n % 10));
    s.put(r, 58, 15, 0, std::to_string(n * 13) + ".25");
    s.put(r, 70, 3, 0, std::to_string(9000 - n * 11) + ".10");
  }
  s.put(23, 3, 31, 0, "--->");
  s.put(23, 8, 14, 0, "F1 Help  F2 Find  F3 Sort  Alt-C Categories  Esc Menu");
  // Returned by value, so the image outlives the local console.
  return con.cells();
}

// Gives the mean size of one update. frames must not be zero, which holds because each caller
// counts one per round of its loop.
void report(benchmark::State& state, size_t bytes, size_t frames) {
  state.counters["bytes_per_update"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(frames));
}

void BM_OneCell(benchmark::State& state) {
  const bool color = state.range(0) != 0;
  ScreenImage cells = registerLikeScreen(0);
  ScreenRenderer r(color);
  Cursor cur{12, 30, true, 6, 7};
  std::string out;
  // This first render is left out of the count. It brings the renderer up to date with the image,
  // so the loop measures differences only.
  r.render(cells, cur, out);
  size_t bytes = 0, frames = 0;
  // A cell is two bytes, the character at this offset and its colour attribute right after it.
  const size_t at = static_cast<size_t>(cellOffset(12, 40));
  for (auto _ : state) {
    // Character and attribute both change on every round: the A of AND becomes X, then Y, then X
    // again, while the attribute alternates between 0x1E and 0x9F, which differ in both halves.
    cells[at] = cells[at] == 'X' ? 'Y' : 'X';
    cells[at + 1] = cells[at + 1] == 0x1E ? 0x9F : 0x1E;
    // Emptied each round so that out.size() counts this update alone.
    out.clear();
    r.render(cells, cur, out);
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  report(state, bytes, frames);
}
BENCHMARK(BM_OneCell)->Arg(1)->Arg(0)->ArgName("color");

void BM_OneRow(benchmark::State& state) {
  const bool color = state.range(0) != 0;
  const ScreenImage a = registerLikeScreen(0), b = registerLikeScreen(1);
  ScreenImage cells = a;
  ScreenRenderer r(color);
  Cursor cur{12, 30, true, 6, 7};
  std::string out;
  r.render(cells, cur, out);
  size_t bytes = 0, frames = 0;
  // From column 1 of row 12 up to, but not including, column 1 of row 13: one whole row,
  // characters and attributes.
  const size_t from = static_cast<size_t>(cellOffset(12, 1)), to = static_cast<size_t>(cellOffset(13, 1));
  bool flip = false;
  for (auto _ : state) {
    // The screen starts as a, so the first round must take b. Alternating from there means that no
    // round renders an image already shown.
    flip = !flip;
    const ScreenImage& src = flip ? b : a;
    std::copy(src.begin() + static_cast<long>(from), src.begin() + static_cast<long>(to),
              cells.begin() + static_cast<long>(from));
    out.clear();
    r.render(cells, cur, out);
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  report(state, bytes, frames);
}
BENCHMARK(BM_OneRow)->Arg(1)->Arg(0)->ArgName("color");

void BM_FullScreen(benchmark::State& state) {
  const bool color = state.range(0) != 0;
  const ScreenImage a = registerLikeScreen(0), b = registerLikeScreen(1);
  // The second argument picks the character set, so the same changes can be compared in UTF-8 and
  // in ASCII.
  ScreenRenderer r(color, false, state.range(1) != 0 ? TerminalCharset::Utf8 : TerminalCharset::Ascii);
  Cursor cur{12, 30, true, 6, 7};
  std::string out;
  r.render(a, cur, out);
  size_t bytes = 0, frames = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    out.clear();
    r.render(flip ? b : a, cur, out);
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  report(state, bytes, frames);
}
// Pairs are colour, then utf8. Mono with ASCII is not among them.
BENCHMARK(BM_FullScreen)->Args({1, 1})->Args({0, 1})->Args({1, 0})->ArgNames({"color", "utf8"});

// Every cell changes character and colour: a shaded fill of three-byte glyphs in colour bands.
void BM_EveryCellChanges(benchmark::State& state) {
  const ScreenImage a = registerLikeScreen(0);
  ScreenImage b{};
  for (size_t i = 0; i < b.size(); i += 2) {
    // Even bytes are characters. Cells cycle through 0xB0, 0xB1 and 0xB2, so neighbours always
    // differ.
    b[i] = static_cast<uint8_t>(0xB0 + (i / 2) % 3);
    // The background steps every 10 cells through 0 to 7, the foreground every 100 cells through 9
    // to 15. Cell 110 has i = 220: 220 / 20 = 11 gives background 3, 220 / 200 = 1 gives
    // foreground 10, so the attribute is 0x3A. The largest value, 0x7F, leaves the top bit clear.
    b[i + 1] = static_cast<uint8_t>(0x10 * ((i / 20) % 8) + 9 + (i / 200) % 7);
  }
  ScreenRenderer r(true);
  Cursor cur{12, 30, true, 6, 7};
  std::string out;
  r.render(a, cur, out);
  size_t bytes = 0, frames = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    out.clear();
    r.render(flip ? b : a, cur, out);
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  report(state, bytes, frames);
}
BENCHMARK(BM_EveryCellChanges);

// A repaint from nothing (start, resize, after a command): every cell is sent.
// utf8 0: a terminal without UTF-8, frames from the line-drawing set.
void BM_Repaint(benchmark::State& state) {
  const ScreenImage a = registerLikeScreen(0);
  ScreenRenderer r(true, false, state.range(0) != 0 ? TerminalCharset::Utf8 : TerminalCharset::Ascii);
  Cursor cur{12, 30, true, 6, 7};
  std::string out;
  size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    // The image is the same on every round, so without this the renderer would find nothing to
    // send after the first. It also makes a render before the loop unnecessary.
    r.invalidate();
    out.clear();
    r.render(a, cur, out);
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  report(state, bytes, frames);
}
BENCHMARK(BM_Repaint)->Arg(1)->Arg(0)->ArgName("utf8");

}  // namespace
}  // namespace kobr
