// Statement text: the character sets it comes in, the data file's text made of it, the
// terminal's text made of the data file's, and the rules' patterns on it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "import/charset.h"
#include "import/csvfile.h"
#include "import/qif.h"
#include "import/rules.h"
#include "import/statement.h"

namespace kobr::import {
namespace {

std::string utf8Of(char32_t c) {
  std::string s;
  appendUtf8(s, c);
  return s;
}

TEST(TextCharset, NamesStatementsAndRulesGiveIt) {
  const struct {
    const char* name;
    std::optional<Charset> charset;
  } cases[] = {
      {"UTF-8", Charset::Utf8},
      {"utf8", Charset::Utf8},
      {"Utf_8", Charset::Utf8},
      {"1252", Charset::Windows1252},
      {"windows-1252", Charset::Windows1252},
      {"CP1252", Charset::Windows1252},
      {"ISO-8859-1", Charset::Windows1252},
      {"latin1", Charset::Windows1252},
      {"8859-1", Charset::Windows1252},
      {"USASCII", Charset::Windows1252},
      {"us-ascii", Charset::Windows1252},
      {" ascii ", Charset::Windows1252},
      {"NONE", std::nullopt},
      {"ISO-8859-15", std::nullopt},  // not Latin-1 in eight places
      {"utf-16", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(charsetNamed(c.name), c.charset) << c.name;
}

TEST(TextCharset, WellFormedUtf8Only) {
  const struct {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"B\xC3\xA4"
       "ckerei",
       true},
      {"\xE2\x82\xAC \xF0\x9F\x92\xB6", true},  // €, and one past the Basic Multilingual Plane
      {"\xF4\x8F\xBF\xBF", true},               // U+10FFFF
      {"B\xE4"
       "ckerei",
       false},              // Latin-1
      {"\xC0\xAF", false},  // overlong "/"
      {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xC3", false},              // cut short
      {"\xE2\x82", false},
      {"\x80", false},  // a continuation byte alone
      {"\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(validUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(TextCharset, DetectedFromTheBytesAndWhatTheFileDeclares) {
  const struct {
    const char* bytes;
    std::optional<Charset> declared;
    Charset detected;
  } cases[] = {
      {"B\xC3\xA4"
       "ckerei",
       std::nullopt, Charset::Utf8},
      {"B\xE4"
       "ckerei",
       std::nullopt, Charset::Windows1252},
      {"plain", std::nullopt, Charset::Utf8},
      {"\xEF\xBB\xBF"
       "B\xE4"
       "ckerei",
       Charset::Windows1252, Charset::Utf8},  // the byte-order mark decides
      {"B\xE4"
       "ckerei",
       Charset::Utf8, Charset::Windows1252},  // declared UTF-8, but it is not
      {"B\xC3\xA4"
       "ckerei",
       Charset::Windows1252, Charset::Utf8},  // mislabelled by the bank
      {"plain", Charset::Windows1252, Charset::Windows1252},
      {"B\xE4"
       "ckerei",
       Charset::Windows1252, Charset::Windows1252},
  };
  for (const auto& c : cases) EXPECT_EQ(detectCharset(c.bytes, c.declared), c.detected) << testing::PrintToString(c.bytes);
}

TEST(TextCharset, ToUtf8KeepsLineEndsAndDropsTheByteOrderMark) {
  const struct {
    const char* bytes;
    Charset from;
    const char* utf8;
  } cases[] = {
      {"B\xE4"
       "ckerei\r\nZ\n",
       Charset::Windows1252,
       "B\xC3\xA4"
       "ckerei\r\nZ\n"},
      {"\x80\x8A\x9C\x9F", Charset::Windows1252, "\xE2\x82\xAC\xC5\xA0\xC5\x93\xC5\xB8"},          // € Š œ Ÿ
      {"\x81\x8D\x8F\x90\x9D", Charset::Windows1252, "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // C1 controls
      {"\xA0\xFF", Charset::Windows1252, "\xC2\xA0\xC3\xBF"},
      {"\xEF\xBB\xBF"
       "a\r\n",
       Charset::Utf8, "a\r\n"},
      {"\xEF\xBB\xBF"
       "a",
       Charset::Windows1252, "a"},
      {"M\xC3\xBCller M\xFCller", Charset::Utf8, "M\xC3\xBCller M\xC3\xBCller"},  // a stray Latin-1 byte
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf8(c.bytes, c.from), c.utf8) << testing::PrintToString(c.bytes);
  // Whatever the bytes, the readers get well-formed UTF-8, one character for each byte read as
  // Windows-1252.
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    for (Charset from : {Charset::Utf8, Charset::Windows1252}) {
      const std::string u = toUtf8(one, from);
      EXPECT_TRUE(validUtf8(u)) << b;
      size_t i = 0;
      EXPECT_EQ(nextChar(u, i), fromWindows1252(static_cast<uint8_t>(b))) << b;
      EXPECT_EQ(i, u.size()) << b;
    }
  }
}

TEST(TextPayee, DataFileTextOfAStatementsText) {
  const struct {
    const char* utf8;
    const char* pc;
  } cases[] = {
      // Control characters are dropped, not made blanks; the line break of a quoted CSV field
      // and the no-break space part words.
      {"Cash mach\x07ine", "CASH MACHINE"},
      {"Cash mach\x07ine\tnorth", "CASH MACHINENORTH"},
      {"a\x7F"
       "b\xC2\x80"
       "c\xC2\x85"
       "d\xC2\x9F"
       "e",
       "ABCDE"},  // DEL and C1 controls
      {"ACME\r\nSEATTLE", "ACME SEATTLE"},
      {"a\xC2\xA0\xC2\xA0 b\xC2\xA0", "A B"},
      {"soft\xC2\xAD"
       "ware zero\xE2\x80\x8Bwidth",
       "SOFTWARE ZEROWIDTH"},
      // A capital where the PC has one, else the small letter; else the letter without accent.
      {"M\xC3\xBCller M\xC3\x9Cller", "M\x9ALLER M\x9ALLER"},
      {"\xC3\xA0 \xC3\x80 \xC3\xB3", "\x85 \x85 \xA2"},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA \xC5\x82",
       "L\xA2"
       "DZ L"},  // Łódź ł
      {"\xC5\xA0 \xC5\xA1 \xC5\x90 \xC5\x91 \xC4\x85 \xC4\x8D", "S S O O A C"},
      {"\xC5\x92 \xC5\x93 \xC3\x9E \xC3\x83 \xC3\xB8 \xC4\xB3", "OE OE TH A O IJ"},
      {"\xC3\x86 \xC3\xA6", "\x92 \x92"},
      {"stra\xC3\x9F"
       "e \xE1\xBA\x9E",
       "STRA\xE1"
       "E \xE1"},                                                      // ß and capital ẞ are the PC's ß
      {"e\xCC\x81 o\xCC\x8B q\xCC\x81 \xCC\x81", "\x90 O Q"},          // decomposed accents
      {"\xCF\x83 \xCF\x82 \xCE\xB3 \xCF\x80", "\xE4 \xE4 \xE2 \xE3"},  // σ ς γ: capitals the PC has; π
      {"\xE2\x84\xAA \xC5\xBF", "K S"},                                // the Kelvin sign, the long s
      {"\xC2\xBD \xC2\xA3 \xE2\x96\x91", "\xAB \x9C \xB0"},            // signs the PC has
      {"\xE2\x82\xAC 5 \xC2\xA9 \xE4\xB8\x80", "? 5 ? ?"},             // and others it lacks
      // Typographic punctuation as the ASCII for it.
      {"Joe\xE2\x80\x99s \xE2\x80\x9C"
       "Deli\xE2\x80\x9D \xE2\x80\x93 Main\xE2\x80\xA6",
       "JOE'S \"DELI\" ? MAIN..."},  // a dash stays "?": "-" ends a category code
      // Bytes that are not UTF-8 are Windows-1252.
      {"caf\xE9 \x8A"
       "koda \x80 x\x81y",
       "CAF\x90 SKODA ? XY"},
  };
  for (const auto& c : cases) EXPECT_EQ(payeeText(c.utf8), c.pc) << c.utf8;
}

TEST(TextPayee, NoCharacterMakesAControlByteOrALetterUnknown) {
  // The data file's text never holds a control byte (0x02 is the reconciled mark) nor the
  // PC's no-break space, nor starts or ends with a blank.
  auto checked = [](const std::string& in) {
    const std::string out = payeeText(in);
    for (char ch : out) {
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_FALSE(b < 0x20 || b == 0x7F || b == 0xFF) << testing::PrintToString(in) << " gave " << int{b};
    }
    EXPECT_FALSE(!out.empty() && (out.front() == ' ' || out.back() == ' ')) << testing::PrintToString(in);
    return out;
  };
  for (char32_t c = 0; c < 0x3100; ++c)
    if (c < 0xD800 || c > 0xDFFF) checked(utf8Of(c) + "x" + utf8Of(c));
  for (char32_t c : {U'\U0001F4B6', U'\U0010FFFF'}) checked(utf8Of(c));
  // A byte on its own is Windows-1252, as the same character in UTF-8 is.
  for (int b = 0x80; b < 0x100; ++b)
    EXPECT_EQ(checked(std::string(1, static_cast<char>(b))), payeeText(utf8Of(fromWindows1252(static_cast<uint8_t>(b)))))
        << b;
  // Every letter of Latin-1 and Latin Extended-A is some letter of the PC's.
  for (char32_t c = 0xC0; c < 0x180; ++c) {
    if (c == 0xD7 || c == 0xF7) continue;  // × ÷
    const std::string out = checked(utf8Of(c));
    EXPECT_FALSE(out.empty() || out.find('?') != std::string::npos) << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(TextTerminal, TheDataFilesTextInTheTerminalsCharacterSet) {
  const struct {
    const char* pc;
    const char* utf8;
    const char* latin1;
    const char* latin9;
    const char* ascii;
  } cases[] = {
      {"B\x8E"
       "CKEREI M\x9ALLER",
       "B\xC3\x84"
       "CKEREI M\xC3\x9CLLER",
       "B\xC4"
       "CKEREI M\xDCLLER",
       "B\xC4"
       "CKEREI M\xDCLLER",
       "BACKEREI MULLER"},
      {"\x9C", "\xC2\xA3", "\xA3", "\xA3", "L"},                                  // £, "}" in the line-drawing set
      {"\xF8", "\xC2\xB0", "\xB0", "\xB0", "o"},                                  // °
      {"\xAB\xAC", "\xC2\xBD\xC2\xBC", "\xBD\xBC", "%%", "%%"},                   // ½ ¼: Œ œ in ISO-8859-15
      {"\xE1", "\xC3\x9F", "\xDF", "\xDF", "B"},                                  // ß
      {"\xE4\xC4\xB3", "\xCE\xA3\xE2\x94\x80\xE2\x94\x82", "S-|", "S-|", "S-|"},  // Σ ─ │
      {"A\xFF"
       "B",
       "A B", "A B", "A B", "A B"},  // the PC's no-break space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pcTextForTerminal(c.pc, TerminalText::Utf8), c.utf8) << c.pc;
    EXPECT_EQ(pcTextForTerminal(c.pc, TerminalText::Latin1), c.latin1) << c.pc;
    EXPECT_EQ(pcTextForTerminal(c.pc, TerminalText::Latin9), c.latin9) << c.pc;
    EXPECT_EQ(pcTextForTerminal(c.pc, TerminalText::Ascii), c.ascii) << c.pc;
  }
  const struct {
    const char* codeset;
    TerminalText text;
  } names[] = {
      {"UTF-8", TerminalText::Utf8},         {"utf8", TerminalText::Utf8},
      {"ISO-8859-1", TerminalText::Latin1},  {"iso88591", TerminalText::Latin1},
      {"ISO-8859-15", TerminalText::Latin9}, {"ANSI_X3.4-1968", TerminalText::Ascii},
      {"KOI8-R", TerminalText::Ascii},       {"", TerminalText::Ascii},
  };
  for (const auto& n : names) EXPECT_EQ(terminalTextNamed(n.codeset), n.text) << n.codeset;
}

// The locale variables as the user set them, put back after each test.
class TextLocale : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVars)
      if (const char* s = std::getenv(v)) saved_.emplace_back(v, s);
  }
  void TearDown() override {
    for (const char* v : kVars) ::unsetenv(v);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  static void set(const char* lcAll, const char* lcCtype, const char* lang) {
    const char* values[] = {lcAll, lcCtype, lang};
    for (size_t i = 0; i < 3; ++i) {
      if (values[i]) ::setenv(kVars[i], values[i], 1);
      else ::unsetenv(kVars[i]);
    }
  }
  static constexpr const char* kVars[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(TextLocale, TheTerminalsCharacterSetIsTheUsersLocales) {
  const struct {
    const char *lcAll, *lcCtype, *lang;
    TerminalText text;
  } cases[] = {
      {"C", nullptr, "en_US.UTF-8", TerminalText::Ascii},  // LC_ALL before the others
      {"C.UTF-8", nullptr, nullptr, TerminalText::Utf8},
      {nullptr, nullptr, "en_US.ISO-8859-1", TerminalText::Latin1},
      {"", "C", "en_US.UTF-8", TerminalText::Ascii},  // an empty one counts as unset
      {nullptr, nullptr, nullptr, TerminalText::Ascii},
      // Not installed here: the name tells what the terminal is set up for.
      {"xx_YY.UTF-8", nullptr, nullptr, TerminalText::Utf8},
      {nullptr, "xx_YY.ISO-8859-15@euro", nullptr, TerminalText::Latin9},
      {nullptr, nullptr, "xx_YY", TerminalText::Ascii},
  };
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  for (const auto& c : cases) {
    set(c.lcAll, c.lcCtype, c.lang);
    EXPECT_EQ(terminalText(), c.text) << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
                                      << (c.lang ? c.lang : "-");
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);  // the program's own locale is left as it was
  }
  set("C.UTF-8", nullptr, nullptr);
  EXPECT_EQ(pcTextForTerminal("M\x9A"
                              "LLER"),
            "M\xC3\x9CLLER");
  set("C", nullptr, nullptr);
  EXPECT_EQ(pcTextForTerminal("M\x9A"
                              "LLER"),
            "MULLER");
}

struct PatternCase {
  const char* pattern;
  const char* text;
  bool found;
};
const PatternCase kPatternCases[] = {
    {"b\xC3\xA4"
     "ckerei",
     "B\xC3\xA4"
     "ckerei M\xC3\xBCller",
     true},  // bäckerei
    {"b\xC3\xA4"
     "ckerei",
     "B\xC3\x84"
     "CKEREI M\xC3\x9CLLER",
     true},
    {"B\xC3\x84"
     "CKEREI",
     "B\xC3\xA4"
     "ckerei M\xC3\xBCller",
     true},
    {"B\xC3\x84"
     "CKEREI",
     "b\xC3\xA4"
     "ckerei",
     true},
    {"b\xC3\xA4"
     "ckerei",
     "BACKEREI", false},
    {"stra\xC3\x9F"
     "e",
     "Hauptstra\xC3\x9F"
     "e 5",
     true},  // straße
    {"stra\xC3\x9F"
     "e",
     "HAUPTSTRASSE 5", true},
    {"strasse",
     "Hauptstra\xC3\x9F"
     "e",
     true},
    {"stra\xC3\x9F"
     "e",
     "HAUPTSTRAE", false},
    {"^stra\xC3\x9F?e$", "STRAE", true},  // the repetition is of the whole "ss"
    {"^stra\xC3\x9F?e$", "STRASSE", true},
    {"^stra\xC3\x9F?e$", "STRASE", false},
    {"\xC3\x89PICERIE", "\xC3\xA9picerie du coin", true},  // ÉPICERIE
    {"\xC3\x89PICERIE", "EPICERIE", false},
    {"caf[\xC3\xA9\xC3\xA8]", "CAF\xC3\x89", true},  // caf[éè]
    {"caf[\xC3\xA9\xC3\xA8]", "caf\xC3\xA8", true},
    {"caf[\xC3\xA9\xC3\xA8]", "cafe\xCC\x81", true},  // a decomposed é
    {"caf[\xC3\xA9\xC3\xA8]", "CAFE", false},
    {"caf[\xC3\xA9\xC3\xA8]", "caf\xC3\xA0", false},
    {"^caf[^\xC3\xA9]$", "CAF\xC3\x89", false},
    {"^caf[^\xC3\xA9]$", "caf\xC3\xA0", true},
    {"^[\xC3\xA0-\xC3\xB6]+$", "\xC3\x84\xC3\x96\xC3\x89", true},  // [à-ö]: Ä Ö É
    {"^[\xC3\xA0-\xC3\xB6]+$", "\xC3\xBF", false},                 // ÿ
    {"^[\xC3\xA0-\xC3\xB6]+$", "\xC3\x98", false},                 // Ø
    {"^[a-\xC3\xA9]$", "\xC2\xA3", true},                          // £ is between a and é
    {"^caf.$", "caf\xC3\xA9", true},                               // "." is one character
    {"^caf..$", "caf\xC3\xA9", false},
    {"^x\xC3\xA9+$", "x\xC3\x89\xC3\xA9\xC3\x89", true},
    {"\\\xC3\xA9", "\xC3\x89", true},
    {"\xC5\x82\xC3\xB3"
     "d\xC5\xBA",
     "\xC5\x81\xC3\x93"
     "D\xC5\xB9",
     true},                                                                            // łódź ŁÓDŹ
    {"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 5", true},  // οδος ΟΔΟΣ
    {"\xD0\xBC\xD0\xB0\xD0\xB3\xD0\xB0\xD0\xB7\xD0\xB8\xD0\xBD",                       // магазин МАГАЗИН
     "\xD0\x9C\xD0\x90\xD0\x93\xD0\x90\xD0\x97\xD0\x98\xD0\x9D", true},
    {"grocery", "GROCERY OUTLET", true},
    {"GROCERY", "grocery outlet", true},
    {"a\\Wb", "a b", true},  // escapes keep their meaning
    {"a\\Wb", "awb", false},
    {"^[[:alpha:]]{3}$", "XyZ", true},
};

void expectPatternCases(const char* where) {
  for (const PatternCase& c : kPatternCases) {
    const auto p = Pattern::compile(c.pattern);
    ASSERT_TRUE(p) << where << ": " << c.pattern;
    EXPECT_EQ(p->foundIn(std::string(c.text)), c.found) << where << ": " << c.pattern << " in " << c.text;
  }
}

TEST(TextPattern, EveryLetterMatchesWithoutRegardToCase) { expectPatternCases("the C locale"); }

// The program's own locale (kobr sets none, a test or a later caller may) changes nothing.
TEST(TextPattern, TheSameInAUtf8Locale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const char* set = nullptr;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if ((set = std::setlocale(LC_ALL, name))) break;
  if (!set) GTEST_SKIP() << "no UTF-8 locale is installed";
  expectPatternCases(set);
  std::setlocale(LC_ALL, before.c_str());
}

// LF, CR LF and the old Macintosh's CR alone each end a line, for every reader alike: a
// line's number is the one an editor shows.
TEST(TextLineEnds, EveryReaderCountsLinesAlike) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    auto lines = [&](std::initializer_list<const char*> ls) {
      std::string t;
      for (const char* l : ls) t += std::string(l) + end;
      return t;
    };
    Statement qif;
    ASSERT_FALSE(parseQif(lines({"!Type:Bank", "D1/5/26", "T-1", "^", "D1/6/26", "T-2", "PShop", "^"}), qif)) << end;
    ASSERT_EQ(qif.lines.size(), 2u) << end;
    EXPECT_EQ(qif.lines[1].sourceLine, 5) << end;
    EXPECT_EQ(qif.lines[1].payee, "Shop") << end;
    const auto qifFault = parseQif(lines({"!Type:Bank", "D1/5/26", "T-1", "^", "D1/6/26", "Tx", "^"}), qif);
    ASSERT_TRUE(qifFault) << end;
    EXPECT_EQ(qifFault->line, 6) << end;

    Rules r;
    const auto rulesFault = parseRules(lines({"skip 1", "fields date, description, amount", "", "bogus"}), r);
    ASSERT_TRUE(rulesFault) << end;
    EXPECT_EQ(rulesFault->line, 4) << end;
    ASSERT_FALSE(parseRules(lines({"skip 1", "fields date, description, amount"}), r)) << end;
    Statement csv;
    ASSERT_FALSE(parseCsv(lines({"Date,Text,Amount", "2026-05-02,A,1", "2026-05-03,\"B", "C\",2"}), r, csv)) << end;
    ASSERT_EQ(csv.lines.size(), 2u) << end;
    EXPECT_EQ(csv.lines[1].sourceLine, 3) << end;
    const auto csvFault = parseCsv(lines({"Date,Text,Amount", "2026-05-02,A,1", "2026-05-33,B,2"}), r, csv);
    ASSERT_TRUE(csvFault) << end;
    EXPECT_EQ(csvFault->line, 3) << end;
  }
}

std::string fileText(const std::string& name) {
  std::ifstream in(std::string(KOBR_SOURCE_DIR) + "/tests/import/fixtures/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A rules file and a statement saved by Windows programs (Windows-1252), read as kobr-import
// reads them; a rules file in UTF-8 with the same patterns finds the same lines.
TEST(TextStatement, Windows1252RulesAndCsvStatement) {
  const std::string csvBytes = fileText("text-latin1.csv"), rulesBytes = fileText("text-latin1.rules");
  ASSERT_FALSE(csvBytes.empty());
  Rules latin1, utf8;
  auto e = parseRules(rulesBytes, latin1);
  ASSERT_FALSE(e) << e->line << ": " << e->reason;
  e = parseRules(toUtf8(rulesBytes, Charset::Windows1252), utf8);
  ASSERT_FALSE(e) << e->line << ": " << e->reason;
  ASSERT_EQ(latin1.encoding, Charset::Windows1252);
  const std::string text = toUtf8(csvBytes, detectCharset(csvBytes, latin1.encoding));
  Statement s;
  e = parseCsv(text, latin1, s);
  ASSERT_FALSE(e) << e->line << ": " << e->reason;
  const struct {
    const char* payee;
    const char* code;
  } expected[] = {
      {"B\x8E"
       "CKEREI M\x9ALLER",
       "FOOD-"},
      {"KIOSK HAUPTSTRA\xE1"
       "E 5",
       "SHOP-"},
      {"\x90PICERIE SKODA OEUVRE ? 5", "SHOP-"},
      {"GELDAUTOMAT S\x9A"
       "D",
       ""},  // the byte 1252 leaves undefined is dropped
  };
  ASSERT_EQ(s.lines.size(), std::size(expected));
  for (size_t i = 0; i < s.lines.size(); ++i) {
    EXPECT_EQ(payeeText(s.lines[i].payee), expected[i].payee) << i;
    EXPECT_EQ(latin1.categoryFor(s.lines[i].text), expected[i].code) << s.lines[i].text;
    EXPECT_EQ(utf8.categoryFor(s.lines[i].text), expected[i].code) << s.lines[i].text;
  }
  // Without "encoding" the statement is told by its bytes: the same lines.
  Statement guessed;
  ASSERT_FALSE(parseCsv(toUtf8(csvBytes, detectCharset(csvBytes, std::nullopt)), latin1, guessed));
  ASSERT_EQ(guessed.lines.size(), s.lines.size());
  for (size_t i = 0; i < s.lines.size(); ++i) EXPECT_EQ(guessed.lines[i].payee, s.lines[i].payee);
  // A byte-order mark before a rules file's first rule is no part of it.
  Rules bom;
  EXPECT_FALSE(parseRules("\xEF\xBB\xBFskip 1\nfields date, description, amount\n", bom));
  EXPECT_EQ(bom.skip, 1);
}

}  // namespace
}  // namespace kobr::import
