#pragma once
// The fiscal-period dialog of the category search and of the report: a start and an end date
// (MMDD) typed into four-cell fields at column 62 of a window over columns 15..67, then a
// question answered with Y (done), N (the dates again) or Esc. The two callers differ only in
// the rows of their settings.
#include <functional>
#include <span>
#include <string>

#include "core/text.h"

namespace kobr {

struct PeriodDialog {
  int windowTop, windowBottom;      // inside rows of the window
  bool clearEachRound;              // clear the screen (text colour) before the window
  std::span<const Piece> title;     // after the window, then the text colour and the cursor shown
  int startRow, endRow;             // the two date lines
  std::span<const Piece> question;  // after the end date, then the text colour
  bool keepTextOnOtherKeys;         // a key ending a date field that is not Enter or Esc edits
                                    // again with the text typed so far (else with an empty field)
  bool wholeKeys;                   // the question reads whole keys, else characters
};

enum class PeriodAnswer { Confirmed, EscInDate, EscAtQuestion };

// Each accepted date text is handed to takeStart / takeEnd at once.
PeriodAnswer askPeriod(Machine& m, const PeriodDialog& d, const std::function<void(const std::string&)>& takeStart,
                       const std::function<void(const std::string&)>& takeEnd);

// The search's and the report's settings.
extern const PeriodDialog kSearchPeriodDialog;
extern const PeriodDialog kReportPeriodDialog;

}  // namespace kobr
