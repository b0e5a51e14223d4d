#pragma once
// Where poppler finds each word of a PDF: its box in points from the page's top left corner.
#include <regex>
#include <string>
#include <vector>

#include "support/command.h"

namespace kobr::test {

// A letter page, and the margins a dot-matrix printer leaves on it at top and bottom; at the
// sides the 81 columns of a tenth of an inch sit between 0.2 inch margins.
constexpr double kPageWidth = 612, kPageHeight = 792;
constexpr double kTopBottomMargin = 72.0 / 6, kSideMargin = 0.2 * 72;

struct PdfWord {
  int page = 0;  // from 1
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
};

inline std::vector<PdfWord> pdfWords(const std::string& pdfPath) {
  const std::string xml = test::runCommand("pdftotext -bbox '" + pdfPath + "' -").out;
  static const std::regex re(
      R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  int page = 0;
  for (std::sregex_iterator it(xml.begin(), xml.end(), re), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (m[0].str().rfind("<page", 0) == 0) {
      ++page;
      continue;
    }
    words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return words;
}

// The words whose box reaches into the margins or off the page ("" when none does); a box is
// the font's whole height, so a word inside has its tallest letters and its descenders whole.
inline std::string wordsOutsideTheMargins(const std::vector<PdfWord>& words) {
  constexpr double slack = 0.1;  // rounding of the positions poppler reports
  std::string out;
  for (const PdfWord& w : words)
    if (w.yMin < kTopBottomMargin - slack || w.yMax > kPageHeight - kTopBottomMargin + slack ||
        w.xMin < kSideMargin - slack || w.xMax > kPageWidth - kSideMargin + slack)
      out += "page " + std::to_string(w.page) + " \"" + w.text + "\" y " + std::to_string(w.yMin) + ".." +
             std::to_string(w.yMax) + " x " + std::to_string(w.xMin) + ".." + std::to_string(w.xMax) + "\n";
  return out;
}

}  // namespace kobr::test
