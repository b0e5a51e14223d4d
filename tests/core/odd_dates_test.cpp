// A date the entry line stored without a check (negative, 0, month 13 or more, 9999) reads
// the same wherever it is shown: month = date / 100 rounded down, day = what is left.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/strings.h"
#include "export/export.h"
#include "register/register_rig.h"
#include "report/report_state.h"
#include "search/listing.h"
#include "search/search_fixture.h"

namespace kobr::test {
namespace {

struct OddDate {
  int date;
  const char* plain;    // the register line, the report detail line, the report period
  const char* listing;  // the listing line: month "##", day "/##", year "/##"
};
// clang-format off
const OddDate kOddDates[] = {
    {1225,   "12/25/88",   "12/25/88"},
    {101,    "1/1/88",     " 1/ 1/88"},
    {0,      "0/0/88",     " 0/ 0/88"},
    {-1,     "-1/99/88",   "-1/99/88"},
    {-105,   "-2/95/88",   "-2/95/88"},
    {-100,   "-1/0/88",    "-1/ 0/88"},
    {1340,   "13/40/88",   "13/40/88"},
    {9999,   "99/99/88",   "99/99/88"},
};
// clang-format on

TEST(OddDates, TheSmallestStoredDate) {
  EXPECT_EQ(dateText(-32768, 88), "-328/32/88");
  EXPECT_EQ(monthDayOf(-32768).month, -328);
}

TEST(OddDates, OneReadingInEveryPlaceThatShowsADate) {
  for (const OddDate& c : kOddDates) {
    SCOPED_TRACE(c.date);
    const std::string plain = c.plain;
    EXPECT_EQ(dateText(c.date, 88), plain);
    const MonthDay md = monthDayOf(c.date);
    EXPECT_EQ(md.month * 100 + md.day, c.date);
    EXPECT_TRUE(md.day >= 0 && md.day <= 99);

    // The listing line on the screen and the printer (search and list menus), from column 8.
    SearchWorld w;
    w.load({{c.date, 7, 1.5, "A-X"}}, "88HOME");
    const std::string listed = listingLineText(w.ledger, 1);
    EXPECT_EQ(listed.substr(7, std::string(c.listing).size() + 1), std::string(c.listing) + " ");

    // The report's detail line from column 19, and its period text.
    EXPECT_EQ(std::string(DetailLine().compose(w.trc, 1, 88, 0)).substr(18, plain.size() + 1), plain + " ");
    EXPECT_EQ(periodTextOf(c.date, 1225, 88), plain + " THRU 12/25/88");

    // The register's line of the transaction (the entry line on arrival), from column 9.
    RegisterRig r;
    r.writeFile(100, {{static_cast<int16_t>(c.date), 7, 1.5, "A-X"}});
    r.open();
    r.run("<Esc>");
    EXPECT_EQ(r.t.text(21, 9, static_cast<int>(plain.size()) + 1), plain + " ");
  }
}

TEST(OddDates, TheExportRefusesThemAndNamesTheStoredNumber) {
  for (const OddDate& c : kOddDates) {
    if (c.date == 1225 || c.date == 101) continue;
    SCOPED_TRACE(c.date);
    RegisterRig r;
    r.writeFile(100, {{static_cast<int16_t>(c.date), 7, 1.5, "A-X"}});
    ExportInput in;
    const std::string message = loadForExport(r.dataPath().string(), std::nullopt, in);
    EXPECT_NE(message.find("holds the impossible date " + std::to_string(c.date)), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace kobr::test
