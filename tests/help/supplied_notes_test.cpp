// The supplied help notes say what the boxes show in the numbers the boxes show: the box
// headers, the messages of each code, the DOS codes of the file boxes and the step numbers of
// each module's box, all read from the program itself.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "datafile/fileselect.h"
#include "datafile/ledger.h"
#include "dosio/dos.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> noteLines() {
  const std::string bytes = slurp(fs::path(KOBR_SOURCE_DIR) / "data" / "ERRORMES.HLP");
  std::vector<std::string> lines;
  for (size_t at = 0, lf; (lf = bytes.find('\n', at)) != std::string::npos; at = lf + 1)
    lines.push_back(bytes.substr(at, lf - at));
  return lines;
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The lines from the one holding `title` to the next blank line.
std::vector<std::string> tableAfter(const std::vector<std::string>& lines, const std::string& title) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < lines.size() && lines[i].find(title) == std::string::npos) ++i;
  EXPECT_LT(i, lines.size()) << "no \"" << title << "\" in the notes";
  for (i += 2; i < lines.size() && !trimmed(lines[i]).empty(); ++i) out.push_back(lines[i]);
  return out;
}

// --- what the program shows ---

// Every box header the program can draw, read off the screen with the box waiting for a key.
std::set<std::string> programBoxHeaders() {
  std::set<std::string> headers;
  auto readHeader = [&](test::TestMachine& t) {
    std::smatch m;
    for (int row = 19; row <= 22; ++row) {
      const std::string text = t.text(row, 1, 80);
      if (std::regex_search(text, m, std::regex(R"(\[[^\]]+\])"))) headers.insert(m[0]);
    }
  };
  for (Module module : {Module::Main, Module::DataFile, Module::Register, Module::Report, Module::Help, Module::Input}) {
    test::TestMachine t;
    EXPECT_THROW(showErrorBox(t.m, module, 53, 1), KeysExhausted);
    readHeader(t);
  }
  for (FileBox box :
       {FileBox::DataFileLoad, FileBox::CategoryLoad, FileBox::ReportFile, FileBox::ExitPicture, FileBox::RegisterFile}) {
    test::TestMachine t;
    try {
      showFileBox(t.m, box, " 2 /File not Found");
    } catch (const KeysExhausted&) {
    }
    readHeader(t);
  }
  return headers;
}

std::vector<std::string> sourceFiles() {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(KOBR_SOURCE_DIR) / "src"))
    if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h"))
      files.push_back(e.path().string());
  return files;
}

// How often the sources name an identifier: a step constant named only where it is defined
// and in its folder's table numbers no step.
int mentions(const std::string& name) {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (const std::string& f : sourceFiles()) t.push_back(slurp(f));
    return t;
  }();
  auto identifierChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  int n = 0;
  for (const std::string& t : texts)
    for (size_t at = t.find(name); at != std::string::npos; at = t.find(name, at + 1))
      n += (at == 0 || !identifierChar(t[at - 1])) && (at + name.size() == t.size() || !identifierChar(t[at + name.size()]));
  return n;
}

// The step numbers each module's box can show, as the sources define them: the step constants
// (kStep...) of the folders' step tables whose steps run under that box.
std::map<std::string, std::set<int>> programStepNumbers() {
  const std::string src = std::string(KOBR_SOURCE_DIR) + "/src/";
  const std::map<std::string, std::vector<std::string>> filesOfBox = {
      {"[K.O.B.R. MAIN MODULE ERROR]", {"shell/shell_steps.h", "categories/categories_steps.h", "search/search_steps.h"}},
      {"[KOBRFILE SUB-MODULE ERROR]", {"datafile/datafile_steps.h"}},
      {"[KOBRPRNT SUB-MODULE ERROR]", {"report/report_steps.h"}},
      {"[HELPTEXT SUB-MODULE ERROR]", {"help/help_steps.h"}},
      {"[INPUT STRING SUB-MODULE ERROR]", {"core/core_steps.h"}},
      {"[KOBR INPUT/EDIT SUB-MODULE ERROR]", {"register/register_steps.h"}},
  };
  std::map<std::string, std::set<int>> out;
  const std::regex constant(R"(\b(kStep\w*)\s*=\s*(\d+))");
  for (const auto& [box, files] : filesOfBox)
    for (const std::string& f : files) {
      const std::string text = slurp(src + f);
      EXPECT_FALSE(text.empty()) << f;
      for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it)
        if (mentions((*it)[1]) > 2) out[box].insert(std::stoi((*it)[2]));
    }
  return out;
}

// --- the tests ---

TEST(SuppliedNotes, NameEveryBoxByItsHeader) {
  std::set<std::string> named;
  const std::regex header(R"(\[[A-Z][^\]]*\])");
  for (const std::string& l : noteLines())
    for (std::sregex_iterator it(l.begin(), l.end(), header), end; it != end; ++it) named.insert((*it)[0]);
  named.erase("[HELP NOTES]");  // the viewer's own title, should the notes name it
  EXPECT_EQ(named, programBoxHeaders());
}

// Each "code message" line of the messages page is the message the boxes show for that code:
// the main module's spelling (its box and the report's get the printer's codes), or for a code
// its table lacks, the other boxes' one.
TEST(SuppliedNotes, MessagesAreTheBoxesMessages) {
  const std::vector<std::string> table = tableAfter(noteLines(), "THE MESSAGES AND WHAT TO DO");
  const std::string unknown = errorMessage(Module::Main, 999);
  int listed = 0;
  for (const std::string& l : table) {
    if (trimmed(l.substr(0, 3)).empty()) continue;  // the explanation goes on
    const int code = std::stoi(l.substr(0, 3));
    const std::string text = trimmed(l.substr(4, 22));
    const std::string main = errorMessage(Module::Main, code);
    EXPECT_EQ(text, main != unknown ? main : errorMessage(Module::DataFile, code)) << "code " << code;
    ++listed;
  }
  EXPECT_GE(listed, 10);
}

// The file boxes show a DOS code and its text, the notes the same ones.
TEST(SuppliedNotes, FileBoxCodesAreTheFileLayersCodes) {
  const std::vector<std::string> lines = noteLines();
  size_t i = 0;
  while (i < lines.size() && lines[i].find("THE FILE BOXES") == std::string::npos) ++i;
  ASSERT_LT(i, lines.size());
  // The example, in the box's own form: the code, a blank, "/" and its text.
  std::smatch m;
  while (i < lines.size() && !std::regex_search(lines[i], m, std::regex(R"(for example   ---> (-?\d+) /(.*))"))) ++i;
  ASSERT_LT(i, lines.size());
  EXPECT_EQ(trimmed(m[2]), dosErrorText(std::stoi(m[1])));
  // Then the table: code, text, what it means.
  const std::regex row(R"( +(-?\d+) (.{22}) .*)");
  while (i < lines.size() && !std::regex_match(lines[i], row)) ++i;
  int listed = 0;
  for (; i < lines.size() && std::regex_match(lines[i], m, row); ++i, ++listed)
    EXPECT_EQ(trimmed(m[2]), dosErrorText(std::stoi(m[1]))) << lines[i];
  EXPECT_EQ(listed, 7);
}

// Under each box's header the notes list the numbers of its steps: exactly the ones the
// program gives that box's steps.
TEST(SuppliedNotes, StepNumbersAreTheProgramsForEachBox) {
  const std::vector<std::string> lines = noteLines();
  std::map<std::string, std::set<int>> listed;
  std::string box;
  const std::regex entry(R"((?:^|  )(\d+) \S)");
  for (const std::string& l : lines) {
    const std::string t = trimmed(l);
    if (t.size() > 2 && t.front() == '[' && t.back() == ']') {
      box = t;
      continue;
    }
    if (box.empty() || t.empty() || l.rfind("   ", 0) != 0) {
      box.clear();
      continue;
    }
    for (std::sregex_iterator it(l.begin(), l.end(), entry), end; it != end; ++it) listed[box].insert(std::stoi((*it)[1]));
  }
  const std::map<std::string, std::set<int>> program = programStepNumbers();
  EXPECT_EQ(program.size(), 6u);
  for (const auto& [name, numbers] : program) EXPECT_EQ(listed[name], numbers) << name;
  EXPECT_EQ(listed.size(), program.size());
}

// The notes' example is the box the data-file selection shows for a drive without its disk.
TEST(SuppliedNotes, TheExampleIsWhatTheBoxShows) {
  std::string example;
  for (const std::string& l : noteLines())
    if (const size_t at = l.find("for example   ---> "); at != std::string::npos && example.empty())
      example = trimmed(l.substr(at + 14));
  ASSERT_EQ(example.rfind("---> ", 0), 0u) << example;

  test::TestMachine t;
  fs::remove_all(t.drive("A"));  // no disk in drive A
  Ledger ledger(t.dos);
  std::string previous;
  t.type("a");
  EXPECT_THROW(selectDataFile(t.m, ledger, previous), KeysExhausted);
  EXPECT_EQ(t.text(20, 23, 27), "[KOBRFILE SUB-MODULE ERROR]");
  EXPECT_EQ(trimmed(t.text(22, 23, 40)), example);
}

}  // namespace
}  // namespace kobr
