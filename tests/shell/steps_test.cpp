// The step tables of all folders together: a number read off a box names one step of one
// table, each table keeps to its range, and the supplied help notes explain every number
// under the header of the box that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "categories/categories_steps.h"
#include "core/core_steps.h"
#include "core/errors.h"
#include "core/steps.h"
#include "datafile/datafile_steps.h"
#include "help/help_steps.h"
#include "register/register_steps.h"
#include "report/report_steps.h"
#include "search/search_steps.h"
#include "shell/shell_steps.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

// Every folder's table, one line each.
const StepTable kAllStepTables[] = {
    kShellStepTable,    kCategoryMenuStepTable, kCategoryEditorStepTable, kSearchStepTable,   kReportStepTable,
    kDataFileStepTable, kHelpStepTable,         kInputStepTable,          kRegisterStepTable,
};

const Module kAllBoxes[] = {Module::Main, Module::DataFile, Module::Register, Module::Report, Module::Help, Module::Input};

std::string nameOf(const StepTable& t) { return t.folder; }

// The header the box draws, read off the screen with the box waiting for its key.
std::string boxHeader(Module box) {
  test::TestMachine t;
  EXPECT_THROW(showErrorBox(t.m, box, 53, 1), KeysExhausted);
  std::smatch m;
  for (int row = 19; row <= 22; ++row) {
    const std::string text = t.text(row, 1, 80);
    if (std::regex_search(text, m, std::regex(R"(\[[^\]]+\])"))) return m[0];
  }
  ADD_FAILURE() << "no header in the box of module " << static_cast<int>(box);
  return "";
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// What the supplied notes list under each box header: number -> its explanation. A list is
// the run of lines indented by three blanks after a line holding just the header; a line
// holds one or two columns of "number explanation".
std::map<std::string, std::map<int, std::string>> notesByHeader() {
  std::ifstream in(std::filesystem::path(KOBR_SOURCE_DIR) / "data" / "ERRORMES.HLP", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string bytes = ss.str();
  EXPECT_FALSE(bytes.empty());
  std::map<std::string, std::map<int, std::string>> out;
  std::string header;
  const std::regex entry(R"((?:^|  )(\d+) (\S.*?)(?=  +\d+ \S|\s*$))");
  for (size_t at = 0, lf; (lf = bytes.find('\n', at)) != std::string::npos; at = lf + 1) {
    const std::string line = bytes.substr(at, lf - at), t = trimmed(line);
    if (t.size() > 2 && t.front() == '[' && t.back() == ']') {
      header = t;
      continue;
    }
    if (t.empty() || line.rfind("   ", 0) != 0) {
      header.clear();
      continue;
    }
    if (header.empty()) continue;
    for (std::sregex_iterator it(line.begin(), line.end(), entry), end; it != end; ++it)
      out[header][std::stoi((*it)[1])] = trimmed((*it)[2]);
  }
  return out;
}

// A table the list above leaves out would escape every check here.
TEST(StepTables, TheListHoldsEveryTableTheSourcesDefine) {
  std::set<std::string> defined;
  const std::regex table(R"(\bStepTable\s+(k\w+)\s*\{)");
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(KOBR_SOURCE_DIR) / "src")) {
    if (!e.is_regular_file() || e.path().extension() != ".h") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    for (std::sregex_iterator it(text.begin(), text.end(), table), end; it != end; ++it) defined.insert((*it)[1]);
  }
  EXPECT_EQ(defined.size(), std::size(kAllStepTables)) << ::testing::PrintToString(defined);
}

TEST(StepTables, EachTableKeepsToItsRangeAndSaysWhatEachStepDoes) {
  for (const StepTable& t : kAllStepTables) {
    SCOPED_TRACE(nameOf(t));
    EXPECT_GE(t.first, 1);  // 0 is "no particular step"
    EXPECT_LE(t.first, t.last);
    EXPECT_FALSE(t.steps.empty());
    for (const Step& s : t.steps) {
      EXPECT_GE(s.number, t.first) << s.what;
      EXPECT_LE(s.number, t.last) << s.what;
      EXPECT_TRUE(s.what != nullptr && *s.what != '\0') << "step " << s.number;
    }
  }
}

TEST(StepTables, ANumberNamesOneStepOfItsBox) {
  std::map<Module, std::map<int, std::string>> owner;
  for (const StepTable& t : kAllStepTables)
    for (const Step& s : t.steps) {
      const auto [at, fresh] = owner[t.box].emplace(s.number, nameOf(t));
      EXPECT_TRUE(fresh) << "step " << s.number << " of " << nameOf(t) << " is also one of " << at->second;
    }
}

// Two tables of one box have ranges apart, or one range sits in a gap between two numbers of
// the other (the main module's box: the category menu, search's printed listing and the
// category editor after the shell's 200, 500 and 630): either way the innermost range holding
// a number is the one table it belongs to.
TEST(StepTables, RangesOfOneBoxAreApartOrOneSitsInAGapOfTheOther) {
  auto inGapOf = [](const StepTable& inner, const StepTable& outer) {
    if (inner.first < outer.first || inner.last > outer.last) return false;
    return std::none_of(outer.steps.begin(), outer.steps.end(),
                        [&](const Step& s) { return s.number >= inner.first && s.number <= inner.last; });
  };
  for (const StepTable& a : kAllStepTables)
    for (const StepTable& b : kAllStepTables) {
      if (&a >= &b || a.box != b.box) continue;
      const bool apart = a.last < b.first || b.last < a.first;
      EXPECT_TRUE(apart || inGapOf(a, b) || inGapOf(b, a))
          << nameOf(a) << " " << a.first << "-" << a.last << " and " << nameOf(b) << " " << b.first << "-" << b.last;
    }
}

// The notes explain every number of every table under its box's header, and under a header
// that has tables, no number the program does not give.
TEST(StepTables, TheSuppliedNotesExplainEachNumberUnderItsBoxsHeader) {
  const auto notes = notesByHeader();
  for (Module box : kAllBoxes) {
    const std::string header = boxHeader(box);
    SCOPED_TRACE(header);
    const auto listed = notes.find(header);
    std::set<int> numbers;
    for (const StepTable& t : kAllStepTables) {
      if (t.box != box) continue;
      for (const Step& s : t.steps) {
        numbers.insert(s.number);
        ASSERT_NE(listed, notes.end()) << "no list under the header for " << nameOf(t);
        const auto n = listed->second.find(s.number);
        EXPECT_TRUE(n != listed->second.end() && !n->second.empty())
            << "step " << s.number << " (" << s.what << ") of " << nameOf(t) << " is not explained";
      }
    }
    if (numbers.empty()) continue;  // a box whose folder has no table yet
    std::set<int> explained;
    for (const auto& [number, text] : listed->second) explained.insert(number);
    EXPECT_EQ(explained, numbers);
  }
}

}  // namespace
}  // namespace kobr
