/*
 * Numbers the printer steps of the report and pairs each number with the words that name it. The
 * printer layout stores one of these constants before it prints, and a failed print carries that
 * number in its error, so the words here should match what is being printed at that moment.
 */
#pragma once
#include "core/steps.h"

namespace kobr {

// The report's printer steps, shown in its box.
constexpr int kStepPrintHeader = 701;
constexpr int kStepPrintHeading = 702;
constexpr int kStepPrintDetail = 703;
constexpr int kStepPrintTotal = 704;
constexpr int kStepPrintTotals = 705;
constexpr int kStepPrintEndLine = 706;
constexpr int kStepPrintSeparator = 707;
constexpr int kStepPrintEndOfReport = 708;
constexpr int kStepPrintFrame = 709;
constexpr int kStepPrinterSetUp = 710;
constexpr int kStepPrintJobEnd = 711;

inline constexpr Step kReportSteps[] = {
    {kStepPrintHeader, "the report's heading"},     {kStepPrintHeading, "a category's name"},
    {kStepPrintDetail, "a transaction's line"},     {kStepPrintTotal, "a category's total"},
    {kStepPrintTotals, "the income and expenses"},  {kStepPrintEndLine, "the end line of a part"},
    {kStepPrintSeparator, "between the two parts"}, {kStepPrintEndOfReport, "the end of the report"},
    {kStepPrintFrame, "printing a page (Alt-P)"},   {kStepPrinterSetUp, "the printer's set-up codes"},
    {kStepPrintJobEnd, "ending the print job"},
};
// The bounds 701 and 799 enclose each number in the array, 701 to 711.
inline constexpr StepTable kReportStepTable{"report", Module::Report, 701, 799, kReportSteps};

}  // namespace kobr
