// OFX statements read by our own reader: the day as the bank wrote it whatever the zones,
// the oddities banks write, several accounts in a file, and damaged files named plainly
// (with LibOFX's words after ours when it finds the fault too).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "import/ofxfile.h"
#include "import/statement.h"

namespace kobr::import {
namespace {

namespace fs = std::filesystem;

// Lines 1-15; the statement's transactions start on line 16.
const std::string kHead =
    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
    "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n"
    "<OFX>\n"
    "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20260131<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n"
    "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n"
    "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>123456789<ACCTID>000111222<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
    "<BANKTRANLIST><DTSTART>20260101<DTEND>20260131\n";
const std::string kTail =
    "</BANKTRANLIST><LEDGERBAL><BALAMT>1442.30<DTASOF>20260131</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// `transactions` must end with a line break, as trn() gives it, or the tail would share the last
// transaction's line and the expected line numbers would be off by one.
std::string statement(const std::string& transactions) { return kHead + transactions + kTail; }

// One transaction on one line; `more` goes after its FITID.
std::string trn(const std::string& posted, const std::string& amount, const std::string& more = "<NAME>Food Mart") {
  // The leaves are left unclosed, as SGML lets them be, and the type is DEBIT whatever the amount.
  // A case such as "+1500.00" therefore also shows that the sign comes from TRNAMT and not from
  // TRNTYPE.
  return "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>" + posted + "<TRNAMT>" + amount + "<FITID>A1" + more + "</STMTTRN>\n";
}

// Replaces the first occurrence and leaves later ones alone, so `from` has to be long enough to
// hit the right place: "<DTEND>20260131" and not the bare date, which the statement holds several
// times.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  // A `from` that is not found fails the test here, since otherwise a case meant to be damaged
  // would run on sound text. It is EXPECT because ASSERT can return only from a function that
  // gives back void.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

std::string fileText(const fs::path& p) {
  // Binary mode keeps CRLF and every other byte as stored, so what the tests edit and count lines
  // in is what the fixture holds. A file that cannot be opened gives an empty string.
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string fixture(const std::string& name) { return std::string(KOBR_SOURCE_DIR) + "/tests/import/fixtures/" + name; }

std::string ymd(int y, int m, int d) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
  return b;
}
std::string ymd(const StatementLine& l) { return ymd(l.year, l.month, l.day); }
// A missing date becomes "none", so a comparison with an expected day fails with a readable
// message instead of dereferencing an empty optional.
std::string ymd(const std::optional<StatementDate>& d) { return d ? ymd(d->year, d->month, d->day) : "none"; }

// Statements written to files for parseOfx, which gives the file to LibOFX too.
class OfxFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together make the directory its own, so tests run at the
    // same time in separate processes do not overwrite each other's files.
    dir_ = fs::temp_directory_path() / ("kobr-ofx-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so whatever an earlier run left under the same name goes
    // first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // GoogleTest calls this after a failed ASSERT too, so a test that stops halfway still removes
  // its files.
  void TearDown() override { fs::remove_all(dir_); }

  // Gives parseOfx the same bytes twice, as a file and as text, so that both readers judge the
  // same statement. A name used again within a test overwrites the file before it, as "zone.ofx"
  // does for each case.
  std::optional<StatementError> parse(const std::string& name, const std::string& content, Statement& out) {
    const fs::path p = dir_ / name;
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before parseOfx is given its path; a named stream could still hold the text in its
    // buffer.
    std::ofstream(p, std::ios::binary) << content;
    return parseOfx(p.string(), content, out);
  }

  fs::path dir_;
};

// Sets TZ for its lifetime and puts the one before back.
class ZoneSetting {
 public:
  explicit ZoneSetting(const char* tz) {
    // The value is copied before setenv, which may invalidate the pointer getenv gave. An empty
    // `old_` means TZ was not set at all, which is not the same as TZ set to an empty string.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // Restores the unset state as unset, because an unset TZ means the system's zone while an empty
  // one means UTC. tzset() then makes the C library drop the zone it has cached. Being a
  // destructor, it also runs when an ASSERT leaves the test early.
  ~ZoneSetting() {
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  // A copy would put the old zone back a second time, perhaps while another setting is in force.
  ZoneSetting(const ZoneSetting&) = delete;
  ZoneSetting& operator=(const ZoneSetting&) = delete;

 private:
  std::optional<std::string> old_;
};

// Each time is chosen so that converting it would change the day. 23:00 on January 31 at -5 is
// 04:00 on February 1 in UTC, and 08:00 on January 5 at +10 is 22:00 on January 4. The expected
// day is just the first eight digits.
TEST_F(OfxFileTest, TheDayIsTheOneWrittenWhateverTheZoneAndTheMachinesTz) {
  struct Case {
    const char* written;
    const char* day;
  } cases[] = {
      {"20260131230000.000[-5:EST]", "2026-01-31"},    // a UTC reading says February 1
      {"20260105080000.000[+10:AEST]", "2026-01-05"},  // a UTC reading says January 4
      {"20251231230000[-5:EST]", "2025-12-31"},        // the year's last evening stays in its year
      {"20260101003000[+9:JST]", "2026-01-01"},        // and its first hour too
      {"20261231200000[-8:PST]", "2026-12-31"},
      {"20260101", "2026-01-01"},
      {"202601011200", "2026-01-01"},
      {"20260228233000[-3.30:NST]", "2026-02-28"},
      {"20260301001500[+5.45]", "2026-03-01"},
      {"20240229120000.000[0:GMT]", "2024-02-29"},
  };
  // POSIX zone strings count hours west of UTC, so their sign is the reverse of OFX's: "AEST-10"
  // is ten hours ahead and "<+14>-14" fourteen ahead, while "<-12>12" is twelve behind. The last
  // two lie far enough apart to push a converted time over midnight in either direction.
  for (const char* tz : {"UTC0", "EST5EDT", "AEST-10", "<+14>-14", "<-12>12"}) {
    const ZoneSetting zone(tz);
    for (const Case& c : cases) {
      // The same date as DTEND and DTASOF: none of the three may move.
      std::string text = statement(trn(c.written, "-1.00"));
      text = replaced(text, "<DTEND>20260131", std::string("<DTEND>") + c.written);
      text = replaced(text, "<DTASOF>20260131", std::string("<DTASOF>") + c.written);
      Statement s;
      // parse() and not readOfxText(), so that LibOFX also runs under each zone and its handling
      // of local time cannot leak into the days.
      const auto e = parse("zone.ofx", text, s);
      // The message is evaluated only when the assertion fails, that is when `e` holds an error,
      // so dereferencing it there is valid. The same pattern is used throughout. The size check
      // that follows guards `lines[0]` in the same way.
      ASSERT_FALSE(e) << tz << " " << c.written << ": " << e->line << ": " << e->reason;
      ASSERT_EQ(s.lines.size(), 1u) << tz << " " << c.written;
      EXPECT_EQ(ymd(s.lines[0]), c.day) << tz << " " << c.written;
      EXPECT_EQ(ymd(s.periodEnd), c.day) << tz << " " << c.written;
      EXPECT_EQ(ymd(s.endingBalanceDate), c.day) << tz << " " << c.written;
    }
  }
}

// The refusals are of two kinds. Text of the wrong form "is not an OFX date": hours without
// minutes, a fraction without seconds, an offset of -15. Text of the right form can still name no
// day: 2000 was a leap year, being divisible by 400, and 1900 was not, so February 29 is taken for
// one and refused for the other. Year 0 is refused as well.
TEST(OfxDate, TheFormsOfTheDateAndTheDaysOfTheCalendar) {
  const struct {
    const char* written;
    const char* day;
  } taken[] = {
      {"20260105", "2026-01-05"},
      {"20260105120000", "2026-01-05"},
      {"20260105120000.5", "2026-01-05"},
      {"20260105120000.123 [-5:EST]", "2026-01-05"},  // a blank before the zone
      {"20260105235960[-12]", "2026-01-05"},          // a leap second
      {"20260105[+14:LINT]", "2026-01-05"},
      {"20240229", "2024-02-29"},
      {"20000229", "2000-02-29"},
  };
  for (const auto& c : taken) {
    Statement s;
    const auto e = readOfxText(statement(trn(c.written, "-1.00")), s);
    ASSERT_FALSE(e) << c.written << ": " << e->reason;
    ASSERT_EQ(s.lines.size(), 1u) << c.written;
    EXPECT_EQ(ymd(s.lines[0]), c.day) << c.written;
    // The flag marks a year written with two digits; an OFX date has four, so it must stay false
    // here.
    EXPECT_FALSE(s.lines[0].twoDigitYear) << c.written;
  }
  const struct {
    const char* written;
    const char* reason;
  } refused[] = {
      {"2026", "is not an OFX date"},
      {"2026-01-05", "is not an OFX date"},
      {"2026010512", "is not an OFX date"},
      {"20260105240000", "is not an OFX date"},
      {"20260105126000", "is not an OFX date"},
      {"202601051200.000", "is not an OFX date"},
      {"20260105120000.1234", "is not an OFX date"},
      {"20260105[-5:EST", "is not an OFX date"},
      {"20260105[EST]", "is not an OFX date"},
      {"20260105[-5:]", "is not an OFX date"},
      {"20260105[-15]", "is not an OFX date"},
      {"20260105[-5:EST]x", "is not an OFX date"},
      {"20260105 12:00", "is not an OFX date"},
      {"20260230", "is not a day of the calendar"},
      {"20250229", "is not a day of the calendar"},
      {"19000229", "is not a day of the calendar"},
      {"20261301", "is not a day of the calendar"},
      {"00000101", "is not a day of the calendar"},
  };
  for (const auto& c : refused) {
    Statement s;
    const auto e = readOfxText(statement(trn(c.written, "-1.00")), s);
    ASSERT_TRUE(e) << c.written;
    EXPECT_EQ(e->line, 16) << c.written;
    // Only the start of the reason is compared, because after "is not an OFX date" the reader adds
    // the expected form in brackets. The damaged-files test below checks one such message in full.
    const std::string want = std::string("date \"") + c.written + "\" " + c.reason;
    EXPECT_EQ(e->reason.substr(0, want.size()), want) << c.written;
    // A refused statement must leave no line behind that a caller could take for a good one.
    EXPECT_TRUE(s.lines.empty()) << c.written;
  }
}

// The result is whole cents: in ",5" the single digit stands for tenths and gives 50. Zeros after
// the second decimal are dropped, so "1.2300" is 123, but "1.005" is refused rather than rounded.
// The comma is a decimal mark and not a thousands separator, so "1,500.00" has two marks and
// fails.
TEST(OfxAmount, EitherDecimalMarkAndNothingElse) {
  const struct {
    const char* written;
    // The largest amount taken, 99999999.99, is 9999999999 cents, which is more than 32 bits hold.
    // One unit of currency more than its whole part is refused, and so is a number of 24 digits,
    // which would overflow even this type.
    int64_t cents;
  } taken[] = {
      {"-45,20", -4520},
      {"-45.20", -4520},
      {"+1500.00", 150000},
      {"-.50", -50},
      {",5", 50},
      {"12", 1200},
      {"12.", 1200},
      {"-12.5", -1250},
      {"007.10", 710},
      {"1.2300", 123},
      {"99999999.99", 9999999999},
  };
  for (const auto& c : taken) {
    Statement s;
    const auto e = readOfxText(statement(trn("20260105", c.written)), s);
    ASSERT_FALSE(e) << c.written << ": " << e->reason;
    ASSERT_EQ(s.lines.size(), 1u) << c.written;
    EXPECT_EQ(s.lines[0].cents, c.cents) << c.written;
  }
  const struct {
    const char* written;
    const char* reason;
  } refused[] = {
      {"-45,2O", "amount \"-45,2O\" is not an OFX amount"},
      {"1,500.00", "amount \"1,500.00\" is not an OFX amount"},
      {"- 5", "amount \"- 5\" is not an OFX amount"},
      {"--5", "amount \"--5\" is not an OFX amount"},
      {"1e3", "amount \"1e3\" is not an OFX amount"},
      {"$12", "amount \"$12\" is not an OFX amount"},
      {".", "amount \".\" is not an OFX amount"},
      {"", "an empty amount"},
      {"1.005", "amount \"1.005\" has more than two decimals"},
      {"100000000", "amount \"100000000\" is too large"},
      {"-123456789012345678901234", "amount \"-123456789012345678901234\" is too large"},
  };
  for (const auto& c : refused) {
    Statement s;
    const auto e = readOfxText(statement(trn("20260105", c.written)), s);
    ASSERT_TRUE(e) << c.written;
    EXPECT_EQ(e->line, 16) << c.written;
    EXPECT_EQ(e->reason, c.reason) << c.written;
  }
}

// The payee is NAME, else the NAME inside PAYEE, else MEMO. The rules text is the name, one blank
// and the memo, and the blank stays when either part is missing: a memo alone gives " Only a
// memo", a name alone "Shop ". References become UTF-8, so &#233; and &#xE9; both give the bytes
// C3 A9. Zero, a surrogate such as D800 and 1114112, one past the last code point, stay as
// written.
TEST(OfxText, PayeeAndRulesTextFromNamePayeeAndMemo) {
  struct Case {
    const char* elements;  // after the FITID
    const char* payee;
    const char* text;
  } cases[] = {
      {"<NAME>Acme payroll<MEMO>January", "Acme payroll", "Acme payroll January"},
      {"<MEMO>Only a memo", "Only a memo", " Only a memo"},
      {"<PAYEE><NAME>City Power<ADDR1>1 Main St<CITY>Town<STATE>CA<POSTALCODE>90000</PAYEE><MEMO>bill", "City Power",
       "City Power bill"},
      {"<NAME>Shop<PAYEE><NAME>Payee Name<ADDR1>x</PAYEE>", "Shop", "Shop "},  // NAME comes first
      {"<NAME>Coffee &amp; Co &lt;3&gt; &quot;Joe&apos;s&quot;", "Coffee & Co <3> \"Joe's\"", "Coffee & Co <3> \"Joe's\" "},
      {"<NAME>Caf&#233; &#xE9;t&#XE9; &#39;n&#x27;", "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9 'n'",
       "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9 'n' "},
      {"<NAME>AT&T &nope; &#0; &#xD800; &#1114112;", "AT&T &nope; &#0; &#xD800; &#1114112;",
       "AT&T &nope; &#0; &#xD800; &#1114112; "},  // not an entity we know: as written
      {"<NAME>  Blank ends  <MEMO>  x  ", "Blank ends", "Blank ends x"},
      {"<NAME><MEMO>empty name", "empty name", " empty name"},  // an empty leaf, then its sibling
      {"<NAME>Closed</NAME><MEMO>leaves</MEMO>", "Closed", "Closed leaves"},
      {"<NAME>Lines\xC3\xA9 \xE2\x82\xAC", "Lines\xC3\xA9 \xE2\x82\xAC", "Lines\xC3\xA9 \xE2\x82\xAC "},  // UTF-8 as it is
  };
  for (const Case& c : cases) {
    Statement s;
    const auto e = readOfxText(statement(trn("20260105", "-1.00", c.elements)), s);
    ASSERT_FALSE(e) << c.elements << ": " << e->reason;
    ASSERT_EQ(s.lines.size(), 1u) << c.elements;
    EXPECT_EQ(s.lines[0].payee, c.payee) << c.elements;
    EXPECT_EQ(s.lines[0].text, c.text) << c.elements;
  }
}

// The three transactions differ in layout: one element a line, all leaves closed, and lower case
// with none closed. Each must give the same kind of line. CRLF counts as one line end, and the
// blank lines count too, or the expected source lines would drift.
TEST_F(OfxFileTest, BanksOddities) {
  // OFX 1 with CRLF, blank lines, one element a line, some leaves closed, lower-case names
  // (SGML reads names whatever their case), a check number and the ids.
  const std::string text =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
      "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n\r\n"                                // 1-11
      "<OFX>\r\n"                                                                                         // 12
      "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"                                 // 13
      "<DTSERVER>20260131<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\r\n"                                      // 14
      "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"                      // 15
      "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>000111222<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n"  // 16
      "<BANKTRANLIST><DTSTART>20260101<DTEND>20260131\r\n"                                                // 17
      "\r\n"                                                                                              // 18
      "<STMTTRN>\r\n"                                                                                     // 19
      "<TRNTYPE>CHECK\r\n"
      "<DTPOSTED>20260105120000.000[-5:EST]\r\n"
      "<TRNAMT>-45,20\r\n"
      "<FITID>A1\r\n"
      "<CHECKNUM>1041\r\n"
      "<NAME>Food Mart\r\n"
      "</STMTTRN>\r\n"
      "\r\n"                                                                                     // 27
      "<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20260110</DTPOSTED><TRNAMT>1500.00</TRNAMT>"  // 28
      "<FITID>A2</FITID><NAME>Acme payroll</NAME><MEMO>January</MEMO></STMTTRN>\r\n"
      "<stmttrn><trntype>DEBIT<dtposted>20260131<trnamt>-12.5<fitid>A3<name>Coffee &amp; Co&#39;s</stmttrn>\r\n"  // 29
      "</BANKTRANLIST>\r\n"
      "<LEDGERBAL><BALAMT>1442.30<DTASOF>20260131</LEDGERBAL>\r\n"
      "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
  Statement s;
  const auto e = parse("odd.ofx", text, s);  // LibOFX takes it too
  ASSERT_FALSE(e) << e->line << ": " << e->reason;
  ASSERT_EQ(s.lines.size(), 3u);
  struct Want {
    // The line where the transaction's own start tag stands: the first one is reported at 19
    // although its amount and name come further down.
    int line;
    const char* day;
    int64_t cents;
    // 0 stands for a transaction without CHECKNUM, as in the last two rows.
    int32_t check;
    const char* fitid;
    const char* payee;
  } want[] = {
      {19, "2026-01-05", -4520, 1041, "A1", "Food Mart"},
      {28, "2026-01-10", 150000, 0, "A2", "Acme payroll"},
      {29, "2026-01-31", -1250, 0, "A3", "Coffee & Co's"},
  };
  for (size_t i = 0; i < std::size(want); ++i) {
    const StatementLine& l = s.lines[i];
    EXPECT_EQ(l.sourceLine, want[i].line) << i;
    EXPECT_EQ(ymd(l), want[i].day) << i;
    EXPECT_EQ(l.cents, want[i].cents) << i;
    EXPECT_EQ(l.checkNo, want[i].check) << i;
    EXPECT_EQ(l.fitid, want[i].fitid) << i;
    EXPECT_EQ(l.payee, want[i].payee) << i;
    EXPECT_EQ(l.account, "000111222") << i;
  }
  EXPECT_EQ(s.lines[1].text, "Acme payroll January");
  ASSERT_EQ(s.accounts.size(), 1u);
  EXPECT_EQ(s.accounts[0].type, "CHECKING");
  EXPECT_EQ(s.accounts[0].lines, 3);
  EXPECT_EQ(s.endingBalanceCents, 144230);
  EXPECT_EQ(ymd(s.endingBalanceDate), "2026-01-31");
  EXPECT_EQ(ymd(s.periodEnd), "2026-01-31");
  EXPECT_EQ(s.unparsed, 0);
}

// The lines of both accounts come in one list in file order, each carrying its account's id, while
// `accounts` holds one entry per account with a count of its lines: 2 and 3 here, 5 together.
TEST_F(OfxFileTest, TwoAccountsInOneFileEachWithItsLines) {
  const std::string text = fileText(fixture("ofx-two-accounts.ofx"));
  Statement s;
  const auto e = parse("two.ofx", text, s);
  ASSERT_FALSE(e) << e->line << ": " << e->reason;
  ASSERT_EQ(s.accounts.size(), 2u);
  EXPECT_EQ(s.accounts[0].id, "000111222");
  EXPECT_EQ(s.accounts[0].type, "CHECKING");
  EXPECT_EQ(s.accounts[0].lines, 2);
  EXPECT_FALSE(s.accounts[0].creditCard);
  EXPECT_EQ(s.accounts[1].id, "000333444");
  EXPECT_EQ(s.accounts[1].type, "SAVINGS");
  EXPECT_EQ(s.accounts[1].lines, 3);
  ASSERT_EQ(s.lines.size(), 5u);
  const char* accountOfLine[] = {"000111222", "000111222", "000333444", "000333444", "000333444"};
  // These are positions in the fixture, so adding or removing a line in it means changing them
  // here.
  const int sourceLines[] = {18, 19, 27, 28, 29};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(s.lines[i].account, accountOfLine[i]) << i;
    EXPECT_EQ(s.lines[i].sourceLine, sourceLines[i]) << i;
  }
  EXPECT_EQ(s.endingBalanceCents, 219542);  // the last statement's

  // A second statement of the first account (a later period) is the same account; the
  // balance, its day and the period end are that statement's.
  std::string third = text.substr(text.find("<STMTTRNRS><TRNUID>1"));
  // 12 is the length of "</STMTTRNRS>", so the cut keeps the end tag. The text begins at the first
  // statement, so the first end tag found is that statement's own.
  third = third.substr(0, third.find("</STMTTRNRS>") + 12) + "\n";
  third = replaced(third, "<DTEND>20260131", "<DTEND>20260228");
  third = replaced(third, "<BALAMT>954.80<DTASOF>20260131", "<BALAMT>-3.10<DTASOF>20260227");
  const std::string more = replaced(text, "</BANKMSGSRSV1>", third + "</BANKMSGSRSV1>");
  // `s` still holds the five lines of the first reading. Seven lines and not twelve afterwards
  // show that a reading starts afresh instead of adding to what it is given.
  ASSERT_FALSE(readOfxText(more, s));
  ASSERT_EQ(s.accounts.size(), 2u);
  // The first account's 2 lines are now 4: its id appears twice in the file but has one entry,
  // found again by the later statement.
  EXPECT_EQ(s.accounts[0].lines, 4);
  EXPECT_EQ(s.accounts[1].lines, 3);
  ASSERT_EQ(s.lines.size(), 7u);
  EXPECT_EQ(s.lines[6].account, "000111222");
  EXPECT_EQ(s.lines[6].sourceLine, 38);
  EXPECT_EQ(s.endingBalanceCents, -310);
  EXPECT_EQ(ymd(s.endingBalanceDate), "2026-02-27");
  EXPECT_EQ(ymd(s.periodEnd), "2026-02-28");
}

TEST_F(OfxFileTest, ACreditCardStatement) {
  Statement s;
  const auto e = parse("card.ofx", fileText(fixture("ofx-card.ofx")), s);
  ASSERT_FALSE(e) << e->line << ": " << e->reason;
  ASSERT_EQ(s.accounts.size(), 1u);
  EXPECT_EQ(s.accounts[0].id, "4111000011112222");
  // A card is recognised by this type and by `creditCard`, which is false for the checking account
  // above. Its balance keeps the sign it is written with: -41207 cents.
  EXPECT_EQ(s.accounts[0].type, "CREDITCARD");
  EXPECT_TRUE(s.accounts[0].creditCard);
  EXPECT_EQ(s.accounts[0].lines, 2);
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[0].sourceLine, 20);
  EXPECT_EQ(ymd(s.lines[0]), "2026-02-28");  // 23:30 in California is March 1 in UTC
  EXPECT_EQ(s.lines[0].cents, -2399);
  EXPECT_EQ(s.lines[0].payee, "Book & Coffee");
  EXPECT_EQ(s.lines[0].text, "Book & Coffee Card 2222");
  EXPECT_EQ(s.lines[1].account, "4111000011112222");
  EXPECT_EQ(s.endingBalanceCents, -41207);
  EXPECT_EQ(ymd(s.endingBalanceDate), "2026-02-28");
  EXPECT_EQ(ymd(s.periodEnd), "2026-02-28");
}

// The text starts at <OFX> with no header block, which readOfxText accepts. The deposit is the
// tricky one: it is a complete STMTTRN with a date and an amount, but it sits in an investment
// list, so it must not become a line.
TEST(OfxText, AnInvestmentStatementsTransactionsAreCountedNotRead) {
  const std::string text =
      "<OFX>\n"
      "<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n"
      "<INVSTMTRS><DTASOF>20260131<CURDEF>USD<INVACCTFROM><BROKERID>b.example<ACCTID>555</INVACCTFROM>\n"
      "<INVTRANLIST><DTSTART>20260101<DTEND>20260131\n"
      "<BUYSTOCK><INVBUY><INVTRAN><FITID>I1<DTTRADE>20260105</INVTRAN><SECID><UNIQUEID>1<UNIQUEIDTYPE>CUSIP</SECID>"
      "<UNITS>10<UNITPRICE>5<TOTAL>-50<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVBUY><BUYTYPE>BUY</BUYSTOCK>\n"
      "<INCOME><INVTRAN><FITID>I2<DTTRADE>20260110</INVTRAN><SECID><UNIQUEID>1<UNIQUEIDTYPE>CUSIP</SECID>"
      "<INCOMETYPE>DIV<TOTAL>3<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INCOME>\n"
      "<INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260115<TRNAMT>100<FITID>I3<NAME>Deposit</STMTTRN>"
      "<SUBACCTFUND>CASH</INVBANKTRAN>\n"
      "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\n"
      "<BANKMSGSRSV1><STMTTRNRS><TRNUID>2<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n"
      "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>9<ACCTTYPE>MONEYMRKT</BANKACCTFROM>\n"
      "<BANKTRANLIST><DTSTART>20260101<DTEND>20260131\n" +
      trn("20260120", "-7.00") + kTail;
  Statement s;
  const auto e = readOfxText(text, s);
  ASSERT_FALSE(e) << e->line << ": " << e->reason;
  // The purchase, the income and the deposit, each counted once; the STMTTRN nested in INVBANKTRAN
  // does not add a fourth.
  EXPECT_EQ(s.unparsed, 3);
  ASSERT_EQ(s.lines.size(), 1u);
  EXPECT_EQ(s.lines[0].account, "9");
  EXPECT_EQ(s.lines[0].sourceLine, 12);
  // The investment account 555 gets no entry, since none of its transactions are read.
  ASSERT_EQ(s.accounts.size(), 1u);
  EXPECT_EQ(s.accounts[0].type, "MONEYMRKT");
}

TEST(OfxText, DamagedFilesNameTheLineAndAPlainReason) {
  // Cases are built by damaging this one sound transaction. The zero-byte case gives its string a
  // length of 9, because a string made from the literal alone would end at the zero.
  const std::string one = trn("20260105", "-1.00");
  struct Case {
    const char* what;
    std::string text;
    int line;
    std::string reason;
  } cases[] = {
      {"cut inside the list", kHead + one, 16, "the file ends inside <BANKTRANLIST> opened on line 15: it may be cut short"},
      {"cut inside a tag", kHead + "<STMTTRN><TRNTYPE>DEBIT<DTPOS", 16,
       "the file ends inside <STMTTRN> opened on line 16: it may be cut short"},
      {"cut in a value, then blank lines", kHead + "<STMTTRN><TRNTYPE>DEB\n\n\n", 16,
       "the file ends inside <STMTTRN> opened on line 16: it may be cut short"},
      {"no </OFX>", replaced(statement(one), "</OFX>", ""), 17,
       "the file ends inside <OFX> opened on line 11: it may be cut short"},
      {"an end tag of nothing open", replaced(statement(one), "</STMTRS>", "</STMTRX>"), 17,
       "</STMTRX> on line 17 closes nothing that is open"},
      {"a closed leaf's wrong end tag", statement(trn("20260105", "-1.00", "<NAME>x</MEMO>")), 16,
       "</MEMO> on line 16 closes nothing that is open"},
      {"an aggregate left open", statement(replaced(one, "</STMTTRN>", "")), 17,
       "<STMTTRN> opened on line 16 is not closed before </BANKTRANLIST> on line 17"},
      {"text in an aggregate", statement(replaced(one, "<STMTTRN>", "<STMTTRN>\noops ")), 17,
       "text \"oops\" inside <STMTTRN>, which holds only elements"},
      {"a malformed tag", statement(replaced(one, "<NAME>Food", "<NAME Food")), 16,
       "the tag <NAME on line 16 is not ended by \">\""},
      {"a zero byte", replaced(statement(one), "Food Mart", std::string("Food\0Mart", 9)), 16,
       "a zero byte: not an OFX text file"},
      {"no <OFX>", "OFXHEADER:100\r\n\r\n", 0, "no <OFX> element: not an OFX statement"},
      {"an XML header and no <OFX>", "<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>\n<OFC></OFC>\n", 0,
       "no <OFX> element: not an OFX statement"},
      {"no DTPOSTED", statement("<STMTTRN><TRNTYPE>DEBIT<TRNAMT>-1.00<FITID>A1</STMTTRN>\n"), 16,
       "a transaction without <DTPOSTED>, the day it was posted"},
      {"no TRNAMT", statement("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260105<FITID>A1</STMTTRN>\n"), 16,
       "a transaction without <TRNAMT>, its amount"},
      {"the line of the element", statement("<STMTTRN>\n<DTPOSTED>20260105\n<TRNAMT>-4,5O\n</STMTTRN>\n"), 18,
       "amount \"-4,5O\" is not an OFX amount"},
      {"a check number too large", statement(trn("20260105", "-1.00", "<CHECKNUM>123456789")), 16,
       "check number \"123456789\" is above 99999999"},
      {"a damaged period end", replaced(statement(one), "<DTEND>20260131", "<DTEND>20260132"), 15,
       "date \"20260132\" is not a day of the calendar"},
      {"a damaged balance", replaced(statement(one), "<BALAMT>1442.30", "<BALAMT>1442.3O"), 17,
       "amount \"1442.3O\" is not an OFX amount"},
      {"a damaged balance day", replaced(statement(one), "<DTASOF>20260131", "<DTASOF>31.01.2026"), 17,
       "date \"31.01.2026\" is not an OFX date (YYYYMMDD[HHMMSS[.XXX]][[offset:zone]])"},
  };
  for (const Case& c : cases) {
    Statement s;
    const auto e = readOfxText(c.text, s);
    ASSERT_TRUE(e) << c.what;
    EXPECT_EQ(e->line, c.line) << c.what << ": " << e->reason;
    EXPECT_EQ(e->reason, c.reason) << c.what;
    EXPECT_TRUE(s.lines.empty()) << c.what;
  }
}

// Reads what the process writes to its standard error while `run` runs.
template <typename F>
std::string standardErrorOf(F run) {
  // Works on descriptor 2 itself and not on a stream object, so it catches output from C and C++
  // code alike, including a library's. Flushing first sends text already waiting to the real
  // standard error and keeps it out of the capture.
  std::fflush(stderr);
  std::FILE* sink = std::tmpfile();
  // Keeps a second handle on the real standard error, since dup2 closes what descriptor 2 referred
  // to. It is put back and closed afterwards, so repeated calls do not use up descriptors.
  const int saved = ::dup(2);
  ::dup2(::fileno(sink), 2);
  run();
  // Has to come before descriptor 2 is put back, or text still buffered would go to the real
  // standard error and be missing from the result.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  // Descriptor 2 and `sink` share one file position, which the writing has moved to the end;
  // without this the read would find nothing.
  std::rewind(sink);
  std::string got;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, sink)) > 0) got.append(buf, n);
  std::fclose(sink);
  return got;
}

// `pattern` with one "*" standing for any text (the library's words that its version may
// change), or none.
bool matches(const std::string& got, const std::string& pattern) {
  // Only the first "*" is special, so a pattern can have one gap at most. Without any, the texts
  // must be equal.
  const size_t star = pattern.find('*');
  if (star == std::string::npos) return got == pattern;
  const size_t tail = pattern.size() - star - 1;
  // The length check stops the start and the end from overlapping: for "ab*ba" the text "aba" has
  // both, but is shorter than 4 and does not match. It also keeps `got.size() - tail` from
  // wrapping below zero. With the star last, the tail is empty and any ending fits.
  return got.size() >= star + tail && got.compare(0, star, pattern, 0, star) == 0 &&
         got.compare(got.size() - tail, tail, pattern, star + 1, tail) == 0;
}

// The outcomes fall into three groups: both readers object and LibOFX's words follow in brackets,
// ours alone objects and nothing follows, or LibOFX alone objects and the reason says that the
// library cannot read it. The cut case ends five characters into "</BANKTRANLIST>", so the list is
// still open. The two blank lines put before an OFX 2 file must move the reported line from 20 to
// 22.
TEST_F(OfxFileTest, LibofxsWordsComeAfterOursAndWhatOnlyItFindsHasItsLine) {
  const std::string jan = fileText(fixture("jan.ofx"));
  const std::string feb = fileText(fixture("feb-v2.ofx"));
  struct Case {
    const char* name;
    std::string text;
    int line;
    std::string reason;  // "*": any text
  } cases[] = {
      {"cut.ofx", jan.substr(0, jan.find("</BANKTRANLIST>") + 5), 19,
       "the file ends inside <BANKTRANLIST> opened on line 15: it may be cut short (LibOFX: *)"},
      {"tags.ofx", replaced(jan, "</STMTRS>", "</STMTRX>"), 19,
       "</STMTRX> on line 19 closes nothing that is open (LibOFX: end tag for element \"STMTRX\" which is not open)"},
      {"tags-v2.ofx", replaced(feb, "</STMTRS>", "</STMTRX>"), 24,
       "</STMTRX> on line 24 closes nothing that is open (LibOFX: end tag for element \"STMTRX\" which is not open)"},
      // Ours alone: LibOFX takes any amount, and no words of it follow.
      {"amount.ofx", replaced(jan, "<TRNAMT>-45.20", "<TRNAMT>-45,2O"), 16, "amount \"-45,2O\" is not an OFX amount"},
      // An element the document type does not have: LibOFX alone refuses it, on its line
      // counted in the whole file (it numbers an OFX 1 body from <OFX>, an OFX 2 from <?xml).
      {"undefined.ofx", replaced(jan, "<NAME>Food Mart", "<NAMEX>Food Mart"), 16,
       "the OFX library cannot read it: element \"NAMEX\" undefined*"},
      {"undefined-v2.ofx", replaced(feb, "<NAME>City Power</NAME>", "<NAMEX>City Power</NAMEX>"), 20,
       "the OFX library cannot read it: element \"NAMEX\" undefined*"},
      {"undefined-blank.ofx", "\n\n" + replaced(feb, "<NAME>City Power</NAME>", "<NAMEX>City Power</NAMEX>"), 22,
       "the OFX library cannot read it: element \"NAMEX\" undefined*"},
  };
  for (const Case& c : cases) {
    Statement s;
    std::optional<StatementError> e;
    // The error is handed out through the captured `e`, because the helper returns the printed
    // text. Only the parse runs inside it, so GoogleTest's own messages are not caught.
    const std::string printed = standardErrorOf([&] { e = parse(c.name, c.text, s); });
    EXPECT_EQ(printed, "") << c.name;  // the library's messages go to a scratch file
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->line, c.line) << c.name << ": " << e->reason;
    EXPECT_TRUE(matches(e->reason, c.reason)) << c.name << ": " << e->reason;
    EXPECT_TRUE(s.lines.empty()) << c.name;
  }
  // What banks write and SGML would take for entities is the library's to pass, not to refuse:
  // a bare "&" (AT&T), a character reference beyond ASCII, a letter beyond ASCII.
  struct Taken {
    const char* name;
    std::string text;
    const char* payee;
  } taken[] = {
      {"att.ofx", replaced(jan, "Food Mart", "AT&T Wireless"), "AT&T Wireless"},
      {"att-v2.ofx", replaced(feb, "City Power", "AT&T"), "AT&T"},
      {"ref.ofx", replaced(jan, "Food Mart", "Caf&#233; &amp; Bar"), "Caf\xC3\xA9 & Bar"},
      {"letter.ofx", replaced(jan, "Food Mart", "Caf\xC3\xA9 M\xC3\xBCller"), "Caf\xC3\xA9 M\xC3\xBCller"},
  };
  // Passing here needs both readers to accept the text and the payee to come out decoded as ours
  // does it: "&#233; &amp;" becomes an accented letter and a plain "&", while the bare "&" of
  // "AT&T" stays.
  for (const Taken& t : taken) {
    Statement s;
    std::optional<StatementError> e;
    const std::string printed = standardErrorOf([&] { e = parse(t.name, t.text, s); });
    EXPECT_EQ(printed, "") << t.name;
    ASSERT_FALSE(e) << t.name << ": " << e->line << ": " << e->reason;
    ASSERT_FALSE(s.lines.empty()) << t.name;
    EXPECT_EQ(s.lines[0].payee, t.payee) << t.name;
  }
}

// CHARSET decides unless it is NONE or absent, and then ENCODING does. An ENCODING of UTF-8 or
// UNICODE wins even over CHARSET:1252, and both give "UTF-8". A byte order mark is skipped, and
// the search stops at <OFX>, so a memo that reads like a header field is not taken for one.
TEST(OfxCharset, TheHeaderBlockOrTheXmlDeclarationNamesIt) {
  const std::string v1 = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\n";
  // Starts with the line end that closes whichever field was put before it, so a case can leave
  // out ENCODING, CHARSET or both.
  const std::string rest = "\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>";
  struct Case {
    std::string bytes;
    std::optional<std::string> declared;
  } cases[] = {
      {v1 + "ENCODING:USASCII\r\nCHARSET:1252" + rest, "1252"},
      {v1 + "ENCODING:USASCII\r\nCHARSET:ISO-8859-1" + rest, "ISO-8859-1"},
      {v1 + "ENCODING:USASCII\r\nCHARSET:NONE" + rest, "USASCII"},
      {v1 + "ENCODING:USASCII" + rest, "USASCII"},
      {v1 + "ENCODING:UTF-8\r\nCHARSET:NONE" + rest, "UTF-8"},
      {v1 + "ENCODING:UTF-8\r\nCHARSET:1252" + rest, "UTF-8"},
      {v1 + "ENCODING:UNICODE\r\nCHARSET:NONE" + rest, "UTF-8"},
      {"\xEF\xBB\xBF\r\n" + v1 + "ENCODING:USASCII\nCHARSET:1252\n\n<OFX>", "1252"},
      {"OFXHEADER:100 DATA:OFXSGML VERSION:102 ENCODING:USASCII CHARSET:1252 <OFX>", "1252"},  // one line
      {v1 + rest, std::nullopt},
      {"<OFX><STMTTRN><MEMO>ENCODING:UTF-8</STMTTRN></OFX>", std::nullopt},  // a value, not the header
      {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<?OFX OFXHEADER=\"200\"?>\n<OFX>", "UTF-8"},
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='windows-1252'?><OFX>", "windows-1252"},
      {"<?xml version=\"1.0\" encoding = \"ISO-8859-1\"?><OFX>", "ISO-8859-1"},
      {"<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n<OFX>", std::nullopt},
      {"", std::nullopt},
  };
  // Comparing optionals tells "nothing declared" from a declared name. Apart from UNICODE, names
  // come back as written, "1252" and "windows-1252" alike, with no mapping to a common form.
  for (const Case& c : cases) EXPECT_EQ(ofxDeclaredCharset(c.bytes), c.declared) << c.bytes;
}

}  // namespace
}  // namespace kobr::import
