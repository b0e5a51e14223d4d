#pragma once
// A temporary directory tree standing in for drives A:, B:, C: and the current directory,
// with a headless console and the file layer on top of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dosio/dos.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/printer.h"
#include "screen/screen.h"
#include "shell/machine.h"

namespace kobr::testing {

namespace fs = std::filesystem;

inline std::vector<uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void writeText(const fs::path& p, const std::string& text) {
  writeBytes(p, std::vector<uint8_t>(text.begin(), text.end()));
}
inline std::string readText(const fs::path& p) {
  const auto b = readBytes(p);
  return std::string(b.begin(), b.end());
}

class NoCommands final : public CommandRunner {
 public:
  int run(const std::string& line) override {
    ran.push_back(line);
    return 0;
  }
  std::vector<std::string> ran;
};

// Drive directories a/, b/, c/ and the current directory cur/ under a fresh temp dir.
class DriveDirs {
 public:
  DriveDirs() {
    std::string tmpl = (fs::temp_directory_path() / "kobr-test-XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
    for (const char* d : {"a", "b", "c", "cur"}) fs::create_directories(root_ / d);
  }
  ~DriveDirs() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path a() const { return root_ / "a"; }
  fs::path b() const { return root_ / "b"; }
  fs::path c() const { return root_ / "c"; }
  fs::path cur() const { return root_ / "cur"; }
  Drives drives() const { return Drives(a().string(), b().string(), c().string(), cur().string()); }

 private:
  fs::path root_;
};

// Everything a module needs to run headless.
struct Rig {
  DriveDirs dirs;
  Drives drives = dirs.drives();
  Dos dos{drives};
  HeadlessConsole con{true};
  Screen scr{con};
  std::unique_ptr<PrinterChannel> printer = std::make_unique<PrinterChannel>(std::make_unique<MemorySink>());
  NoCommands commands;
  Machine m{scr, dos, *printer, commands, colourSchemeFor(true)};

  std::string printed() { return static_cast<MemorySink&>(printer->sink()).data(); }
  std::string text(int row, int col, int len) const { return con.textAt(row, col, len); }
  uint8_t attr(int row, int col) const { return con.attrAt(row, col); }
};

}  // namespace kobr::testing
