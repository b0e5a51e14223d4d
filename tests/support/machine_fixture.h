#pragma once
// A whole machine for in-process flow tests: a scripted console, a file layer whose drives
// A:, B:, C: and current directory are folders of a fresh temporary directory, a printer that
// keeps its bytes in memory and a command runner that records the command lines.
//
//   kobr::test::TestMachine t;          // colour display; TestMachine t(false) for mono
//   t.type("ABC<Enter>");
//   INPSTR(t.m, {.fieldText = text, .carryText = carry, .exitCode = code, ...});
//   EXPECT_EQ(t.text(5, 10, 3), "ABC");
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/machine.h"
#include "dosio/dos.h"
#include "help/help.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/printer.h"
#include "screen/screen.h"
#include "support/fakes.h"

namespace kobr::test {

// A fresh directory under the system's temp directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("kobr-test-" + std::to_string(rd()) + std::to_string(rd()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The names of what a directory holds.
inline std::set<std::string> filesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

struct TestMachine {
  explicit TestMachine(bool colorDisplay = true)
      : console(colorDisplay), drives(makeDirs()), dos(drives), screen(console),
        printer(std::make_unique<MemorySink>()), m{screen,       dos, printer, runner, colourSchemeFor(colorDisplay),
                                                   showHelpNotes} {}

  // Keys for the console, in the key-script language of platform/console.h.
  void type(const std::string& script) { console.type(script); }

  // Screen contents.
  std::string text(int row, int col, int len) const { return console.textAt(row, col, len); }
  uint8_t attr(int row, int col) const { return console.attrAt(row, col); }
  std::string dump() const { return console.dump(); }

  // What went to the printer.
  std::string& printed() { return static_cast<MemorySink&>(printer.sink()).data(); }

  // Host paths of the drive folders ("A", "B", "C") and the current directory ("").
  std::filesystem::path drive(const std::string& letter) const {
    return letter.empty() ? dir.path() / "CUR" : dir.path() / letter;
  }
  // Files on the host side, for setting up and checking.
  void writeFile(const std::filesystem::path& p, const std::string& bytes) const {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string readFile(const std::filesystem::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TempDir dir;
  HeadlessConsole console;
  Drives drives;
  Dos dos;
  Screen screen;
  PrinterChannel printer;
  FakeCommands runner{&console};
  Machine m;

 private:
  Drives makeDirs() {
    for (const char* d : {"A", "B", "C", "CUR"}) std::filesystem::create_directory(dir.path() / d);
    return Drives((dir.path() / "A").string(), (dir.path() / "B").string(), (dir.path() / "C").string(),
                  (dir.path() / "CUR").string());
  }
};

}  // namespace kobr::test
