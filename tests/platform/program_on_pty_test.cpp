// The built program on a pseudo-terminal, its bytes replayed into a terminal emulator: what
// a user sees under a locale without UTF-8, and keys typed together in one write.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "platform/cp437.h"
#include "platform/emulator.h"
#include "platform/pty_child.h"
#include "support/command.h"
#include "support/machine_fixture.h"
#include "support/records.h"
#include "support/tmux.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using test::Emulator;
using test::PtyChild;

// A data file whose screens are full of the characters a line-drawing set left in force
// would change: digits, full stops, commas and dashes right after frames. Its time is fixed,
// as the file list shows it.
void writeDataFile(const fs::path& dir, int count) {
  std::string bytes = test::recordBytes({101, 0, 1000.00, "", 1000.00});
  double balance = 1000.00;
  const char* payees[] = {"A-FOOD 0.5", "B-PAY, 10-2", "C-GAS.0"};
  for (int i = 1; i <= count; ++i) {
    const int checkNo = i % 3 == 0 ? 0 : 100 + i;
    const double amount = i % 3 == 0 ? 279.50 : 0.25 * (i % 7);
    balance += checkNo <= 0 ? amount : -amount;
    bytes += test::recordBytes(
        {static_cast<int16_t>(100 * (1 + i * 12 / (count + 1)) + 1 + i % 28), checkNo, amount, payees[i % 3], balance});
  }
  const fs::path file = dir / "90TEST.DAT";
  std::ofstream(file, std::ios::binary) << bytes;
  static const fs::file_time_type when = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(file, when);
}

// Starts the program in `work` under `locale`, with a backup command of the test's own that
// prints one line and waits for one.
int runProgram(const fs::path& work, const std::string& locale) {
  if (chdir(work.c_str()) != 0) return 126;
  for (const char* v : {"LANG", "LC_CTYPE", "LANGUAGE", "KOBR_KEYS", "KOBR_SCREEN_OUT", "KOBR_DRIVE_A", "KOBR_DRIVE_B",
                        "KOBR_DRIVE_C", "KOBR_PRINTER", "KOBR_HOME", "KOBR_BACKUP_DIR"})
    unsetenv(v);
  setenv("LC_ALL", locale.c_str(), 1);
  setenv("PATH", (work / "bin").c_str(), 1);
  execl(KOBR_BINARY, KOBR_BINARY, static_cast<char*>(nullptr));
  return 127;
}

fs::path prepare(const fs::path& work, int transactions) {
  test::prepareWorkingDirectory(work);
  writeDataFile(work, transactions);
  fs::create_directories(work / "bin");
  const fs::path backup = work / "bin" / "KOBRBKUP";
  std::ofstream(backup) << "#!/bin/sh\necho 'SAVED C:90TEST.DAT, 1.0 - 100% +'\nread answer\n";
  fs::permissions(backup, fs::perms::owner_all);
  return work;
}

bool onScreen(const Emulator& vt, const std::string& text) {
  for (int r = 1; r <= kRows; ++r)
    if (vt.rowText(r).find(text) != std::string::npos) return true;
  return false;
}

bool installed(const std::string& listed) {
  return test::runCommand("locale -a 2>/dev/null | grep -qx '" + listed + "'").status == 0;
}

// The whole screen as the emulator shows it, one code point a cell, erased cells as blanks.
using Shown = std::vector<uint32_t>;
Shown shown(const Emulator& vt) {
  Shown s;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) s.push_back(vt.cell(r, c).chars[0] ? vt.cell(r, c).chars[0] : ' ');
  return s;
}

uint32_t decodeUtf8(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  if (s.size() == 1) return c;
  uint32_t cp = c & (0x3Fu >> (s.size() - 1));
  for (size_t i = 1; i < s.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
  return cp;
}

// What a terminal without UTF-8 must show where the UTF-8 one shows `cp`: the PC character's
// stand-in, from the line-drawing set (as libvterm draws its letters) or the ordinary one.
// 0 when the UTF-8 screen shows something that is no PC character.
uint32_t withoutUtf8(uint32_t cp) {
  static const auto table = [] {
    std::map<uint32_t, uint32_t> t;
    Emulator vt(false);
    vt.feed("\x1b(0`abcdefghijklmnopqrstuvwxyz{|}~\x1b(B");
    for (int b = 255; b >= 0; --b) {  // blanks: 32 wins over 0 and 255
      const AsciiGlyph g = cp437ToAscii(static_cast<uint8_t>(b));
      t[decodeUtf8(cp437ToUtf8(static_cast<uint8_t>(b)))] =
          g.lineDrawing ? vt.cell(1, g.ch - '`' + 1).chars[0] : static_cast<uint32_t>(g.ch);
    }
    return t;
  }();
  const auto it = table.find(cp);
  return it == table.end() ? 0 : it->second;
}

// The program under the locale named and under C.UTF-8 side by side, step by step; after
// each step every cell of the screen without UTF-8 must be the stand-in of the UTF-8 one.
class PlainTextWithoutUtf8 : public testing::TestWithParam<const char*> {};

TEST_P(PlainTextWithoutUtf8, EveryCellOfWholeFlowsAsTheUtf8RunShowsIt) {
  const std::string locale = GetParam();
  if (locale != "C" && !installed("en_US.iso88591"))
    GTEST_SKIP() << "the locale " << locale << " is not installed (locale -a)";
  {
    Emulator probe;
    if (!probe.ok()) GTEST_SKIP() << "libvterm is not installed";
  }
  test::TempDir tmp;
  const fs::path plainWork = prepare(tmp.path() / "plain", 1000), utf8Work = prepare(tmp.path() / "utf8", 1000);
  Emulator plainVt(false), utf8Vt(true);
  PtyChild plain([&] { return runProgram(plainWork, locale); });
  PtyChild utf8([&] { return runProgram(utf8Work, "C.UTF-8"); });
  ASSERT_TRUE(plain.started() && utf8.started());

  const auto compare = [&](const std::string& step) {
    const Shown p = shown(plainVt), u = shown(utf8Vt);
    int wrong = 0;
    for (size_t i = 0; i < p.size() && wrong < 8; ++i) {
      const uint32_t want = withoutUtf8(u[i]);
      if (want != 0 && p[i] == want) continue;
      ++wrong;
      ADD_FAILURE() << step << ": cell " << i / kCols + 1 << "," << i % kCols + 1 << " shows U+" << std::hex << p[i]
                    << " where the UTF-8 run shows U+" << u[i] << "\n  " << plainVt.rowText(static_cast<int>(i / kCols) + 1)
                    << "\n  " << utf8Vt.rowText(static_cast<int>(i / kCols) + 1);
    }
  };
  // Types into both, waits until both show `text` and have drawn all they had to, compares.
  const auto step = [&](const std::string& what, const std::string& keys, const std::function<bool(const Emulator&)>& done) {
    if (!keys.empty()) {
      plain.type(keys);
      utf8.type(keys);
    }
    ASSERT_TRUE(plain.pumpUntil(
        plainVt, [&] { return done(plainVt); }, 10000))
        << what << "\n"
        << plainVt.rowText(1);
    ASSERT_TRUE(utf8.pumpUntil(
        utf8Vt, [&] { return done(utf8Vt); }, 10000))
        << what << "\n"
        << utf8Vt.rowText(1);
    ASSERT_TRUE(plain.pumpUntilQuiet(plainVt) && utf8.pumpUntilQuiet(utf8Vt)) << what;
    compare(what);
  };
  const auto showing = [](const std::string& text) { return [text](const Emulator& vt) { return onScreen(vt, text); }; };

  step("title", "", showing("Press Any Key to Continue"));
  step("category sets", "x", showing("CATEGORY SELECTION MENU"));
  step("drive prompt", "HOME\r", showing("ENTER DRIVE"));
  step("file list", "C", showing("90TEST"));
  step("register", "\r", showing("YOUR BALANCE"));
  step("register, a page up (a partial redraw)", "\x1b[5~", [](const Emulator& vt) { return !onScreen(vt, " 1000 "); });
  step("register, one up (the cursor moves)", "\x1b[A", showing("TRC#"));
  step("goto prompt", "\x1bg", showing("ENTER TRANSACTION NUMBER:"));
  step("register from transaction 1", "1\r", showing(" 1      "));
  step("find",
       "\x1b"
       "f",
       showing("ENTER PHRASE TO SEARCH:"));
  step("find: not found",
       "0.5\x1b"
       "b",
       showing("NOT FOUND"));
  step("main menu", "\x1b", showing("Enter Choice"));
  step("a command over the screen", "b", showing("SAVED C:90TEST.DAT, 1.0 - 100% +"));
  step("main menu again", "\r", [](const Emulator& vt) { return !onScreen(vt, "SAVED") && onScreen(vt, "Enter Choice"); });
  step("exit picture", "e", showing("Thank you for using K.O.B.R."));
  const int plainStatus = plain.finish(plainVt), utf8Status = utf8.finish(utf8Vt);
  ASSERT_TRUE(WIFEXITED(plainStatus) && WIFEXITED(utf8Status)) << plainStatus << " " << utf8Status;
  EXPECT_FALSE(plainVt.altScreen || utf8Vt.altScreen);
  compare("the exit picture left on the normal screen");
}

INSTANTIATE_TEST_SUITE_P(Locales, PlainTextWithoutUtf8, testing::Values("C", "en_US.ISO-8859-1"),
                         [](const testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param) == "C" ? std::string("C") : std::string("Iso88591");
                         });

// Enter and Esc typed together, as one write: the search that Enter starts must stop at the
// Esc and go back to the entry line, however quickly it would have run through the file.
TEST(ProgramOnPty, EscTypedWithTheEnterThatStartsASearchStopsIt) {
  Emulator vt;
  if (!vt.ok()) GTEST_SKIP() << "libvterm is not installed";
  test::TempDir tmp;
  const fs::path work = prepare(tmp.path() / "work", 1000);
  PtyChild child([&] { return runProgram(work, "C.UTF-8"); });
  ASSERT_TRUE(child.started());
  const auto showing = [&vt](const std::string& text) { return [&vt, text] { return onScreen(vt, text); }; };
  ASSERT_TRUE(child.pumpUntil(vt, showing("Press Any Key to Continue")));
  for (const auto& [keys, text] : std::vector<std::pair<std::string, std::string>>{{"x", "CATEGORY SELECTION MENU"},
                                                                                   {"HOME\r", "ENTER DRIVE"},
                                                                                   {"C", "90TEST"},
                                                                                   {"\r", "YOUR BALANCE"},
                                                                                   {"\x1bg", "ENTER TRANSACTION NUMBER:"},
                                                                                   {"1\r", " 1      "},
                                                                                   {"\x1b"
                                                                                    "f",
                                                                                    "ENTER PHRASE TO SEARCH:"}}) {
    child.type(keys);
    ASSERT_TRUE(child.pumpUntil(vt, showing(text))) << text << "\n" << vt.rowText(1);
  }
  child.type("ZZZ");
  ASSERT_TRUE(child.pumpUntil(vt, showing("ZZZ")));
  child.type("\r\x1b");
  // Back at the entry line: the search window gone, the reconcile help in its top row.
  ASSERT_TRUE(child.pumpUntil(vt, [&] { return showing("NOT FOUND")() || vt.rowText(22).rfind("F1/F2", 0) == 0; }))
      << vt.rowText(22);
  EXPECT_FALSE(showing("NOT FOUND")()) << "the search ran to its end";
  EXPECT_EQ(vt.rowText(22).substr(0, 36), "F1/F2  = Mark/Unmark Reconciled Trc#");
  EXPECT_TRUE(showing("Alt-G = Goto Trc#")()) << vt.rowText(25);
  // Still in the register: the Esc was the search's, not the entry line's.
  EXPECT_TRUE(child.pumpUntilQuiet(vt));
  EXPECT_FALSE(showing("MAIN MENU")());
  EXPECT_TRUE(showing("YOUR BALANCE")());
}

}  // namespace
}  // namespace kobr
