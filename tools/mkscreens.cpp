// Writes the supplied exit pictures COLOR.SCR and MONO.SCR into the given directory: one
// screen image each (4000 bytes, character then attribute per cell, row by row).
//
// The picture: a double frame over rows 1-23, "K.O.B.R." in block letters, a blank cheque
// on the left, and on the right a light panel around row 13, columns 38-77, where the
// program writes its farewell line (blue on white in colour, black on white in mono, the
// panel's own colours). Rows 24-25 stay plain so the shell prompt lands on a clean line.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace {

using kobr::ScreenImage;

struct Attr {
  uint8_t colour, mono;
};

constexpr Attr kPlain{0x07, 0x07};      // rows 24-25, as DOS leaves the screen
constexpr Attr kGround{0x17, 0x07};     // white on blue
constexpr Attr kFrame{0x1B, 0x0F};      // bright cyan on blue
constexpr Attr kLetters{0x1E, 0x0F};    // yellow on blue
constexpr Attr kTitle{0x1F, 0x0F};      // bright white on blue
constexpr Attr kCheque{0x30, 0x70};     // black on cyan
constexpr Attr kChequeInk{0x31, 0x70};  // blue on cyan
constexpr Attr kPanel{0x71, 0x70};      // the farewell line's own colours
constexpr Attr kPanelEdge{0x70, 0x70};
constexpr Attr kNote{0x17, 0x07};
constexpr Attr kNoteKey{0x1F, 0x0F};

class Picture {
 public:
  explicit Picture(bool colour) : colour_(colour) {}
  void put(int row, int col, std::string_view text, Attr a) {
    for (size_t i = 0; i < text.size(); ++i) cell(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]), a);
  }
  void fill(int top, int left, int bottom, int right, uint8_t ch, Attr a) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) cell(r, c, ch, a);
  }
  // A box whose frame runs along the given rows and columns; `d` selects the double line.
  void box(int top, int left, int bottom, int right, bool d, Attr a) {
    const uint8_t h = d ? 0xCD : 0xC4, v = d ? 0xBA : 0xB3;
    fill(top, left + 1, top, right - 1, h, a);
    fill(bottom, left + 1, bottom, right - 1, h, a);
    fill(top + 1, left, bottom - 1, left, v, a);
    fill(top + 1, right, bottom - 1, right, v, a);
    cell(top, left, d ? 0xC9 : 0xDA, a);
    cell(top, right, d ? 0xBB : 0xBF, a);
    cell(bottom, left, d ? 0xC8 : 0xC0, a);
    cell(bottom, right, d ? 0xBC : 0xD9, a);
  }
  const ScreenImage& image() const { return img_; }

 private:
  void cell(int row, int col, uint8_t ch, Attr a) {
    if (row < 1 || row > kobr::kRows || col < 1 || col > kobr::kCols) return;
    img_[static_cast<size_t>(kobr::cellOffset(row, col))] = ch;
    img_[static_cast<size_t>(kobr::cellOffset(row, col)) + 1] = colour_ ? a.colour : a.mono;
  }
  bool colour_;
  ScreenImage img_{};
};

// Five rows per letter, each "#" two full blocks wide.
struct Glyph {
  char ch;
  const char* rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'K', {"#   #", "#  # ", "###  ", "#  # ", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", " ### "}},
    {'B', {"#### ", "#   #", "#### ", "#   #", "#### "}},
    {'R', {"#### ", "#   #", "#### ", "#  # ", "#   #"}},
    {'.', {" ", " ", " ", " ", "#"}},
};

// Draws `text` in block letters from (row, col); returns the width used.
int blockLetters(Picture* p, int row, int col, std::string_view text, Attr a) {
  int x = col;
  for (char ch : text) {
    for (const Glyph& g : kGlyphs) {
      if (g.ch != ch) continue;
      const int w = static_cast<int>(std::string_view(g.rows[0]).size());
      if (p)
        for (int r = 0; r < 5; ++r)
          for (int c = 0; c < w; ++c)
            if (g.rows[r][c] == '#') p->put(row + r, x + 2 * c, "\xDB\xDB", a);
      x += 2 * w + 1;
    }
  }
  return x - col - 1;
}

ScreenImage exitPicture(bool colour) {
  Picture p(colour);
  p.fill(1, 1, 25, 80, ' ', kPlain);
  p.fill(1, 1, 23, 80, ' ', kGround);
  p.box(1, 1, 23, 80, true, kFrame);

  const std::string_view name = "K.O.B.R.";
  const int width = blockLetters(nullptr, 0, 0, name, kLetters);
  blockLetters(&p, 3, (80 - width) / 2 + 1, name, kLetters);
  const std::string_view subtitle = "Household Checkbook and Budget";
  p.put(9, (80 - static_cast<int>(subtitle.size())) / 2 + 1, subtitle, kTitle);

  // A blank cheque, rows 12-20, columns 4-33.
  p.fill(12, 4, 20, 33, ' ', kCheque);
  p.put(12, 5, "HOUSEHOLD ACCOUNT    No. 1001", kCheque);
  p.put(13, 20, "Date ________", kCheque);
  p.put(15, 5, "PAY TO THE", kCheque);
  p.put(16, 5, "ORDER OF _____________ $____", kChequeInk);
  p.put(18, 5, "_____________________ DOLLARS", kChequeInk);
  p.put(20, 5, ":000000000:     ____________", kCheque);

  // The farewell panel: rows 11-15, columns 36-78; the line goes in at row 13, column 38.
  p.fill(11, 36, 15, 78, ' ', kPanel);
  p.box(11, 36, 15, 78, false, kPanelEdge);

  p.put(17, 38, "Your entries are already saved on disk.", kNote);
  p.put(19, 38, "Keep a copy: main menu choice", kNote);
  p.put(19, 68, "B", kNoteKey);
  p.put(20, 38, "backs up every data file.", kNote);
  return p.image();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkscreens DIR\n");
    return 2;
  }
  const struct {
    const char* name;
    bool colour;
  } files[] = {{"COLOR.SCR", true}, {"MONO.SCR", false}};
  for (const auto& f : files) {
    const ScreenImage img = exitPicture(f.colour);
    const std::string path = std::string(argv[1]) + "/" + f.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(img.data()), static_cast<std::streamsize>(img.size()));
    if (!out) {
      std::fprintf(stderr, "mkscreens: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
