/*
 * Resolves colour roles against the scheme and draws text in them, from single runs up to whole
 * tables of pieces. The scheme is looked up again at each colour change, so an altered scheme
 * shows from the next draw on.
 */
#include "core/text.h"

namespace kobr {

InkColour inkColour(const ColourScheme& c, Ink ink) {
  switch (ink) {
    case Ink::Text: return {c.textColor, 0};
    case Ink::Prompt: return {c.promptColor, 0};
    case Ink::Accent: return {c.accentColor, 0};
    case Ink::Frame: return {c.frameColor, 0};
    case Ink::Mark: return {c.markColor, 0};
    case Ink::Bright: return {kBrightColor, 0};
    case Ink::Blink: return {kBlinkColor, 0};
    case Ink::Grey: return {kGreyColor, 0};
    case Ink::Field: return {c.fieldForeground, c.fieldBackground};
  }
  // Reached only by a value outside the enumeration, which is drawn as ordinary text.
  return {c.textColor, 0};
}

void setInk(Screen& scr, const ColourScheme& c, Ink ink) {
  const InkColour k = inkColour(c, ink);
  scr.setColor(k.foreground, k.background);
}

void printMarked(Screen& scr, const ColourScheme& c, Ink ink, std::string_view marked) {
  // The loop below skips empty runs and would leave the old colour standing.
  if (marked.empty()) {  // a piece that only sets the colour
    setInk(scr, c, ink);
    return;
  }
  bool key = false;
  for (;;) {
    const size_t mark = marked.find('~');
    // "(~R~)etry" splits into "(" in ink, "R" in Bright and ")etry" in ink; without a further
    // tilde the run is the whole rest.
    const std::string_view run = marked.substr(0, mark);
    if (!run.empty()) {
      setInk(scr, c, key ? Ink::Bright : ink);
      scr.printText(run);
    }
    if (mark == std::string_view::npos) return;
    marked.remove_prefix(mark + 1);
    key = !key;
  }
}

void printPieces(Screen& scr, const ColourScheme& c, std::span<const Piece> pieces) {
  for (const Piece& p : pieces) {
    if (p.row != 0) scr.locate(p.row, p.col);
    if (p.literal) {
      setInk(scr, c, p.ink);
      scr.printText(p.text);
    } else {
      printMarked(scr, c, p.ink, p.text);
    }
  }
}

}  // namespace kobr
