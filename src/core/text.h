#pragma once
// The screen vocabulary: colours by role, resolved against the colour scheme when drawn, and
// pieces of text at their place, so a screen is a table that reads row by row as it appears.
//
// A piece's text may mark key letters with tildes: "(~R~)etry or (~N~)ext or (~S~)top" writes
// R, N and S in colour 15 and the rest in the piece's ink, so a prompt line is one entry.
// Piece texts are the program's own texts; a typed or stored text (a payee, a file name, which
// may hold a tilde) goes into a literal() piece or through printText.
#include <initializer_list>
#include <span>
#include <string_view>

#include "core/machine.h"
#include "screen/screen.h"

namespace kobr {

enum class Ink {
  Text,    // textColor on black
  Prompt,  // promptColor on black
  Accent,  // accentColor on black
  Frame,   // frameColor on black
  Mark,    // markColor on black
  Bright,  // 15 on black: key letters, labels, values
  Blink,   // 31 on black: arrows and progress words
  Grey,    // 7 on black
  Field,   // fieldForeground on fieldBackground
};

// The fixed colours many screens share.
constexpr int kBrightColor = 15;
constexpr int kBlinkColor = 31;
constexpr int kGreyColor = 7;

struct InkColour {
  int foreground;
  int background;
};
InkColour inkColour(const ColourScheme& c, Ink ink);
void setInk(Screen& scr, const ColourScheme& c, Ink ink);

// Writes `marked` at the cursor: the marked key letters in Bright, the rest in `ink`. Empty
// runs are skipped, so the colour left current is that of the last run written.
void printMarked(Screen& scr, const ColourScheme& c, Ink ink, std::string_view marked);

struct Piece {
  int row;  // 0: go on at the cursor
  int col;
  Ink ink;
  std::string_view text;  // may mark key letters
  bool literal = false;   // the text as it stands: a typed or stored text, a number
};
// A typed or stored text (a file name, a payee, a number) going on at the cursor, tildes and all.
constexpr Piece literal(Ink ink, std::string_view text) { return {0, 0, ink, text, true}; }

void printPieces(Screen& scr, const ColourScheme& c, std::span<const Piece> pieces);
inline void printPieces(Screen& scr, const ColourScheme& c, std::initializer_list<Piece> pieces) {
  printPieces(scr, c, std::span<const Piece>(pieces.begin(), pieces.size()));
}

}  // namespace kobr
