// Main-menu choice 2 on the program's own state: a data file on C:, opened as the main menu
// opens it, listed to the screen and the printer.
#include <gtest/gtest.h>

#include "datafile/datafile.h"
#include "search/listing.h"
#include "shell/shell.h"
#include "support/flow.h"

namespace kobr {
namespace {

// Packs the records back to back in the order given, with nothing before or between them, so the
// first element loads as transaction 0, the opening entry.
std::string fileOf(const std::vector<TransactionRecord>& records) {
  std::string bytes;
  for (const TransactionRecord& r : records) {
    const RecordBytes b = packRecord(r);
    bytes.append(b.begin(), b.end());
  }
  return bytes;
}

TEST(SearchFromMainMenu, WithoutAFileTheNoticeShowsAndTheMenuComesBack) {
  test::Flow f;
  HeadlessConsole& console = f.console;
  console.keepScreens = true;
  console.type("2");
  test::Rig r(f);
  EXPECT_EQ(mainMenu(r.m, *r.k), Place::MainMenu);
  EXPECT_EQ(console.beeps(), 1);
  EXPECT_EQ(console.fakeClock().ticksSlept(), 2u * 18u);
  auto textIn = [](const ScreenImage& img, int row, int col, int len) {
    std::string t;
    for (int k = 0; k < len; ++k) t += static_cast<char>(img[static_cast<size_t>(cellOffset(row, col + k))]);
    return t;
  };
  bool noticeShown = false;
  // The notice may stand in any kept image, not just the last one, because the menu draws over it
  // before mainMenu returns.
  for (const ScreenImage& img : console.shown)
    noticeShown = noticeShown || textIn(img, 1, 28, 24) == "FILE HAS NOT BEEN LOADED";
  EXPECT_TRUE(noticeShown);
}

TEST(SearchFromMainMenu, ListAllOfAnOpenedFileOnThePrinter) {
  test::Flow f;
  test::Rig r(f);
  f.write("90HOME.DAT", fileOf({{101, 0, 500, "OPENING BALANCE", 500},
                                {105, 1001, 25.5, "A-FOOD MART", 474.5},
                                {212, 0, 1000, "P-PAYCHECK", 1474.5}}));
  int records = 0;
  ASSERT_EQ(r.k->ledger.loadArrays("C:90HOME.DAT", nullptr, records), 0);
  r.k->ledger.choose("C:", "90HOME");
  openDataFile(r.m, *r.k);
  // Three records load as transactions 0 to 2, so the count is 2, the number of the last
  // transaction.
  ASSERT_EQ(r.k->ledger.trcCount(), 2);

  // 2 opens the search menu, 4 the list menu, 1 lists all and P prints too. The dot answers the
  // closing prompt and Esc leaves the list menu for the main menu, so no key may be left over.
  f.console.type("241P.<Esc>");
  EXPECT_EQ(mainMenu(r.m, *r.k), Place::MainMenu);
  EXPECT_EQ(f.console.keysLeft(), 0u);
  const std::string crlf = "\r\n";
  // Balances are printed as stored in the records. The header and each line are followed by a
  // blank line, and a form feed with its own line end closes the page.
  EXPECT_EQ(f.printed(), std::string(kPrinterColumnHeader) + crlf + crlf +
                             " 0      1/ 1/90  DEPOSIT   $   500.00   OPENING BALANCE              $   500.00 " + crlf +
                             crlf + " 1      1/ 5/90  1001      $    25.50   A-FOOD MART                  $   474.50 " +
                             crlf + crlf +
                             " 2      2/12/90  DEPOSIT   $  1000.00   P-PAYCHECK                   $  1474.50 " + crlf +
                             crlf + "\f" + crlf);
}

}  // namespace
}  // namespace kobr
